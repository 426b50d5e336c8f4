// The live window's displays: the chart set-up from the chart list, the
// refresh of chart, display bars and grid from a data set, the statistic
// labels, the X axis's scrolling, and the capped points of a channel.
#include "core/appstate.h"
#include "evaluation/numbertext.h"
#include "liveui/channeltrace.h"
#include "liveui/displaybar.h"
#include "liveui/runtimechart.h"
#include "liveui/runtimedisplays.h"
#include "liveui/runtimeoptions.h"
#include "runtime_fixture.h"
#include "tests/support/grid_texts.h"

#include <QCheckBox>
#include <QLineSeries>

#include <algorithm>
#include <QDateTimeAxis>
#include <QLCDNumber>
#include <QValueAxis>

#include <cmath>

using namespace live;

namespace {

ParamDef entry(quint8 code, const char *name, qint16 ref, double min, double max)
{
    ParamDef d;
    d.Number = code;
    d.Name = QString::fromLatin1(name);
    d.RefFlag = ref;
    d.RangeMin = min;
    d.RangeMax = max;
    return d;
}

LiveValue number(float v, quint8 decimals, const QString &unit = QString())
{
    LiveValue l;
    l.value = v;
    l.decimals = decimals;
    l.numeric = true;
    l.text = QString::number(v, 'f', decimals).replace(QLatin1Char('.'), gDecimalSep);
    l.unit = unit;
    l.unitSet = !unit.isEmpty();
    return l;
}

LiveValue codeText(const char *text)
{
    LiveValue l;
    l.text = QString::fromLatin1(text);
    l.code = 14;
    return l;
}

const QDateTime kStart(QDate(2024, 3, 12), QTime(9, 0));

// The displays alone, with the decimal separator and the statistic
// selector put back as the test found them.
class DisplaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSep_ = gDecimalSep;
        savedSelector_ = RuntimeDisplays::statSelector();
        RuntimeDisplays::statSelector() = 0;
    }
    void TearDown() override
    {
        gDecimalSep = savedSep_;
        RuntimeDisplays::statSelector() = savedSelector_;
    }
    // One data set of chart values at kStart plus `second` seconds.
    void refresh(const QVector<LiveValue> &chart, int second, const QVector<LiveValue> &grid = {})
    {
        LiveDataSet set;
        set.stamp = kStart.addSecs(second);
        set.firstOfAcquisition = second == 0;
        set.chart = chart;
        set.grid = grid;
        displays.RefreshValue(set);
    }

    RuntimeDisplays displays;

private:
    QString savedSep_;
    int savedSelector_ = 0;
};

TEST_F(DisplaysTest, EachChartEntryHasItsChannelAxisAndBar)
{
    std::array<AuxConfig, 2> aux{};
    aux[0].inputType = 2;
    aux[1].inputType = 0;
    const ParamTable list = {entry(2, "CO", 0, -1000, 500), entry(1, "O2", 0, 0, 25),
                             entry(2, "CO", 1, 0, 100), entry(253, "Aux 1", 0, 0, 50),
                             entry(252, "Aux 2", 0, -1000, -1000)};
    ASSERT_TRUE(displays.setUpChart(ChartSettings(), list, aux));
    struct Expect {
        const char *title;
        const char *label;
        double min, max;
    };
    const Expect expected[] = {{"CO", "CO", 0, 10}, // automatic, whatever the other bound
                               {"O2", "O2", 0, 25},
                               {"CO REF.", "CO REF.", 0, 100},
                               {"Aux 1 - CO", "Aux 1", 0, 50}, // the label without the gas
                               {"Aux 2", "Aux 2", 0, 10}};
    RuntimeChart *chart = displays.chart();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Expect &e = expected[i];
        EXPECT_TRUE(chart->channelVisible(i));
        EXPECT_EQ(chart->channelTitle(i), QLatin1String(e.title));
        EXPECT_TRUE(chart->yAxis(i)->isVisible());
        EXPECT_EQ(chart->yAxis(i)->min(), e.min);
        EXPECT_EQ(chart->yAxis(i)->max(), e.max);
        DisplayBar *bar = displays.bar(i);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->iLblDataAct->text(), QLatin1String(e.label));
        EXPECT_EQ(bar->iLedBarAct->minimum(), e.min);
        EXPECT_EQ(bar->iLedBarAvg->maximum(), e.max);
    }
    for (int i = 5; i < kChartChannels; ++i) {
        EXPECT_FALSE(chart->channelVisible(i)) << i;
        EXPECT_FALSE(chart->yAxis(i)->isVisible()) << i;
        EXPECT_TRUE(displays.bar(i)->isHidden()) << i;
    }
    // Input types beyond the gases' list name no gas.
    aux[1].inputType = 17;
    EXPECT_EQ(RuntimeDisplays::channelTitle(list.at(4), aux), QStringLiteral("Aux 2"));
    EXPECT_FALSE(displays.setUpChart(ChartSettings(), ParamTable(), aux)) << "empty list";
    EXPECT_TRUE(displays.bar(0)->isHidden());
}

