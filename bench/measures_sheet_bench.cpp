// Builds the measures sheet of an analysis of 10,000 measures with every
// column of the parameter files (every cell text of the measures grid and
// the analysis grids, their captions and hidden columns), then averages all
// measures and makes the CSV text. Reports the best of five runs of each.
// Goal: the sheet in well under 1 s, the time the measures window has from
// opening an analysis to a filled grid. Exits with 2 when the sheet alone
// takes 1 s or more.
//
// Usage: bench-measures-sheet [measures] [MeasHollin.ini GroupHollin.ini | Meas.ini Group.ini]
#include "bench/sheet_setup.h"
#include "bench/timing.h"
#include "core/params.h"
#include "evaluation/measurescsv.h"
#include "evaluation/measuressheet.h"
#include "evaluation/sheetaverages.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QString measFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("MeasHollin.ini");
    const QString groupFile = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("GroupHollin.ini");

    SheetSetup setup;
    if (!bench::sheetSetup(count, measFile, groupFile, setup))
        return 1;

    MeasuresSheet sheet;
    int progressCalls = 0;
    const double build = bench::bestOf(5, [&] {
        progressCalls = 0;
        sheet = BuildMeasuresSheet(setup, [&](int, int) { return ++progressCalls > 0; });
    });
    const double average = bench::bestOf(5, [&] { AverageAllMeasures(sheet); });
    MeasuresCsvView view = TranslatedCsvLabels(1);
    qsizetype csvSize = 0;
    const double csv = bench::bestOf(5, [&] { csvSize = MeasuresCsvText(sheet, view).size(); });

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
