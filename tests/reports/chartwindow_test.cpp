/*
 * Checks the chart window drawn from a sheet of measures. ShowMeasuresChart takes the sheet, the
 * marked columns, the choice of scale and the parameter ranges; the tests then read axes, line
 * segments, legend and status text back from the resulting chart. A series is split into several
 * line segments wherever a measure has no drawable value. The window is reused from one call to
 * the next, so a pointer from an earlier call shows the later chart.
 */
#include "core/chartfiles.h"
#include "core/chartsettingsfile.h"
#include "reports/chartbuilder.h"
#include "reports/frmgraphioc.h"
#include "reports/measurescommands.h"
#include "tests/reports/reports_fixture.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// The marked columns given to show() are positions in this list: 2 is O2, 3 is CO. Series are
// numbered apart from that, from 0 among the marked columns.
const QVector<ColumnSpec> kColumns{{"param:250", "Meas."},
                                   {"param:254", "Date"},
                                   {"param:1", "O2 [%]"},
                                   {"param:2", "CO [ppm]"}};

QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 12), QTime(10, minute));
}

// Four measures; the CO of the second is over its range.
MeasuresSheet fourMeasures()
{
    // The date cells hold only "d", so a time axis can get its times from nowhere but the separate
    // list of date-times.
    return SheetOf(kColumns,
                   {{"7", "d", "3.00", "150"},
                    {"8", "d", "4.00", "Overrange"},
                    {"9", "d", "5.00", "120"},
                    {"10", "d", "6.00", "90"}},
                   {at(0), at(1), at(2), at(3)});
}

// Only O2 has a fixed range here. CO is missing from the table, so the chart has to work out its
// range from the values drawn.
ParamTable o2From0To25()
{
    ParamDef o2;
    o2.Name = QStringLiteral("O2");
    o2.Number = 1;
    o2.RangeMin = 0;
    o2.RangeMax = 25;
    return {o2, ParamDef()};
}

QList<QPointF> pointsOf(const QLineSeries *line)
{
    return line->points();
}

class ChartWindow : public ReportsTest {
protected:
    // The cells are written with a decimal point, so the global separator is set to match. The
    // standard settings file is put in place because without it the look falls back and the status
    // text reports it.
    void SetUp() override
    {
        ReportsTest::SetUp();
        oldSep_ = gDecimalSep;
        gDecimalSep = QStringLiteral(".");
        copy("Resource/standard.cfg");
    }
    void TearDown() override
    {
        gDecimalSep = oldSep_;
        ReportsTest::TearDown();
    }

    frmGraphIoC *show(const MeasuresSheet &sheet, const QList<int> &marked, bool timeScale)
    {
        return ShowMeasuresChart(sheet, marked, timeScale, o2From0To25());
    }

    // A chart settings file with a title of its own as the default file.
    void defaultFileTitled(const QString &title)
    {
        // Only the title differs from default settings, so a title read back from the chart shows
        // which file was used.
        ChartSettings s;
        s.title = title;
        WriteChartSettings(folder.file("Resource/mine.cfg"), s);
        StoreDefaultChartFile(folder.file("Resource/mine.cfg"));
    }

private:
    QString oldSep_;
};

