/*
 * Builds the About box, fills it with the program's texts and offers a second way to start the
 * clear-all command. The constructor lays out the controls, has TranslateForm translate them,
 * which also calls translate() for the caption, and only then writes the program's own texts into
 * the labels. The two buttons lead to the click handlers, one of which closes the dialog.
 */
#include "ui/frmAbout.h"
#include "core/app.h"
#include "core/appinfo.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/utils.h"
#include "ui/clearcommand.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Both rules share the name "Line1"; the index, kept in "ctlIndex", tells them apart. The frame
// has no parent until the grid takes it into the dialog.
QFrame *line(int index)
{
    auto *f = named(new QFrame, "Line1", index);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto *picIcon = named(new QLabel, "picIcon");
    picIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    grid->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    lblTitle_ = named(new QLabel, "lblTitle");
    QFont big = lblTitle_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblTitle_->setFont(big);
    grid->addWidget(lblTitle_, 0, 1, 1, 2);
    grid->addWidget(named(new QLabel(QStringLiteral("Version")), "lblVersion"), 1, 1);
    lblversioncode_ = named(new QLabel, "lblversioncode");
    grid->addWidget(lblversioncode_, 1, 2);
    grid->addWidget(named(new QLabel(AppDescription()), "lblDescription"), 2, 1, 1, 2);
    grid->addWidget(line(0), 3, 0, 1, 3);
    lblCompany_ = named(new QLabel, "lblCompany");
    grid->addWidget(lblCompany_, 4, 0, 1, 3);
    lbBuildDate_ = named(new QLabel, "lbBuildDate");
    grid->addWidget(lbBuildDate_, 5, 0, 1, 3);
    grid->addWidget(line(1), 6, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    auto *clear = named(new QPushButton(QStringLiteral("Clear All")), "cmdclearall");
    auto *ok = named(new QPushButton(QStringLiteral("&OK")), "cmdOK");
    // Enter presses OK, not "Clear All", unless another button has the focus.
    ok->setDefault(true);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    grid->addLayout(buttons, 7, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(clear, &QPushButton::clicked, this, &frmAbout::cmdclearall_Click);

    Windows::track(this);

    // Form_Load.
    TranslateForm(this);
    // Set after TranslateForm, so that its walk over the controls cannot replace these texts.
    lblTitle_->setText(AppProductName());
    lblversioncode_->setText(GetAppVersion());
    lblCompany_->setText(AppLegalNotice());
    lbBuildDate_->setText(AppComments());
}

frmAbout::~frmAbout() = default;

// TranslateForm finds this method by its name and raises error 438 without it. The caption is set
// here because it carries the product name in place of %1%.
void frmAbout::translate()
{
    setWindowTitle(T(QStringLiteral("frmAboutCaption"), QStringLiteral("About %1%"),
                     {AppProductName()}));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdclearall_Click()
{
    try {
        RunClearAllCommand(ClearAllCommand::About);
    } catch (const ProgramEnded &) {
        throw; // the program is ending
    } catch (...) {
        // Caught here, the error is recorded under this procedure; left to TrappingApplication, it
        // would be recorded under the window's name. The box stays open afterwards.
        gErr = GetErrorInfo(std::current_exception(), QStringLiteral("Private Sub cmdclearall_Click()"));
        sendErrorMessagge(QString());
    }
}
