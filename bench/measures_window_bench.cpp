// Opens an analysis of 10,000 measures in the measures window with every
// column the analysis can have shown (no saved layout hides any), from the
// reload to a filled grid, then scrolls its measures grid end to end, down
// and across, painting each page, and counts the cells the calculator
// computed meanwhile. Goals: a filled grid in under 1 s; scrolling computes
// nothing. Exits with 2 when a goal is missed.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Usage: bench-measures-window [measures]
#include "bench/analysis_rows.h"
#include "bench/bench_home.h"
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

#include <cstdio>

namespace {

void insertRow(const char *table, const DataRow &row)
{
    gDB.exec(insertSql(QString::fromLatin1(table), row.columns()->names()), rowValues(row));
}

// One analysis of a second-family analyser with `count` measures.
void storeAnalysis(int count)
{
    Transaction t(gDB);
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant')"));
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                            "\"InstrumentID\", \"Tipo_Camino\", \"Diametro_Camino\", "
                            "\"Co2_to_use\", \"bws\", \"K_Vel\") "
                            "VALUES ('P1', 'B1', 0, 12, 1, 0.5, 1, 10, 0.84)"));
    insertRow("tabFuels", bench::naturalGasRow());
    insertRow("tabGroups", bench::analysisRow(true));
    for (const DataRow &m : bench::measureRows(count))
        insertRow("tabMeasures", m);
    t.commit();
}

// Pages through the grid from the first row to the last and across, each
// page painted.
int scrollEndToEnd(DataGrid *grid)
{
    int pages = 0;
    for (QScrollBar *bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
        for (int v = 0;; v += bar->pageStep()) {
            bar->setValue(v);
            grid->viewport()->repaint();
            ++pages;
            if (v >= bar->maximum())
                break;
        }
        bar->setValue(0);
    }
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const bench::BenchHome home;
    platform::settings::setLocation(home.filePath(QStringLiteral("user-settings.ini")));
    if (!home.copyIn(bench::transferFiles()))
        return 1;
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();
    gDB.open(home.filePath(QStringLiteral("Gas.mdb")));
    storeAnalysis(count);
    SetHandOverBoiler(QStringLiteral("P1"), QStringLiteral("B1"));
    SetHandOverGroup(1);

    frmMeasures window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();

    // From the reload to the filled grid, as the user waits for it.
    QElapsedTimer clock;
    clock.start();
    window.resync();
    while (window.isFilling())
        QApplication::processEvents();
    window.repaint();
    const double open = clock.nsecsElapsed() / 1e6;

    DataGrid *grid = window.measuresGrid();
    int shown = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        shown += grid->isColumnVisible(c) ? 1 : 0;

    const quint64 before = CellCalculator::cellsComputed();
    clock.restart();
    const int pages = scrollEndToEnd(grid);
    const double scroll = clock.nsecsElapsed() / 1e6;
    const quint64 computed = CellCalculator::cellsComputed() - before;

    // Its parts without the window: the analysis read from Gas.mdb, the sheet.
    clock.restart();
    const SheetSetup setup = ReadSheetSetup(1, window.sheet().units);
    const double read = clock.nsecsElapsed() / 1e6;
    clock.restart();
    BuildMeasuresSheet(setup);
    const double sheet = clock.nsecsElapsed() / 1e6;

    std::printf("%d measures, %d of %d columns shown (%lld cells)\n"
                "  reload to a filled grid %7.1f ms (goal: under 1000 ms; of it, alone: "
                "read %.1f ms, sheet %.1f ms)\n"
                "  scrolling end to end    %7.1f ms, %d pages painted, %llu cells computed "
                "(goal: 0)\n",
                window.sheet().measureCount(), shown, grid->columnCount(),
                qlonglong(window.sheet().measureArrayRows()) * shown, open, read, sheet, scroll, pages,
                static_cast<unsigned long long>(computed));
    window.close();
    gDB.close();
    return open < 1000.0 && computed == 0 ? 0 : 2;
}