TEST_F(DisplaysTest, TheStatisticLabelTakesTheValuesDecimals)
{
    gDecimalSep = QStringLiteral(",");
    displays.setUpChart(ChartSettings(), {entry(1, "O2", 0, 0, 25)}, {});
    refresh({number(10.0f, 0)}, 0);
    refresh({number(12.345f, 3)}, 1);
    struct Case {
        int selector;
        const char *valueText;
        const char *label;
    };
    const Case cases[] = {{0, "12,34", "Avg : 11,17"}, {0, "12", "Avg : 11"},
                          {0, "12,3", "Avg : 11,2"},   {0, "12,", "Avg : 11"},
                          {1, "12,34", "Max : 12,35"}, {2, "12,3", "Min : 10,0"},
                          {3, "12,3", ""}};
    for (const Case &c : cases) {
        RuntimeDisplays::statSelector() = c.selector;
        EXPECT_EQ(displays.FormatStatLabel(0, QLatin1String(c.valueText)), QLatin1String(c.label))
            << c.selector << " " << c.valueText;
    }
}

TEST_F(DisplaysTest, ClickingAStatisticLabelCyclesEveryLabel)
{
    displays.setUpChart(ChartSettings(), {entry(1, "O2", 0, 0, 25), entry(2, "CO", 0, 0, 100)}, {});
    refresh({number(2, 0), number(20, 0)}, 0);
    // Points 2, 4, 4, 4 at the third click: the mean 3.5 shows as 4.
    const char *const expected[] = {"Max : 4", "Min : 2", "Avg : 4"};
    for (int click = 0; click < 3; ++click) {
        Q_EMIT displays.bar(click % 2)->iLblDataAvg->clicked();
        refresh({number(4, 0), number(40, 0)}, click + 1);
        EXPECT_TRUE(displays.bar(0)->iLblDataAvg->text().startsWith(QLatin1String(expected[click])))
            << displays.bar(0)->iLblDataAvg->text().toStdString();
        EXPECT_EQ(displays.bar(1)->iLblDataAvg->text().left(6),
                  QString::fromLatin1(expected[click]).left(6));
    }
}

