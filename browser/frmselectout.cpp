/*
 * Asks for an age in months and marks the boilers whose latest analysis is that old. OK passes the
 * month text through MonthsOfText() to MarkBoilersDue(), together with the time given by now_, and
 * the result decides whether other windows are told and whether the dialog closes. Cancel closes
 * it without touching the database.
 */
#include "browser/frmselectout.h"
#include "browser/dueboilers.h"
#include "core/errors.h"
#include "core/notices.h"
#include "ui/formutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The clock is a function called at each OK, so setClock() can replace it after construction.
frmselectout::frmselectout(QWidget *parent)
    : QDialog(parent), now_([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("frmselectout"));
    setWindowTitle(QStringLiteral("Select To Do Analysis"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    lbldesc1_ = named(new QLabel(QStringLiteral("Select Analysis made by more than:")), "lbldesc1");
    cbomonth_ = named(new QComboBox, "cbomonth");
    // Numbers, the same in every language: the window walk leaves them alone.
    cbomonth_->setProperty("ctlKind", QStringLiteral("MonthList"));
    cbomonth_->setEditable(true);
    cbomonth_->setInsertPolicy(QComboBox::NoInsert);
    // Gives twelve entries, "02", "04" and so on to "24", padded to two digits.
    for (int m = 2; m <= 24; m += 2)
        cbomonth_->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    lblmonths_ = named(new QLabel(QStringLiteral("months.")), "lblmonths");
    cmdOK_ = named(new QPushButton(QStringLiteral("&OK")), "cmdOK");
    cmdCancel_ = named(new QPushButton(QStringLiteral("&Cancel")), "cmdCancel");
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &frmselectout::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto *choice = new QHBoxLayout;
    choice->addWidget(lbldesc1_);
    choice->addWidget(cbomonth_);
    choice->addWidget(lblmonths_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(buttons);

    // Load.
    TranslateForm(this);
    // Entry i holds 2 + 2 * i months, so 11 gives 24; a change of the loop's range must change
    // this index too.
    cbomonth_->setCurrentIndex(11); // "24"
}

void frmselectout::translate() {}

void frmselectout::cmdOK_Click()
{
    try {
        const DueMarking marking = MarkBoilersDue(MonthsOfText(cbomonth_->currentText()), now_());
        if (!marking.anyAnalysis)
            return;
        // With 0 boilers marked nothing has changed, so other windows are not made to read again.
        if (marking.marked > 0)
            notices().analysesChanged.notify();
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), QStringLiteral("Private Sub cmdOK_Click()"));
        sendErrorMessagge(QString());
    }
    // Reached after an error too: once its message is closed, the dialog closes as well.
    accept();
}
