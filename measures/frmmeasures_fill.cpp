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
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>

#include <utility>

namespace {

// The measures a fill computes before the grid shows them: more than any
// screen shows at once. The others are computed when the grid first shows
// them, or a command reads them.
constexpr int kFirstRows = 200;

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
    return pending_ != Pending::None || fill_.running() || !rowsCommand_.isEmpty();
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
    // What the commands would read is about to change.
    updateCommands();
}

void frmMeasures::runPending()
{
    const Pending what = pending_;
    pending_ = Pending::None;
    if (what == Pending::None)
        return;
    if (what != Pending::Settle) {
        fill_.stop();
        // A command waiting for the measures of the sheet that goes is
        // dropped with it.
        rowsTimer_.stop();
        rowsCommand_.clear();
        closeProgress();
    }
    // The timer's tick: what a reload or a fill could not read is shown
    // here, nothing leaves it.
    try {
        if (what == Pending::Reload) {
            reload();
        } else if (what == Pending::Settle) {
            // The columns the fill left open, once its first screen is shown.
            if (sheet_->settleColumns()) {
                applySheetColumns();
                updateGraphMenu();
            }
        } else if (haveSnapshot_) {
            startFill();
        }
    } catch (...) {
        report(kResync);
    }
    updateCommands();
}

void frmMeasures::reload()
{
    SheetSetup setup;
    try {
        // The program-wide choices (the units dialog, this window's lists);
        // the measures are read when they are computed.
        setup = ReadSheetSetup(gGroupID, CurrentUnitOptions(), true);
    } catch (const platform::Error &) {
        report(kResync);
        return;
    }
    setup.firstRows = kFirstRows;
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
    // From now on the lists and fields are the user's.
    busy_ = false;
    // The analysis is computed with its boiler's fuel.
    UnitOptions chosen = CurrentUnitOptions();
    chosen.fuel = setup.units.fuel;
    SetUnitOptions(chosen);
    snapshot_ = setup;
    haveSnapshot_ = true;
    // Its plant, boiler and fuels are shown with its values, when the fill
    // is over.
    nextView_.fuels = setup.rows.fuels;
    nextView_.plant = gPlantID;
    nextView_.boiler = gBoilerID;
    nextView_.pending = true;
    startFill();
}

void frmMeasures::showNextView()
{
    if (!nextView_.pending)
        return;
    nextView_.pending = false;
    busy_ = true;
    loadFuelsCombo(nextView_.fuels);
    showOptions();
    lblplant_->setText(nextView_.plant);
    lblgenerator_->setText(nextView_.boiler);
    busy_ = false;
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
        report(kResync);
        return;
    }
    snapshot_ = SheetSetup();
    haveSnapshot_ = false;
    nextView_ = NextView();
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

bool frmMeasures::computeRowsFirst(const QString &key, bool menu)
{
    int first = 0;
    while (first < sheet_->measureArrayRows() && sheet_->measureRows.at(first).computed)
        ++first;
    if (first >= sheet_->measureArrayRows())
        return false;
    rowsCommand_ = key;
    rowsCommandIsMenu_ = menu;
    rowsNext_ = first;
    fillStarted(sheet_->measureArrayRows());
    progress_->Setvalue(first);
    updateCommands();
    rowsTimer_.start();
    return true;
}

// A step computes measures for a short while and goes back to the event
// loop, as a fill does.
void frmMeasures::computeRowsStep()
{
    QElapsedTimer clock;
    clock.start();
    const int rows = sheet_->measureArrayRows();
    while (rowsNext_ < rows && clock.nsecsElapsed() < 20 * 1000 * 1000) {
        sheet_->measureRow(rowsNext_);
        ++rowsNext_;
    }
    if (progress_)
        progress_->Setvalue(rowsNext_);
    if (rowsNext_ < rows) {
        rowsTimer_.start();
        return;
    }
    closeProgress();
    const QString key = std::exchange(rowsCommand_, QString());
    updateCommands();
    if (rowsCommandIsMenu_)
        menuClick(key);
    else
        buttonClick(key);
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
        updateCommands();
        gErr = sheet.failure;
        sendErrorMessagge(QString());
        return;
    }
    const bool reloaded = nextView_.pending;
    showNextView();
    showSheet(std::make_unique<MeasuresSheet>(std::move(sheet)));
    // A fuel number that names no fuel of the table: the values that need a
    // fuel show "No measure" (none is made up); the user may choose a fuel.
    if (reloaded && cbofuels_->currentIndex() < 0)
        platform::showMessage(T(QStringLiteral("err_InvalidFuel"),
                                QStringLiteral("Please load fuel from instruments that you have "
                                               "used to download measure.")),
                              platform::Icon::Critical);
}

