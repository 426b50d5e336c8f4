/*
 * Shows a finished import's log in a read-only text box below a line of counts, in a modal dialog.
 * The static showLog() drives it: it builds the window, hands it the log and the two counts, and
 * returns when the user has closed it. The log is held twice, as received in log_ and as displayed
 * in the text box, so log() and shownText() can differ in their line ends.
 */
#include "browser/frmimportstatus.h"
#include "core/translate.h"
#include "ui/formutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmImportStatus::frmImportStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportStatus"));
    setWindowTitle(QStringLiteral("Form1"));
    // Its text is set with the counts, after the window is translated.
    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    txtImportStatus_ = new QPlainTextEdit(this);
    txtImportStatus_->setObjectName(QStringLiteral("txtImportStatus"));
    txtImportStatus_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtImportStatus_->setReadOnly(true);
    txtImportStatus_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtImportStatus_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->setDefault(true);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary_);
    layout->addWidget(txtImportStatus_);
    layout->addLayout(buttons);
    resize(600, 400);
    // Runs last because it works on the child controls, which must exist by then; the count line
    // is still empty here.
    TranslateForm(this);
}

void frmImportStatus::setLog(const QString &log)
{
    log_ = log;
    QString shown = log;
    // A log "a\r\nb" is displayed as the two lines "a" and "b", while log_ keeps its CR LF.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txtImportStatus_->setPlainText(shown);
}

QString frmImportStatus::log() const
{
    return log_;
}

QString frmImportStatus::shownText() const
{
    return txtImportStatus_->toPlainText();
}

void frmImportStatus::setSummary(int added, int failed)
{
    lblSummary_->setText(T(QStringLiteral("msg_ImportSummary"),
                           QStringLiteral("Added: %1%     Failed: %2%"), {added, failed}));
}

QString frmImportStatus::summary() const
{
    return lblSummary_->text();
}

void frmImportStatus::showLog(const QString &log, int added, int failed, QWidget *parent)
{
    // Lives on the stack, so it must not be given the delete-on-close attribute; exec() holds this
    // function until the window is closed.
    frmImportStatus window(parent);
    window.setLog(log);
    window.setSummary(added, failed);
    window.exec();
}
