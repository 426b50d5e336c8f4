// The measures window: reloads, fills and what a finished fill shows.
#include "measures/frmmeasures.h"

#include "core/errors.h"
#include "core/handover.h"
#include "core/instrument.h"
#include "core/measurestore.h"
#include "core/params.h"
#include "core/settings.h"
#include "core/translate.h"
#include "measures/frmprogress.h"
#include "measures/measureshooks.h"
#include "measures/sheetmodel.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/datagrid.h"
#include "ui/gridlayout.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace {

void report(const char *procedure)
{
    gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(procedure));
    sendErrorMessagge(QString());
}

} // namespace

void frmMeasures::resync()
{
    queue(Pending::Reload);
}

bool frmMeasures::isFilling() const
{
    return pending_ != Pending::None || fill_.running();
}

void frmMeasures::finishFill()
{
    while (isFilling()) {
        if (pending_ != Pending::None) {
            pendingTimer_.stop();
            runPending();
        } else {
            fill_.finish();
        }
    }
}

// Work asked for while the window thread is busy waits for its event loop:
// a reload outweighs a refill, and either drops a fill that is running.
void frmMeasures::queue(Pending what)
{
    if (what > pending_)
        pending_ = what;
    pendingTimer_.start();
}

void frmMeasures::runPending()
{
    const Pending what = pending_;
    pending_ = Pending::None;
    if (what == Pending::None)
        return;
    fill_.stop();
    closeProgress();
    if (what == Pending::Reload)
        reload();
    else if (haveSnapshot_)
        startFill();
}

void frmMeasures::reload()
{
    SheetSetup setup;
    try {
        // The program-wide choices (the units dialog, this window's lists).
        setup = ReadSheetSetup(gGroupID, CurrentUnitOptions());
    } catch (...) {
        report("Public Sub resync()");
        return;
    }
    if (!setup.rows.group.exists()) {
        // The selector's boiler has no analysis: nothing failed, there is
        // nothing to show.
        showNoAnalysis();
        return;
    }
    if (!setup.rows.boiler.exists()) {
        // An analysis without its boiler row: the fill gives the failure;
        // the window keeps the analysis it shows.
        fill_.start(setup);
        return;
    }
    // The analysis is computed with its boiler's fuel.
    UnitOptions chosen = CurrentUnitOptions();
    chosen.fuel = setup.units.fuel;
    SetUnitOptions(chosen);
    busy_ = true;
    loadFuelsCombo(setup.rows.fuels);
    showOptions();
    lblplant_->setText(gPlantID);
    lblgenerator_->setText(gBoilerID);
    busy_ = false;
    updateHeader();
    snapshot_ = setup;
    haveSnapshot_ = true;
    // A fuel number that names no fuel of the table: the values that need a
    // fuel show "No measure" (none is made up); the user may choose a fuel.
    if (cbofuels_->currentIndex() < 0)
        platform::showMessage(T(QStringLiteral("err_InvalidFuel"),
                                QStringLiteral("Please load fuel from instruments that you have "
                                               "used to download measure.")),
                              platform::Icon::Critical);
    startFill();
}

void frmMeasures::showNoAnalysis()
{
    SheetSetup setup;
    try {
        // The columns of the boiler's analyser family, with plain captions.
        setup.rows.boiler = MeasuresStore::boiler(gPlantID, gBoilerID);
        setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
        CreateInstrumentProtocol(setup.analyserType);
        setup.measureParams = gMeasParams;
        setup.groupParams = gGroupParams;
        setup.units = CurrentUnitOptions();
    } catch (const platform::Error &) {
        report("Public Sub resync()");
        return;
    }
    snapshot_ = SheetSetup();
    haveSnapshot_ = false;
    lblplant_->setText(gPlantID);
    lblgenerator_->setText(gBoilerID);
    updateHeader();
    showSheet(std::make_unique<MeasuresSheet>(EmptyMeasuresSheet(setup)));
}

void frmMeasures::startFill()
{
    SheetSetup setup = snapshot_;
    setup.units = CurrentUnitOptions();
    fill_.start(setup);
}

