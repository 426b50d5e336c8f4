/*
 * Builds a borderless 600 by 400 window centred on the primary screen, with a picture stretched
 * behind white text, and keeps it up until a timer fires. The start-up code feeds it through
 * setPicture and setStatus, which repaint at once, and then calls startTimer. The tick emits
 * expired, writes a last status text and closes the window. Closing also deletes the object, so a
 * pointer to it must not be used afterwards.
 */
#include "ui/frmSplash.h"
#include "core/appinfo.h"
#include "core/translate.h"
#include "core/utils.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 400);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Img_ = label(this, "Img", QString());
    // The picture is created before the text block, so as the older sibling it lies beneath the
    // labels.
    Img_->setGeometry(rect());
    Img_->setScaledContents(true); // stretched to the window

    auto *texts = new QWidget(this);
    texts->setObjectName(QStringLiteral("fraTexts"));
    // At 600 by 400 this gives x 24, y 250, width 552 and height 140, which leaves 10 pixels free
    // below the block.
    texts->setGeometry(24, height() - 150, width() - 48, 140);
    auto *box = new QVBoxLayout(texts);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    lblProductName_ = label(texts, "lblProductName", QString());
    lblPlatform_ = label(texts, "lblPlatform", QStringLiteral("Linux"));
    auto *version = new QWidget(texts);
    auto *versionRow = new QHBoxLayout(version);
    versionRow->setContentsMargins(0, 0, 0, 0);
    lblVersion_ = label(version, "lblVersion", QStringLiteral("Version"));
    lblversioncode_ = label(version, "lblversioncode", QString());
    versionRow->addWidget(lblVersion_);
    versionRow->addWidget(lblversioncode_);
    versionRow->addStretch();
    lblCompany_ = label(texts, "lblCompany", QString());
    lblswcode_ = label(texts, "lblswcode", QString());
    lblstatus_ = label(texts, "lblstatus", QString());
    QFont big = lblProductName_->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProductName_->setFont(big);
    for (QLabel *l : {lblProductName_, lblPlatform_, lblVersion_, lblversioncode_, lblCompany_,
                      lblswcode_, lblstatus_})
        l->setStyleSheet(QStringLiteral("color: white;"));
    box->addWidget(lblProductName_);
    box->addWidget(lblPlatform_);
    box->addWidget(version);
    box->addWidget(lblCompany_);
    box->addWidget(lblswcode_);
    box->addWidget(lblstatus_);

    tmrexpiration_ = new QTimer(this);
    tmrexpiration_->setObjectName(QStringLiteral("tmrexpiration"));
    tmrexpiration_->setInterval(2000);
    tmrexpiration_->setSingleShot(true);
    connect(tmrexpiration_, &QTimer::timeout, this, &frmSplash::tmrexpiration_Timer);

    Windows::track(this);

    // Form_Load: the walk first, then the texts of the run.
    TranslateForm(this);
    lblProductName_->setText(AppProductName());
    lblversioncode_->setText(GetAppVersion());
    lblCompany_->setText(AppLegalNotice());
    lblswcode_->setText(AppComments());
    lblstatus_->clear();
}

frmSplash::~frmSplash() = default;

void frmSplash::translate() {}

void frmSplash::setPicture(const QImage &image)
{
    picture_ = image;
    Img_->setPixmap(QPixmap::fromImage(image));
    // repaint draws immediately instead of queueing a paint event, so the picture appears even
    // while the start-up has not returned to the event loop.
    Img_->repaint();
}

void frmSplash::setStatus(const QString &text)
{
    lblstatus_->setText(text);
    lblstatus_->repaint();
}

void frmSplash::startTimer()
{
    tmrexpiration_->start();
}

void frmSplash::tmrexpiration_Timer()
{
    // The method is public and can run before the timeout; stopping the timer then prevents a
    // second tick.
    tmrexpiration_->stop();
    // Slots connected directly finish here, before the status text changes and the window closes.
    Q_EMIT expired();
    setStatus(T(QStringLiteral("done"), QStringLiteral("Done.")));
    close();
}

void frmSplash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the picture follows the new size; the text block keeps the place the constructor gave
    // it.
    Img_->setGeometry(rect());
}
