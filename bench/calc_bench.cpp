// Computes every cell of an analysis of 10,000 measures with every column of
// the measure parameter file (the texts the measures grid shows, stored in an
// array as the grid keeps them) and reports the best of ten runs, wall clock
// and processor time. Goal: under 50 ms. Exits with 2 above the goal.
//
// Usage: bench-calc [measures] [Meas.ini | MeasHollin.ini]
#include "core/appstate.h"
#include "core/params.h"
#include "evaluation/calculator.h"
#include "transfer/kelvragen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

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

// The entries of the "Parameters" section of a parameter file.
QStringList parameterEntries(const QString &path)
{
    QFile file(path);
    QStringList entries;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == QLatin1String("[Parameters]");
        else if (inSection && !line.isEmpty() && !line.startsWith(QLatin1Char(';')))
            entries << line;
    }
    return entries;
}

DataRow analysisRow()
{
    QStringList names{"Group ID", "Perc NO2 into NOx"};
    QVector<QVariant> values{1, 3.0};
    const int cells[10] = {1, 2, 5, 6, 7, 3, 15, 22, 24, 9};
    for (int n = 1; n <= 10; ++n) {
        names << QStringLiteral("Cell code %1").arg(n);
        values << cells[n - 1];
    }
    return DataRow(std::make_shared<const RowColumns>(names), values);
}

// Measures over the whole range: O2 0 to 20.9 %, CO 0 to 10,000 ppm, flue
// gas 20 to 400 °C, a few stored error codes.
QVector<DataRow> measureRows(int count)
{
    QStringList names{"Group ID", "param:250", "param:254"};
    for (int n = 1; n <= 10; ++n)
        names << QStringLiteral("Gas %1").arg(n);
    for (const char *p : {"param:60", "param:61", "param:80", "param:224", "param:222", "param:223",
                          "param:225", "param:244", "param:245", "param:246", "param:247",
                          "param:248", "param:252", "param:253"})
        names << QString::fromLatin1(p);
    const auto columns = std::make_shared<const RowColumns>(names);
    QVector<DataRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double o2 = (i % 210) * 0.1;
        const double co = (i * 37) % 10001;
        const double gas[10] = {o2, co, 80.0 + i % 50, 3.0 + i % 7, 12, co / 10000.0,
                                (20.95 - o2) / 20.95 * 11.7, 9.5, 0.0123, 5000};
        QVector<QVariant> v{1, i + 1, QStringLiteral("2024-03-12T10:15:07")};
        for (int n = 0; n < 10; ++n)
            v << (i % 97 == 5 && n == 1 ? double(KelvraGen::Compilemeasfloat(0, 5)) : gas[n]);
        v << 200 + (i * 7) % 3801 << 200 << 0.3 + (i % 10) * 0.05 << 10132.0 << 1 << 25.5
          << 453.0 << 220.0 << 120.0 << 310.0 << 31.0 << 12.345 << 8.0 << 12.0;
        rows << DataRow(columns, v);
    }
    return rows;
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
    if (!ParseParamEntries(parameterEntries(QDir(CINDRAL_BUILD_APP_DIR).filePath(file)), false,
                           table)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 1;
    }
    const QVector<DataRow> rows = measureRows(count);

    CalcSetup setup;
    setup.mode = RowMode::Measure;
    setup.table = table;
    setup.analysis = analysisRow();
    setup.fuels = {DataRow(std::make_shared<const RowColumns>(QStringList{
                               "Fuel number", "Formula type", "Park1", "Park2", "Parkl",
                               "Parco2max", "Parfgj", "Parkgross", "Parknet", "Parh", "Parmh2o",
                               "ParQgross", "ParQnet"}),
                           {0, 1, 0.66, 0.009, 0.9, 11.7, 0.238, 0.9, 0.0, 19.0, 9.59, 0.0, 0.0})};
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
