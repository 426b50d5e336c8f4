// Computes every cell of an analysis of 10,000 measures with every column of
// the measure parameter file (the texts the measures grid shows, stored in an
// array as the grid keeps them) and reports the best of ten runs, wall clock
// and processor time. Goal: under 50 ms. Exits with 2 above the goal.
//
// Usage: bench-calc [measures] [Meas.ini | MeasHollin.ini]
#include "bench/analysis_rows.h"
#include "core/appstate.h"
#include "core/params.h"
#include "evaluation/calculator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Processor time of this thread: what other programs on the machine take
// does not count.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("MeasHollin.ini");
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();

    ParamTable table;
    const QString path = QDir(CINDRAL_BUILD_APP_DIR).filePath(file);
    if (!ParseParamEntries(bench::parameterEntries(path), false, table)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 1;
    }
    const QVector<DataRow> rows = bench::measureRows(count);

    CalcSetup setup;
    setup.mode = RowMode::Measure;
    setup.table = table;
    setup.analysis = bench::analysisRow();
    setup.fuels = {bench::naturalGasRow()};
    setup.units.unitEmessi = 1;
    setup.units.refO2[1] = 3.0f;
    setup.analyserType = 12;
    setup.stack.shape = 1;
    setup.stack.diameter = 0.5f;
    setup.stack.bws = 10.0f;
    setup.stack.kVel = 0.84f;

    QVector<QString> cells;
    double best = 1e9;
    double bestCpu = 1e9;
    qint64 computed = 0;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const CellCalculator calc(setup);
        const int columns = calc.columnCount();
        cells.resize(qsizetype(rows.size()) * columns);
        for (int i = 0; i < rows.size(); ++i) {
            CellCalculator::Row row = calc.row(rows[i], i + 1);
            for (int c = 0; c < columns; ++c)
                cells[qsizetype(i) * columns + c] = calc.cell(row, c).text;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        bestCpu = std::min(bestCpu, threadCpuMs() - cpuStart);
        computed = qint64(rows.size()) * columns;
    }
    std::printf("%s: %d measures x %lld columns = %lld cells in %.1f ms (best of 10; "
                "%.1f ms of processor time), %.0f ns a cell; goal 50 ms\n",
                qPrintable(file), int(rows.size()), computed / std::max(1, int(rows.size())),
                computed, best, bestCpu, best * 1e6 / double(computed));
    return best < 50.0 ? 0 : 2;
}
