// Charts 8 columns of an analysis of 10,000 measures, as the chart window
// does: the feed read from the measures sheet, the Qt Charts objects, and
// the first paint of the chart (1200 by 800 pixels). Reports the best of
// five runs of each step and of the whole. Goal: the whole under 500 ms.
// Exits with 2 when it takes 500 ms or more.
//
// Usage: bench-measures-chart [measures]
#include "bench/sheet_setup.h"
#include "bench/timing.h"
#include "core/chartsettingsfile.h"
#include "evaluation/sheetaverages.h"
#include "reports/chartbuilder.h"
#include "reports/chartfeed.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>

#include <cstdio>
#include <memory>

namespace {

// The first 8 columns after the date whose first cell shows a number.
QList<int> eightNumericColumns(const MeasuresSheet &sheet)
{
    QList<int> marked;
    for (const SheetColumn &c : sheet.measureColumns) {
        double v = 0;
        if (c.index > 2 && !c.never && marked.size() < 8
            && ShownNumber(sheet.measureText(0, c.index), v))
            marked << c.index;
    }
    return marked;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;

    SheetSetup setup;
    if (!bench::sheetSetup(count, QStringLiteral("MeasHollin.ini"), QStringLiteral("GroupHollin.ini"),
                           setup))
        return 1;
    // One measure a second.
    const QDateTime start(QDate(2024, 3, 12), QTime(10, 15, 7));
    for (int i = 0; i < setup.rows.measures.size(); ++i)
        setup.rows.measures[i].setValue(QStringLiteral("param:254"),
                                        start.addSecs(i).toString(Qt::ISODate));
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    const QList<int> marked = eightNumericColumns(sheet);
    const ChartSettings look =
        ReadChartSettings(QStringLiteral(CINDRAL_BUILD_APP_DIR) + QStringLiteral("/Resource/standard.cfg"));

    ChartFeed feed;
    const double feedMs =
        bench::bestOf(5, [&] { feed = BuildChartFeed(sheet, marked, true, setup.measureParams); });
    const double objectsMs = bench::bestOf(5, [&] {
        QChart chart;
        DrawMeasuresChart(chart, feed, look);
    });
    const double paintMs = bench::bestOf(5, [&] {
        auto *chart = new QChart;
        DrawMeasuresChart(*chart, feed, look);
        QChartView view(chart);
        view.resize(1200, 800);
        view.grab();
    });
    int lines = 0;
    {
        QChart chart;
        DrawMeasuresChart(chart, feed, look);
        lines = int(chart.series().size());
    }
    int points = 0;
    for (const ChartSeries &s : feed.series)
        points += s.points;
    const double whole = bench::bestOf(5, [&] {
        const ChartFeed f = BuildChartFeed(sheet, marked, true, setup.measureParams);
        auto *chart = new QChart;
        DrawMeasuresChart(*chart, f, look);
        QChartView view(chart);
        view.resize(1200, 800);
        view.grab();
    });
    std::printf("%d measures, %d series, %d points in %d lines (broken at the gaps)\n"
                "  feed            %7.1f ms\n"
                "  chart objects   %7.1f ms\n"
                "  objects + paint %7.1f ms\n"
                "  whole           %7.1f ms (best of 5; goal: under 500 ms)\n",
                sheet.measureCount(), int(feed.series.size()), points, lines, feedMs, objectsMs, paintMs,
                whole);
    return whole < 500.0 ? 0 : 2;
}