// A value that is no number (a gas the analyser lacks, a sensor that
// fails) leaves a gap in the chart and no number on its bar, as the grid
// shows its text; the statistics stay those of the channel's numbers.
TEST_F(DisplaysTest, ANonNumericValueLeavesAGapAndNoNumberOnTheBar)
{
    gDecimalSep = QStringLiteral(".");
    displays.setUpChart(ChartSettings(), {entry(1, "O2", 0, 0, 25), entry(5, "NO", 0, 0, 100)}, {});
    DisplayBar *bar = displays.bar(0);
    DisplayBar *absent = displays.bar(1);
    // Before any data set, and for a gas not installed: no number, no lit bar.
    for (DisplayBar *b : {bar, absent}) {
        EXPECT_EQ(b->sevenText(), QStringLiteral("----"));
        EXPECT_FALSE(b->iLedBarAct->hasValue());
    }
    refresh({number(3.5f, 1), codeText("Not installed")}, 0);
    refresh({number(3.7f, 1), codeText("Not installed")}, 1);
    EXPECT_EQ(bar->sevenText(), QStringLiteral("3.7"));
    EXPECT_DOUBLE_EQ(bar->iLedBarAct->value(), RoundShown(3.7f, 1));
    EXPECT_EQ(absent->sevenText(), QStringLiteral("----"));
    EXPECT_FALSE(absent->iLedBarAct->hasValue());
    EXPECT_EQ(absent->iLblDataAvg->text(), QString());

    refresh({codeText("No measure"), codeText("Not installed")}, 2);
    EXPECT_EQ(bar->sevenText(), QStringLiteral("----"));
    EXPECT_FALSE(bar->iLedBarAct->hasValue());
    EXPECT_TRUE(bar->iLblDataAvg->text().startsWith(QStringLiteral("Avg : 3.6")))
        << bar->iLblDataAvg->text().toStdString();
    EXPECT_TRUE(bar->iLedBarAvg->hasValue());
    refresh({number(4.0f, 1), codeText("Not installed")}, 3);
    EXPECT_EQ(bar->sevenText(), QStringLiteral("4.0"));
    EXPECT_TRUE(bar->iLedBarAct->hasValue());
    displays.chart()->drawNow();
    const RuntimeChart *chart = displays.chart();
    EXPECT_EQ(chart->segmentCount(0), 2) << "one run before the gap, one after";
    EXPECT_EQ(chart->trace(0).count(), 4);
    EXPECT_EQ(chart->trace(0).numericCount(), 3);
    EXPECT_TRUE(std::isnan(chart->trace(0).points().at(2).y()));
    EXPECT_NEAR(chart->trace(0).mean(), (3.5 + 3.7 + 4.0) / 3, 1e-6) << "the gap counts in no statistic";
    EXPECT_EQ(displays.chartSamples(), 4);
}

TEST_F(DisplaysTest, EachGridRowShowsItsOwnUnit)
{
    displays.SetupGrid({entry(2, "CO", 0, 0, 0), entry(131, "Efficiency", 0, 0, 0),
                        entry(2, "CO", 1, 0, 0)});
    EXPECT_EQ(displays.gridText(0, 0), QStringLiteral("CO"));
    EXPECT_EQ(displays.gridText(2, 0), QStringLiteral("CO REF."));
    refresh({}, 0, {number(45, 0, QStringLiteral("ppm")), number(92.5f, 1), codeText("No measure")});
    EXPECT_EQ(displays.gridText(0, 1), QStringLiteral("45"));
    EXPECT_EQ(displays.gridText(0, 2), QStringLiteral("ppm"));
    EXPECT_EQ(displays.gridText(1, 2), QString()) << "not the row above's";
    EXPECT_EQ(displays.gridText(2, 1), QStringLiteral("No measure"));
    EXPECT_EQ(displays.gridText(2, 2), QString());
}

// The grid cuts no name and no value, however long the user's language
// writes them.
TEST_F(DisplaysTest, TheGridCutsNoNameAndNoValue)
{
    displays.SetupGrid({entry(2, "CO", 0, 0, 0), entry(130, "EoA 2", 0, 0, 0)});
    refresh({}, 0, {codeText("Nessuna misura, un testo lungo"), number(92.5f, 1)});
    displays.grid()->show();
    const QStringList cut = CutGridTexts(*displays.grid(), 2);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DisplaysTest, TheXAxisScrollsAsTheScrollingListSays)
{
    struct Case {
        int scrolling;
        int from, to; // seconds after the start
    };
    // Points every 10 s up to 170 s on a span of one minute.
    const Case cases[] = {{RuntimeChart::ScaleMinMax, 0, 170}, {RuntimeChart::ScaleMax, 0, 170},
                          {RuntimeChart::ScaleMin, 0, 60},     {RuntimeChart::ScrollSmooth, 110, 170},
                          {RuntimeChart::ScrollPage, 120, 180}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scrolling);
        displays.setTimeScale(c.scrolling, 1);
        displays.setUpChart(ChartSettings(), {entry(1, "O2", 0, 0, 25)}, {});
        for (int s = 0; s <= 170; s += 10)
            refresh({number(3, 0)}, s);
        displays.chart()->drawNow();
        EXPECT_EQ(displays.chart()->xAxis()->min(), kStart.addSecs(c.from));
        EXPECT_EQ(displays.chart()->xAxis()->max(), kStart.addSecs(c.to));
    }
}