TEST_F(ChartWindow, SeriesAxesAndRangesReadBackFromTheChart)
{
    frmGraphIoC *w = show(fourMeasures(), {2, 3}, false);
    ASSERT_NE(w, nullptr);
    // Lets pending events run, so that the axes and segments are read from a window that has been
    // laid out.
    QApplication::processEvents();
    QChart &chart = *w->chart();

    auto *x = qobject_cast<QValueAxis *>(ChartXAxis(chart));
    ASSERT_NE(x, nullptr);
    // The sequence scale counts positions from 1, not the measure numbers 7 to 10 in the first
    // column.
    EXPECT_DOUBLE_EQ(x->min(), 1);
    EXPECT_DOUBLE_EQ(x->max(), 4);
    EXPECT_EQ(chart.axes(Qt::Vertical).size(), 2); // one Y axis per series

    const struct {
        int index;
        const char *title;
        double min, max;
        QList<QList<QPointF>> runs;
    } expected[] = {
        {0, "O2 [%]", 0, 25, {{{1, 3}, {2, 4}, {3, 5}, {4, 6}}}},
        // The CO over its range breaks the line; automatic range 90 - 9 to 150 + 9.
        {1, "CO [ppm]", 81, 159, {{{1, 150}}, {{3, 120}, {4, 90}}}},
    };
    for (const auto &e : expected) {
        QValueAxis *y = SeriesAxis(chart, e.index);
        ASSERT_NE(y, nullptr) << e.index;
        EXPECT_EQ(y->titleText(), QString::fromUtf8(e.title));
        EXPECT_DOUBLE_EQ(y->min(), e.min);
        EXPECT_DOUBLE_EQ(y->max(), e.max);
        EXPECT_EQ(y->linePenColor(), SeriesColor(e.index));
        // "Overrange" in the second measure gives no point, so CO comes as two segments, one with
        // measure 1 and one with measures 3 and 4, while O2 stays in one.
        const QList<QLineSeries *> segments = SeriesSegments(chart, e.index);
        ASSERT_EQ(segments.size(), e.runs.size()) << e.index;
        for (int i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(pointsOf(segments.at(i)), e.runs.at(i)) << e.index << " run " << i;
            EXPECT_EQ(segments.at(i)->color(), SeriesColor(e.index));
            EXPECT_EQ(segments.at(i)->name(), QString::fromUtf8(e.title));
            // All segments of a series hang on the same Y axis; otherwise the parts of a broken
            // line would be drawn to different scales.
            EXPECT_TRUE(segments.at(i)->attachedAxes().contains(y));
            // One legend entry per series.
            EXPECT_EQ(chart.legend()->markers(segments.at(i)).first()->isVisible(), i == 0);
        }
    }
    // A lone point between gaps is drawn as a point.
    EXPECT_TRUE(SeriesSegments(chart, 1).first()->pointsVisible());
    // The status names only the series with gaps. O2 has all four points and is not mentioned.
    EXPECT_EQ(w->statusText(), QStringLiteral("CO [ppm]: 3 of 4 measures drawn"));
    EXPECT_EQ(gErr.Number, 0);
}

TEST_F(ChartWindow, TheTimeScaleRunsFromTheFirstToTheLastMeasure)
{
    frmGraphIoC *w = show(fourMeasures(), {2}, true);
    ASSERT_NE(w, nullptr);
    auto *x = qobject_cast<QDateTimeAxis *>(ChartXAxis(*w->chart()));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->min(), at(0));
    EXPECT_EQ(x->max(), at(3));
    const QList<QLineSeries *> o2 = SeriesSegments(*w->chart(), 0);
    ASSERT_EQ(o2.size(), 1);
    // On this scale x is the time in milliseconds since the epoch, held in a double, and is cast
    // back to a whole number before comparing.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(o2.first()->at(2).x())), at(2));
}

// Measures whose numbers are not in time order (the analyser's clock was
// set back): on the time scale the line joins them in time order and never
// turns back; a gap in time order still breaks it.
TEST_F(ChartWindow, TheTimeScaleJoinsTheMeasuresInTimeOrder)
{
    // The times run 10:02, 10:00, 10:03, 10:01. Sorted by time the measures come as 8, 10, 7, 9,
    // which puts the O2 values in the order 4, 6, 3, 5.
    const MeasuresSheet sheet = SheetOf(kColumns,
                                        {{"7", "d", "3.00", "150"},
                                         {"8", "d", "4.00", "Overrange"},
                                         {"9", "d", "5.00", "120"},
                                         {"10", "d", "6.00", "90"}},
                                        {at(2), at(0), at(3), at(1)});
    frmGraphIoC *w = show(sheet, {2, 3}, true);
    ASSERT_NE(w, nullptr);
    auto minutes = [](const QLineSeries *line) {
        QList<QPair<int, double>> out;
        for (const QPointF &p : line->points())
            out << qMakePair(QDateTime::fromMSecsSinceEpoch(qint64(p.x())).time().minute(), p.y());
        return out;
    };
    const QList<QLineSeries *> o2 = SeriesSegments(*w->chart(), 0);
    ASSERT_EQ(o2.size(), 1);
    EXPECT_EQ(minutes(o2.first()), (QList<QPair<int, double>>{{0, 4}, {1, 6}, {2, 3}, {3, 5}}));
    // CO in time order: Overrange (10:00), 90 (10:01), 150 (10:02), 120 (10:03).
    const QList<QLineSeries *> co = SeriesSegments(*w->chart(), 1);
    // The over-range measure is the earliest in time, so its gap falls before the first point and
    // splits nothing. In sheet order the same values would give two segments.
    ASSERT_EQ(co.size(), 1);
    EXPECT_EQ(minutes(co.first()), (QList<QPair<int, double>>{{1, 90}, {2, 150}, {3, 120}}));
    // The sequence scale keeps the order of the measures.
    w = show(sheet, {2}, false);
    EXPECT_EQ(SeriesSegments(*w->chart(), 0).first()->points(),
              (QList<QPointF>{{1, 3}, {2, 4}, {3, 5}, {4, 6}}));
}

