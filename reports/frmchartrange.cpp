/*
 * Shows the chart ranges in a modal grid and writes them back on Save. ShowChartRanges drives it:
 * load fills the grid, exec runs the dialog, and outcome_ tells afterwards how it ended. Every way
 * of ending sets outcome_ before the QDialog call that closes the window, so the caller can rely
 * on it once exec returns. After a save the measure parameters are loaded again.
 */
#include "reports/frmchartrange.h"

#include "core/errors.h"
#include "core/params.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "reports/chartranges.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The grid's column numbers; the header labels in translate must stay in this order.
enum Column { Name = 0, Max = 1, Min = 2 };

QString fileMissing(const QString &file)
{
    return T(QStringLiteral("fileparamnotfound"), QStringLiteral("File %1% missing or invalid"),
             {file});
}

} // namespace

frmChartRange::frmChartRange(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChartRange"));
    setWindowTitle(QStringLiteral("Chart Range"));
    setModal(true);
    resize(320, 420);
    auto *layout = new QVBoxLayout(this);
    auto *container = named(new QWidget, "C1Elastic1");
    auto *inner = new QVBoxLayout(container);
    inner->setContentsMargins(0, 0, 0, 0);
    grdChRange_ = named(new QTableWidget(0, 3), "grdChRange");
    grdChRange_->verticalHeader()->hide();
    grdChRange_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    grdChRange_->horizontalHeader()->setStretchLastSection(true);
    // 850, 1400 and 400 twips.
    grdChRange_->setColumnWidth(Name, 57);
    grdChRange_->setColumnWidth(Max, 93);
    grdChRange_->setColumnWidth(Min, 27);
    inner->addWidget(grdChRange_);
    layout->addWidget(container, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdSave_ = named(new QPushButton(QStringLiteral("Save")), "cmdSave");
    cmdCancel_ = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    cmdSave_->setDefault(true);
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdCancel_);
    layout->addLayout(buttons);
    connect(cmdSave_, &QPushButton::clicked, this, &frmChartRange::cmdSave_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmChartRange::cmdCancel_Click);
    Windows::track(this);
    // Comes last, when the grid and both buttons exist.
    TranslateForm(this);
}

frmChartRange::~frmChartRange() = default;

void frmChartRange::translate()
{
    grdChRange_->setHorizontalHeaderLabels(
        {T(QStringLiteral("msg_parameter"), QStringLiteral("Parameter")),
         T(QStringLiteral("msg_Max"), QStringLiteral("Max")),
         T(QStringLiteral("msg_Min"), QStringLiteral("Min"))});
}

// Must succeed before the dialog is run; on failure the message has already been shown and the
// grid is left as it was.
bool frmChartRange::load()
{
    QVector<RangeRow> rows;
    if (!LoadRangeRows(RangeParameterFile(), rows)) {
        platform::showMessage(fileMissing(QStringLiteral("MeasHollin.ini")), platform::Icon::Critical);
        return false;
    }
    grdChRange_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto *name = new QTableWidgetItem(rows.at(r).name);
        // The name is the key the range is stored under, so the user must not change it.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grdChRange_->setItem(r, Name, name);
        grdChRange_->setItem(r, Max, new QTableWidgetItem(RangeText(rows.at(r).max)));
        grdChRange_->setItem(r, Min, new QTableWidgetItem(RangeText(rows.at(r).min)));
    }
    // The names as wide as they need, at least the column's own width.
    const int width = grdChRange_->columnWidth(Name);
    grdChRange_->resizeColumnToContents(Name);
    grdChRange_->setColumnWidth(Name, qMax(width, grdChRange_->columnWidth(Name)));
    return true;
}

int frmChartRange::rowOf(const QString &name) const
{
    // The match is exact and case-sensitive, and the first row wins.
    for (int r = 0; r < grdChRange_->rowCount(); ++r)
        if (grdChRange_->item(r, Name)->text() == name)
            return r;
    return -1;
}

// Handles each row by itself: a valid one is stored at once, a wrong one gets its own message.
// With one wrong row among three, the other two are written and the dialog stays open.
bool frmChartRange::cmdSave_Click()
{
    bool all = true;
    for (int r = 0; r < grdChRange_->rowCount(); ++r) {
        double max = 0;
        double min = 0;
        if (CheckRange(grdChRange_->item(r, Max)->text(), grdChRange_->item(r, Min)->text(), max,
                       min)
            == RangeCheck::Ok) {
            StoreRange(grdChRange_->item(r, Name)->text(), max, min);
            continue;
        }
        all = false;
        // Puts the user on the row the message is about; after several wrong rows the last one
        // stays selected.
        grdChRange_->setCurrentCell(r, Max);
        platform::showMessage(T(QStringLiteral("msg_WrongRange"),
                                QStringLiteral("You have setted a wrong range.")),
                              platform::Icon::Critical);
    }
    if (all) {
        outcome_ = Outcome::Saved;
        QDialog::accept();
    }
    return all;
}

void frmChartRange::cmdCancel_Click()
{
    outcome_ = Outcome::Cancelled;
    // The qualified call is needed: this class's own reject leads back here, so a plain reject()
    // would recurse without end.
    QDialog::reject();
}

void frmChartRange::reject()
{
    // Escape: as Cancel.
    cmdCancel_Click();
}

void frmChartRange::closeEvent(QCloseEvent *event)
{
    // Open means no button or Escape has decided yet, so the window itself is being closed. An
    // outcome already set is not overwritten.
    if (outcome_ == Outcome::Open) {
        outcome_ = Outcome::Closed;
        QDialog::reject();
    }
    event->accept();
}

frmChartRange::Outcome ShowChartRanges(QWidget *parent)
{
    frmChartRange editor(parent);
    // A failed load returns Open, an outcome the caller can tell from a saved, cancelled or closed
    // dialog.
    if (!editor.load())
        return frmChartRange::Outcome::Open;
    editor.exec();
    // The loader reads the stored ranges, so the parameters in memory pick up the new ones only
    // through this reload.
    if (editor.outcome() == frmChartRange::Outcome::Saved)
        ReloadMeasureRanges();
    return editor.outcome();
}

// Returns false, after a message naming the file, when the parameters cannot be loaded.
bool ReloadMeasureRanges()
{
    if (LoadMeasParameters())
        return true;
    platform::showMessage(fileMissing(gMeasIniFile), platform::Icon::Critical);
    return false;
}
