// Builds the measures sheet of an analysis of 10,000 measures with every
// column of the parameter files (every cell text of the measures grid and
// the analysis grids, their captions and hidden columns), then averages all
// measures and makes the CSV text. Reports the best of five runs of each.
// Goal: the sheet in well under 1 s, the time the measures window has from
// opening an analysis to a filled grid. Exits with 2 when the sheet alone
// takes 1 s or more.
//
// Usage: bench-measures-sheet [measures] [MeasHollin.ini GroupHollin.ini | Meas.ini Group.ini]
#include "bench/analysis_rows.h"
#include "core/appstate.h"
#include "core/params.h"
#include "evaluation/measurescsv.h"
#include "evaluation/measuressheet.h"
#include "evaluation/sheetaverages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Best wall-clock time of `runs` runs, in ms.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e12;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

bool readTable(const QString &file, ParamTable &table)
{
    const QString path = QDir(CINDRAL_BUILD_APP_DIR).filePath(file);
    if (ParseParamEntries(bench::parameterEntries(path), false, table))
        return true;
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QString measFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("MeasHollin.ini");
    const QString groupFile = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("GroupHollin.ini");
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();

    SheetSetup setup;
    if (!readTable(measFile, setup.measureParams) || !readTable(groupFile, setup.groupParams))
        return 1;
    setup.rows.group = bench::analysisRow(true);
    setup.rows.measures = bench::measureRows(count);
    setup.rows.fuels = {bench::naturalGasRow()};
    setup.rows.boiler = DataRow(std::make_shared<const RowColumns>(QStringList{
                                    "Plant ID", "Boiler ID", "InstrumentID", "Fuel", "Tipo_Camino",
                                    "Diametro_Camino", "Co2_to_use", "bws", "K_Vel"}),
                                {"P1", "B1", 12, 0, 1, 0.5, 1, 10.0, 0.84});
    setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
    setup.units.fuel = BoilerFuelNumber(setup.rows.boiler);
    setup.units.unitEmessi = 1;
    setup.units.refO2[1] = 3.0f;

    MeasuresSheet sheet;
    int progressCalls = 0;
    const double build = bestOf(5, [&] {
        progressCalls = 0;
        sheet = BuildMeasuresSheet(setup, [&](int, int) { return ++progressCalls > 0; });
    });
    const double average = bestOf(5, [&] { AverageAllMeasures(sheet); });
    MeasuresCsvView view = TranslatedCsvLabels(1);
    qsizetype csvSize = 0;
    const double csv = bestOf(5, [&] { csvSize = MeasuresCsvText(sheet, view).size(); });

    const qsizetype cells = qsizetype(sheet.measureArrayRows()) * sheet.measureColumns.size();
    std::printf("%s + %s: %d measures x %d columns (%lld cells, %d progress calls)\n"
                "  sheet    %7.1f ms (best of 5; goal: well under 1000 ms to a filled grid)\n"
                "  averages %7.1f ms\n"
                "  CSV text %7.1f ms (%lld characters)\n",
                qPrintable(measFile), qPrintable(groupFile), sheet.measureCount(),
                int(sheet.measureColumns.size()), qlonglong(cells), progressCalls, build, average,
                csv, qlonglong(csvSize));
    return build < 1000.0 ? 0 : 2;
}