TEST_F(ChartWindow, ShowingAgainDrawsTheSameChartInTheSameWindow)
{
    // The counts are taken before the second call, since both pointers lead to the same window and
    // its chart is redrawn in place.
    frmGraphIoC *first = show(fourMeasures(), {2, 3}, false);
    const qsizetype series = first->chart()->series().size();
    const qsizetype axes = first->chart()->axes().size();
    frmGraphIoC *second = show(fourMeasures(), {2, 3}, false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->chart()->series().size(), series);
    EXPECT_EQ(second->chart()->axes().size(), axes);
    // Fewer marks: the series of the unmarked column go.
    show(fourMeasures(), {3}, false);
    EXPECT_EQ(first->chart()->axes(Qt::Vertical).size(), 1);
    // With O2 unmarked, CO moves up to series 0: the index follows the marks of the latest call.
    EXPECT_EQ(SeriesAxis(*first->chart(), 0)->titleText(), QStringLiteral("CO [ppm]"));
}

TEST_F(ChartWindow, TheLookComesFromTheDefaultFileOrFallsBack)
{
    defaultFileTitled(QStringLiteral("Boiler room"));
    frmGraphIoC *w = show(fourMeasures(), {2}, false);
    EXPECT_EQ(w->chart()->title(), QStringLiteral("Boiler room"));
    EXPECT_TRUE(w->statusText().isEmpty());

    // A damaged default file: reported, and the delivered file is used.
    folder.write("Resource/mine.cfg", "{ not json");
    show(fourMeasures(), {2}, false);
    // The standard file has no title, so an empty one also shows that "Boiler room" was not left
    // over from the previous drawing.
    EXPECT_EQ(w->chart()->title(), QString());
    EXPECT_TRUE(w->statusText().startsWith(QStringLiteral("The chart settings could not be loaded (")))
        << w->statusText().toStdString();
    EXPECT_TRUE(w->statusText().contains(QStringLiteral("the standard settings are used")));
    EXPECT_EQ(SeriesSegments(*w->chart(), 0).size(), 1); // drawn all the same

    // Neither file: the built-in look.
    QFile::remove(StandardChartFile());
    // The damaged default file is still there and the standard file is now gone, so both loads
    // fail before the built-in look is taken.
    show(fourMeasures(), {2}, false);
    EXPECT_TRUE(w->statusText().contains(QStringLiteral("the built-in settings are used")));
    EXPECT_EQ(SeriesSegments(*w->chart(), 0).size(), 1);
}

// A default chart settings file with a title of any length: the chart
// says why it cannot be loaded and draws with the standard look.
TEST_F(ChartWindow, AChartFileWithAHugeTitleFallsBackWithItsReason)
{
    defaultFileTitled(QString(2 * 1024 * 1024, QLatin1Char('x')));
    frmGraphIoC *w = show(fourMeasures(), {2}, false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->statusText().contains(QStringLiteral("mine.cfg"))) << w->statusText().toStdString();
    EXPECT_TRUE(w->statusText().contains(QStringLiteral("the standard settings are used")));
    // The title has 2097152 characters. The bound shows that none of this size reached the chart,
    // whatever title the standard look brings.
    EXPECT_LT(w->chart()->title().size(), 1000);
    EXPECT_EQ(SeriesSegments(*w->chart(), 0).size(), 1);
}

TEST_F(ChartWindow, NothingToDrawIsAMessageWithoutWindow)
{
    dialogs.expectMessage(platform::Answer::Ok,
                          "No parameters selected. Please select at least 1 parameters.");
    EXPECT_EQ(show(fourMeasures(), {1}, false), nullptr); // the date alone
    // The check for marked values comes before any window is made, so none is registered either.
    EXPECT_EQ(Windows::loaded(kChartWindow), nullptr);
}

TEST_F(ChartWindow, AReadingFailureIsShownWithTheSeriesReadBefore)
{
    // "high" is neither a number nor the over-range text. An over-range cell only leaves a gap,
    // but this one makes the reading of the whole column fail.
    const MeasuresSheet sheet = SheetOf(kColumns, {{"7", "d", "3.00", "150"}, {"8", "d", "4.00", "high"}},
                                        {at(0), at(1)});
    dialogs.expectMessage(platform::Answer::Ok, "In Procedure Private Function GetColArray");
    frmGraphIoC *w = show(sheet, {2, 3}, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.messages().last().icon, platform::Icon::Critical);
    // O2 is marked before CO and was already read when CO failed, so it is still drawn; CO has no
    // segment at all, not even for its good first value.
    EXPECT_EQ(SeriesSegments(*w->chart(), 0).size(), 1);
    EXPECT_TRUE(SeriesSegments(*w->chart(), 1).isEmpty());
    EXPECT_EQ(gErr.Number, 0); // shown and cleared
}

} // namespace