void frmMeasures::showSheet(std::unique_ptr<MeasuresSheet> next)
{
    applyingLayout_ = true;
    // The models move to the new sheet before the old one goes.
    std::unique_ptr<MeasuresSheet> old = std::move(sheet_);
    sheet_ = std::move(next);
    measuresModel_->setSheet(sheet_.get());
    groupsModel_->setSheet(sheet_.get());
    readFailureShown_ = false;
    old.reset();
    applySheetColumns();
    // The header names the fuel the values on screen are computed with.
    updateHeader();
    enableMeasuresToolbar(sheet_->measureArrayRows() > 0);
    updateGraphMenu();
    if (sheet_->hasOpenColumns())
        queue(Pending::Settle);
}

void frmMeasures::applySheetColumns()
{
    // A layout the user has just changed is kept before it is applied again.
    if (layoutTimer_.isActive())
        saveLayout();
    applyingLayout_ = true;
    applyColumns(GrdMeasures_, sheet_->measureColumns);
    applyColumns(GrdGroupsX_, sheet_->groupXColumns);
    applyColumns(GrdGroupsIta_, sheet_->groupItaColumns);
    try {
        // The user's choice of columns ("NEVER" columns stay hidden); the
        // shown ones as wide as their captions and the values computed so
        // far need, in any language; then the widths and order the user
        // saved, which win, and the chart marks.
        loadgridsettings(this, 1);
        fitColumns();
        loadgridsettings(this, 0);
        loadgridsettings(this, 2);
    } catch (const platform::Error &) {
        applyingLayout_ = false;
        report(kResync);
    }
    applyingLayout_ = false;
}

void frmMeasures::fitColumns()
{
    // The measures the fill computed (read without computing any other).
    int computed = 0;
    while (computed < kFirstRows && computed < sheet_->measureArrayRows()
           && sheet_->measureRows.at(computed).computed && !sheet_->measureRows.at(computed).spare)
        ++computed;
    GrdMeasures_->widenColumnsToContents(computed);
    for (DataGrid *g : {GrdGroupsX_, GrdGroupsIta_})
        g->widenColumnsToContents(int(sheet_->groupRows.size()));
}

void frmMeasures::updateGraphMenu()
{
    setChartCommandEnabled(EnoughMeasuresToChart(measuresRowCount())
                           && CountMarkedColumns(GrdMeasures_) > 0);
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
    // While a fill runs, the commands that read the values wait for it.
    const bool idle = !isFilling();
    const bool measures =
        idle && button(QStringLiteral("Print"))->property("measuresShown").toBool();
    const bool chartReady =
        idle && button(QStringLiteral("ShowGraph"))->property("chartReady").toBool();
    const bool anyPrint = hooks.printMeasures || hooks.printSelected || hooks.setupPrinter;
    button(QStringLiteral("Print"))->setEnabled(measures && anyPrint);
    menuEntry(QStringLiteral("PrintMeasures"))->setEnabled(idle && bool(hooks.printMeasures));
    menuEntry(QStringLiteral("PrintSelected"))->setEnabled(idle && bool(hooks.printSelected));
    menuEntry(QStringLiteral("SetupPrinter"))->setEnabled(bool(hooks.setupPrinter));
    button(QStringLiteral("ShowGraph"))->setEnabled(chartReady && bool(hooks.showGraph));
    updateShowGraphTip();
    button(QStringLiteral("MakeAverage"))->setEnabled(measures);
    button(QStringLiteral("ExportMeasures"))->setEnabled(measures);
    button(QStringLiteral("SelectDeselectforGraph"))->setEnabled(pointerColumn_ >= 3);
}

// A "Show graph" that is off for want of measures or of a marked column
// says so in its tool tip, and what to do.
void frmMeasures::updateShowGraphTip()
{
    QAction *showGraph = button(QStringLiteral("ShowGraph"));
    QString tip;
    if (!showGraph->property("chartReady").toBool() && !isFilling()) {
        if (!EnoughMeasuresToChart(measuresRowCount()))
            tip = T(QStringLiteral("msg_ShowGraphNoMeasures"),
                    QStringLiteral("A chart needs two measures at least."));
        else
            tip = T(QStringLiteral("msg_ShowGraphNoColumn"),
                    QStringLiteral("No column is marked for the chart: double-click the heading "
                                   "of a column (at most 8), then Show graph."));
    }
    if (tip.isEmpty())
        tip = T(QStringLiteral("frmMeasures!Toolbar:3.ToolTipText"),
                QStringLiteral("View Measures Graph"));
    showGraph->setToolTip(tip);
}