TEST(ChannelTrace, KeepsItsPointsCappedAndItsStatisticsOverEveryPoint)
{
    ChannelTrace t(100);
    double sum = 0;
    int numeric = 0;
    for (int i = 0; i < 100000; ++i) {
        const bool gap = i % 1000 == 999;
        const double v = gap ? ChannelTrace::gap() : double(i % 37);
        if (!gap) {
            sum += v;
            ++numeric;
        }
        t.add(i, v);
        ASSERT_LT(t.points().size(), 100);
    }
    EXPECT_EQ(t.count(), 100000);
    EXPECT_EQ(t.numericCount(), numeric);
    EXPECT_DOUBLE_EQ(t.mean(), sum / numeric);
    EXPECT_EQ(t.maximum(), 36);
    EXPECT_EQ(t.minimum(), 0);
    // The newest points are kept in full; before them the history, evenly
    // spread over the whole run; all in order.
    const QVector<QPointF> p = t.points();
    EXPECT_EQ(p.first().x(), 0);
    EXPECT_EQ(p.last().x(), 99999);
    EXPECT_EQ(p.at(p.size() - 2).x(), 99998);
    for (int k = 1; k < p.size(); ++k)
        ASSERT_LT(p.at(k - 1).x(), p.at(k).x()) << k;
    int stepsOfTheStride = 0;
    for (int k = 1; k < p.size(); ++k)
        stepsOfTheStride += p.at(k).x() - p.at(k - 1).x() == t.stride() ? 1 : 0;
    EXPECT_GE(stepsOfTheStride, t.cap() / 4 - 2);
    EXPECT_EQ(t.latest().x(), 99999);
}

// An eight-hour session at one point a second: the trace keeps as many
// points of every hour, each run of points that held a gap as a gap, and
// the last minutes in full.
TEST(ChannelTrace, ThinsEvenlyOverTheWholeSession)
{
    ChannelTrace t;
    const int seconds = 8 * 3600;
    for (int s = 0; s < seconds; ++s)
        t.add(s, s % 3600 == 1800 ? ChannelTrace::gap() : double(s % 100));
    QVector<int> perHour(8, 0);
    QVector<int> gapsPerHour(8, 0);
    const QVector<QPointF> points = t.points();
    for (const QPointF &p : points) {
        ++perHour[int(p.x()) / 3600];
        if (std::isnan(p.y()))
            ++gapsPerHour[int(p.x()) / 3600];
    }
    // The first seven hours alike; the last one holds the newest points too.
    const int least = *std::min_element(perHour.begin(), perHour.end() - 1);
    const int most = *std::max_element(perHour.begin(), perHour.end() - 1);
    EXPECT_GE(least, t.cap() / 4 / 8 - 1);
    EXPECT_LE(most - least, 1);
    EXPECT_GE(perHour.last(), t.cap() / 2);
    EXPECT_EQ(gapsPerHour, QVector<int>(8, 1));
    EXPECT_LT(points.size(), t.cap());
    // The newest points one a second.
    EXPECT_EQ(points.last().x(), seconds - 1);
    EXPECT_EQ(points.at(points.size() - t.cap() / 2).x(), seconds - t.cap() / 2);
}