void frmMeasures::fillStarted(int count)
{
    closeProgress();
    progress_ = new frmProgress(this);
    progress_->SetMin(0);
    progress_->SetMax(count);
    const QRect area = rect();
    progress_->move(mapToGlobal(area.center()) - progress_->rect().center());
    progress_->show();
}

void frmMeasures::fillProgress(int done, int)
{
    if (progress_)
        progress_->Setvalue(done);
}

void frmMeasures::closeProgress()
{
    if (progress_) {
        progress_->hide();
        delete progress_;
    }
}

void frmMeasures::fillFinished(MeasuresSheet &&sheet)
{
    closeProgress();
    if (sheet.failed()) {
        gErr = sheet.failure;
        sendErrorMessagge(QString());
        return;
    }
    showSheet(std::make_unique<MeasuresSheet>(std::move(sheet)));
}

void frmMeasures::showSheet(std::unique_ptr<MeasuresSheet> next)
{
    applyingLayout_ = true;
    // The models move to the new sheet before the old one goes.
    std::unique_ptr<MeasuresSheet> old = std::move(sheet_);
    sheet_ = std::move(next);
    measuresModel_->setSheet(sheet_.get());
    groupsModel_->setSheet(sheet_.get());
    old.reset();
    applyColumns(GrdMeasures_, sheet_->measureColumns);
    applyColumns(GrdGroupsX_, sheet_->groupXColumns);
    applyColumns(GrdGroupsIta_, sheet_->groupItaColumns);
    try {
        // The saved widths and order, the user's choice of columns ("NEVER"
        // columns stay hidden) and the chart marks.
        loadgridsettings(this, 0);
        loadgridsettings(this, 1);
        loadgridsettings(this, 2);
    } catch (...) {
        applyingLayout_ = false;
        report("Public Sub resync()");
    }
    applyingLayout_ = false;
    enableMeasuresToolbar(sheet_->measureArrayRows() > 0);
    updateGraphMenu();
}

void frmMeasures::updateGraphMenu()
{
    setChartCommandEnabled(measuresRowCount() > 1 && CountMarkedColumns(GrdMeasures_) > 0);
}

void frmMeasures::applyColumns(DataGrid *grid, const QVector<SheetColumn> &columns)
{
    for (const SheetColumn &c : columns) {
        if (c.index >= grid->columnCount())
            continue;
        grid->setCaption(c.index, c.caption);
        grid->setTag(c.index, c.tag());
        grid->setColumnVisible(c.index, c.visible);
    }
}

int frmMeasures::measuresRowCount() const
{
    return sheet_->measureArrayRows();
}

// ---- the toolbar's state ---------------------------------------------------

void frmMeasures::enableMeasuresToolbar(bool enabled)
{
    button(QStringLiteral("Print"))->setProperty("measuresShown", enabled);
    updateCommands();
}

void frmMeasures::setChartCommandEnabled(bool on)
{
    button(QStringLiteral("ShowGraph"))->setProperty("chartReady", on);
    updateCommands();
}

// A command is on when the window has what it needs and, for the commands
// built elsewhere, when they are linked.
void frmMeasures::updateCommands()
{
    const MeasuresHooks &hooks = measuresHooks();
    const bool measures = button(QStringLiteral("Print"))->property("measuresShown").toBool();
    const bool chartReady = button(QStringLiteral("ShowGraph"))->property("chartReady").toBool();
    const bool anyPrint = hooks.printMeasures || hooks.printSelected || hooks.setupPrinter;
    button(QStringLiteral("Print"))->setEnabled(measures && anyPrint);
    menuEntry(QStringLiteral("PrintMeasures"))->setEnabled(bool(hooks.printMeasures));
    menuEntry(QStringLiteral("PrintSelected"))->setEnabled(bool(hooks.printSelected));
    menuEntry(QStringLiteral("SetupPrinter"))->setEnabled(bool(hooks.setupPrinter));
    button(QStringLiteral("ShowGraph"))->setEnabled(chartReady && bool(hooks.showGraph));
    button(QStringLiteral("MakeAverage"))->setEnabled(measures);
    button(QStringLiteral("ExportMeasures"))->setEnabled(measures);
    button(QStringLiteral("SelectDeselectforGraph"))->setEnabled(pointerColumn_ >= 3);
}
