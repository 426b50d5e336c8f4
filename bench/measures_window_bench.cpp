// The measures window on a large analysis and on one ten times larger, in one
// run: from the reload to a filled first screen, the memory the window keeps
// above an empty window, and the cells the calculator computes while the
// measures grid is scrolled (down 500 pages and to the last one, across to
// the last column) and then over the same pages again, painting each page.
// Every column the analysis can have is shown (no saved layout hides any).
//
// Goals:
//   - 100,000 measures open to a filled first screen in under 1 s,
//   - and in at most twice the time of 10,000 measures on the same run;
//   - memory above an empty window under 100 MB at 100,000 measures;
//   - each cell computed at most once per fill: scrolling back computes
//     nothing.
// Exits with 2 when a goal is missed.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Usage: bench-measures-window [small large]   (10000 100000)
#include "bench/bench_home.h"
#include "bench/measures_rig.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/handover.h"
#include "evaluation/calculator.h"
#include "measures/frmmeasures.h"
#include "platform/settingsstore.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

// The pages of the measures grid scrolled down, before the last one.
constexpr int kDownPages = 500;

// Pages down through the grid (the first `downPages` pages, then the last
// one) and across from the first column to the last, each page painted.
int scrollThrough(DataGrid *grid, int downPages)
{
    int pages = 0;
    for (QScrollBar *bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
        const int limit = bar == grid->verticalScrollBar() ? downPages : INT_MAX;
        for (int v = 0, page = 0;; v += bar->pageStep(), ++page) {
            const bool last = v >= bar->maximum() || page + 1 >= limit;
            bar->setValue(last ? bar->maximum() : v);
            grid->viewport()->repaint();
            ++pages;
            if (last)
                break;
        }
        bar->setValue(0);
    }
    return pages;
}

int shownColumns(const DataGrid *grid)
{
    int shown = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        shown += grid->isColumnVisible(c) ? 1 : 0;
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int small = argc > 2 ? std::max(1, atoi(argv[1])) : 10000;
    const int large = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;
    const bench::BenchHome home;
    // Group 1 has no measures: the empty window.
    if (!bench::openMeasuresHome(home, {0, small, large}))
        return 1;

    frmMeasures window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    bench::openAnalysis(window, 1, 0);
    const double emptyMb = bench::residentMb();

    const double openSmall = bench::openAnalysis(window, 2, small);
    const quint64 beforeLarge = CellCalculator::cellsComputed();
    const double openLarge = bench::openAnalysis(window, 3, large);
    const double openMb = bench::residentMb() - emptyMb;
    DataGrid *grid = window.measuresGrid();
    const int shown = shownColumns(grid);
    const MeasuresSheet &shownSheet = window.sheet();
    const int rows = shownSheet.measureArrayRows();
    // The cells of the sheet: every column of every measure and of every
    // analysis row (the averages are no calculator's cells).
    const qint64 sheetCells =
        qint64(shownSheet.measureCount()) * shownSheet.measureColumns.size()
        + qint64(shownSheet.groupRows.size()) * shownSheet.groupXColumns.size();

    // Scrolled down and across (a cell the fill left may be computed now,
    // once), then over the same pages again (nothing more).
    const quint64 beforeScroll = CellCalculator::cellsComputed();
    QElapsedTimer clock;
    clock.start();
    const int pages = scrollThrough(grid, kDownPages);
    const double scroll = clock.nsecsElapsed() / 1e6;
    const quint64 firstPass = CellCalculator::cellsComputed() - beforeScroll;
    scrollThrough(grid, kDownPages);
    const quint64 scrolledBack = CellCalculator::cellsComputed() - beforeScroll - firstPass;
    const quint64 fillCells = CellCalculator::cellsComputed() - beforeLarge;
    const double scrolledMb = bench::residentMb() - emptyMb;

    // Its parts without the window: the analysis read from Gas.mdb, the
    // whole sheet computed at once.
    clock.restart();
    const SheetSetup setup = ReadSheetSetup(3, window.sheet().units);
    const double read = clock.nsecsElapsed() / 1e6;
    clock.restart();
    BuildMeasuresSheet(setup);
    const double sheet = clock.nsecsElapsed() / 1e6;

    const bool fast = openLarge < 1000.0;
    const bool scales = openLarge <= 2.0 * openSmall;
    const bool lean = std::max(openMb, scrolledMb) < 100.0;
    const bool once = scrolledBack == 0 && qint64(fillCells) <= sheetCells;
    std::printf(
        "%d and %d measures, %d of %d columns shown\n"
        "  open to a filled first screen: %d measures %7.1f ms, %d measures %7.1f ms\n"
        "    goal: under 1000 ms at %d %s; at most twice the time of %d (%.1f x) %s\n"
        "  memory above an empty window at %d: %.1f MB open, %.1f MB after scrolling\n"
        "    goal: under 100 MB %s\n"
        "  scrolling down and across %7.1f ms, %d pages painted, %llu cells computed; the same "
        "again %llu cells\n"
        "  cells computed at %d from the reload to the end of the scrolling: %llu of %lld\n"
        "    goal: each cell at most once per fill, scrolling back computes nothing %s\n"
        "  alone, at %d: read %.1f ms, the whole sheet %.1f ms (%lld cells shown)\n",
        small, large, shown, grid->columnCount(), small, openSmall, large, openLarge, large,
        fast ? "met" : "MISSED", small, openLarge / std::max(openSmall, 0.001),
        scales ? "met" : "MISSED", large, openMb, scrolledMb, lean ? "met" : "MISSED", scroll,
        pages, static_cast<unsigned long long>(firstPass),
        static_cast<unsigned long long>(scrolledBack), large,
        static_cast<unsigned long long>(fillCells), qlonglong(sheetCells), once ? "met" : "MISSED",
        large, read, sheet,
        qlonglong(rows) * shown);
    window.close();
    gDB.close();
    return fast && scales && lean && once ? 0 : 2;
}