// The chart of such a session draws every hour with as many points, and
// ends at the newest one.
TEST(RuntimeChartSession, DrawsEveryHourOfAnEightHourSession)
{
    RuntimeChart chart;
    chart.showChannel(0, QStringLiteral("O2"), 0, 25);
    const QDateTime start(QDate(2024, 3, 12), QTime(8, 0));
    const int seconds = 8 * 3600;
    for (int s = 0; s < seconds; ++s)
        chart.addPoint(0, start.addSecs(s), 10.0 + s % 7);
    chart.drawNow();
    QVector<int> perHour(8, 0);
    qint64 lastMs = 0;
    for (QLineSeries *series : chart.chart()->findChildren<QLineSeries *>())
        for (const QPointF &p : series->points()) {
            const qint64 ms = qint64(p.x()) - start.toMSecsSinceEpoch();
            ++perHour[int(ms / 3600000)];
            lastMs = std::max(lastMs, ms);
        }
    const int least = *std::min_element(perHour.begin(), perHour.end() - 1);
    const int most = *std::max_element(perHour.begin(), perHour.end() - 1);
    EXPECT_GT(least, 25) << "an hour thinned away";
    EXPECT_LE(most - least, 2);
    EXPECT_GE(perHour.last(), least);
    EXPECT_EQ(lastMs, qint64(seconds - 1) * 1000);
}

// Scrolling over the last ten minutes of the session, the series hold the
// points of those minutes only (and one on either side), not the hours the
// chart does not show.
TEST(RuntimeChartSession, ScrollingDrawsOnlyThePointsItShows)
{
    RuntimeChart chart;
    chart.showChannel(0, QStringLiteral("O2"), 0, 25);
    const QDateTime start(QDate(2024, 3, 12), QTime(8, 0));
    chart.setXAxis(RuntimeChart::ScrollSmooth, start, 10);
    const int seconds = 8 * 3600;
    for (int s = 0; s < seconds; ++s)
        chart.addPoint(0, start.addSecs(s), 10.0 + s % 7);
    chart.drawNow();
    const qint64 from = chart.xAxis()->min().toMSecsSinceEpoch();
    const qint64 to = chart.xAxis()->max().toMSecsSinceEpoch();
    EXPECT_EQ(to - from, 10 * 60000);
    int outside = 0;
    int inside = 0;
    for (QLineSeries *series : chart.chart()->findChildren<QLineSeries *>())
        for (const QPointF &p : series->points())
            (qint64(p.x()) < from || qint64(p.x()) > to ? outside : inside) += 1;
    EXPECT_GT(inside, 0);
    EXPECT_LE(outside, 2);
}

// The statistic boxes in the window: "All" checks and locks the four, and
// the legend's columns follow them.
TEST_F(RuntimeWindowTest, TheStatisticBoxesChooseTheLegendColumns)
{
    chooseParameters();
    frmRuntime &w = open();
    LiveDataSet set;
    set.stamp = kStart;
    set.chart = {number(5, 0)};
    w.displays()->RefreshValue(set);
    auto *all = child<QCheckBox>("ckAll");
    QCheckBox *boxes[] = {child<QCheckBox>("ckMax"), child<QCheckBox>("ckMin"),
                          child<QCheckBox>("ckMean"), child<QCheckBox>("ckActual")};
    if (!all->isChecked())
        all->click();
    for (QCheckBox *b : boxes) {
        EXPECT_TRUE(b->isChecked());
        EXPECT_FALSE(b->isEnabled());
    }
    const QString full = w.displays()->chart()->legendText(0);
    for (const char *column : {"Actual 5", "Max 5", "Min 5", "Avg 5"})
        EXPECT_TRUE(full.contains(QLatin1String(column))) << full.toStdString();
    all->click();
    for (QCheckBox *b : boxes) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_EQ(w.displays()->chart()->legendText(0), w.displays()->chart()->channelTitle(0));
    boxes[0]->click();
    EXPECT_TRUE(w.displays()->chart()->legendText(0).endsWith(QStringLiteral("Max 5.00")));
}

} // namespace
