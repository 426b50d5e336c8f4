/*
 * Checks how a sheet of measures, given as text cells with a date for each row, becomes the data
 * of a chart. BuildChartFeed takes the x values from the date column first, then reads the marked
 * columns in column order into series with gaps, axis ranges and notes, or stops with a numbered
 * failure. The helpers build small sheets and a parameter table whose results can be worked out by
 * hand. Cells are read with the global decimal separator, so tests that read them run in a fixture
 * that sets and restores it. Colours, axis ranges and date conversion are also tested alone.
 */
#include "reports/chartfeed.h"
#include "tests/reports/reports_fixture.h"

#include <cmath>

namespace {

// N., Meas., Date, then O2, CO and Tgas.
const QVector<ColumnSpec> kColumns{{"param:249", "N."},        {"param:250", "Meas."},
                                   {"param:254", "Date"},      {"param:1", "O2 [%]"},
                                   {"param:2", "CO [ppm]"},    {"param:60", "Tgas [°C]"}};
// Positions in kColumns counted from 0, which is how marked columns are passed. Column 2 is the
// date.
constexpr int kO2 = 3, kCO = 4, kTgas = 5;

// Local time on one fixed day, from 10:00 on. Consecutive minutes make the expected spans easy to
// work out: at(0) to at(4) is 4 minutes.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 12), QTime(10, minute));
}

QVector<QDateTime> fiveDates()
{
    return {at(0), at(1), at(2), at(3), at(4)};
}

// Five measures; the O2 of 3 and CO of 4 show analyser errors, Tgas's last
// cell is empty.
MeasuresSheet fiveMeasures()
{
    // The "d" in the date column merely stands for a filled cell; the date itself comes from the
    // list passed beside the rows. The text matters when a row has no date.
    return SheetOf(kColumns,
                   {{"1", "7", "d", "3.00", "150", "180.0"},
                    {"2", "8", "d", "4.00", "Overrange", "190.0"},
                    {"3", "9", "d", "Cell Error", "120", "185.5"},
                    {"4", "10", "d", "5.50", "No measure", "170.0"},
                    {"5", "11", "d", "6.00", "90", ""}},
                   fiveDates());
}

// The O2 range is up to the caller. CO has one automatic end and one fixed at 8000, which is
// enough to make its whole axis automatic. Tgas, parameter 60, is left out on purpose to show what
// a column without an entry gets.
ParamTable params(double o2Min, double o2Max)
{
    ParamDef o2;
    o2.Name = QStringLiteral("O2");
    o2.Number = 1;
    o2.RangeMin = o2Min;
    o2.RangeMax = o2Max;
    ParamDef co;
    co.Name = QStringLiteral("CO");
    co.Number = 2;
    co.RangeMin = kAutomaticRange;
    co.RangeMax = 8000;
    return {o2, co, ParamDef()};
}

// Gives the gap its full type, so expected lists can mix it with plain numbers.
std::optional<double> none()
{
    return std::nullopt;
}

class ChartFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The separator is global and other tests share it. It is saved here and put back in
        // TearDown, which also runs after a failed assertion, so a test may change it freely.
        oldSep_ = gDecimalSep;
        gDecimalSep = QStringLiteral(".");
    }
    void TearDown() override { gDecimalSep = oldSep_; }

private:
    QString oldSep_;
};

TEST(ChartColours, EightFixedColoursThenBlack)
{
    // Indices outside 0 to 7 fall back to black on both sides: 8 is the first one too high and -1
    // the first one too low.
    const struct {
        int index;
        QColor colour;
    } cases[] = {{0, QColor(0, 0, 255)},     {1, QColor(77, 77, 152)},   {2, QColor(152, 152, 152)},
                 {3, QColor(37, 109, 90)},   {4, QColor(0, 125, 0)},     {5, QColor(212, 43, 130)},
                 {6, QColor(144, 0, 0)},     {7, QColor(144, 106, 0)},   {8, QColor(0, 0, 0)},
                 {-1, QColor(0, 0, 0)}};
    for (const auto &c : cases)
        EXPECT_EQ(SeriesColor(c.index), c.colour) << c.index;
}

TEST(ChartAxes, SeriesRanges)
{
    const double A = kAutomaticRange;
    const struct {
        double lo, hi, rangeMin, rangeMax;
        AxisRange expected;
    } cases[] = {
        {50, 100, A, A, {45, 105}},      // a tenth of the smallest value at both ends
        {0, 80, A, A, {0, 80}},          // ... which is nothing at 0
        {50, 100, 0, A, {45, 105}},      // one automatic end is enough
        {50, 100, A, 25, {45, 105}},
        {3, 40, 0, 25, {0, 25}},         // a stored range, whatever the values
        {-10, 10, A, A, {-11, 11}},      // below zero: a tenth of the largest magnitude
        {-40, -20, A, A, {-44, -16}},
        {0, 0, A, A, {-1, 1}},           // no span: a sane one
        {12, 12, 25, 25, {22.5, 27.5}},  // a stored range without span
        {1, 2, 25, 0, {0, 25}},          // a stored range the wrong way round
    };
    for (const auto &c : cases) {
        const AxisRange r = SeriesAxisRange(c.lo, c.hi, c.rangeMin, c.rangeMax);
        EXPECT_DOUBLE_EQ(r.min, c.expected.min) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(r.max, c.expected.max) << c.lo << ".." << c.hi;
    }
}

TEST(ChartAxes, XRanges)
{
    EXPECT_EQ(XAxisRange(1, 5, false), (AxisRange{1, 5}));
    // A single sample has no span, and an axis of zero length could not be scaled, so one is added
    // on each side.
    EXPECT_EQ(XAxisRange(1, 1, false), (AxisRange{0, 2}));
    const AxisRange oneDate = XAxisRange(45000.5, 45000.5, true);
    // Dates are counted in days, and a day has 1440 minutes. The tolerance is needed because a
    // minute is a small fraction beside 45000.5 and is rounded when added to it.
    EXPECT_NEAR((oneDate.max - oneDate.min) * 1440, 2.0, 1e-6); // a minute each side
}

TEST_F(ChartFeedTest, SampleNumbersWithoutTheTimeScale)
{
    const ChartFeed feed = BuildChartFeed(fiveMeasures(), {kTgas}, false, params(0, 25));
    ASSERT_FALSE(feed.failed());
    // Without the time scale the rows are numbered from 1 and the dates give no positions.
    EXPECT_EQ(feed.x, (QVector<std::optional<double>>{1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(feed.xAxis, (AxisRange{1, 5}));
}

TEST_F(ChartFeedTest, DatesWithTheTimeScale)
{
    const ChartFeed feed = BuildChartFeed(fiveMeasures(), {kTgas}, true, params(0, 25));
    ASSERT_FALSE(feed.failed());
    // Day 0 of these dates is 30 December 1899 and the time is a fraction of a day, so 10:00 adds
    // 10/24.
    const double first = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 12)) + 10.0 / 24;
    ASSERT_EQ(feed.x.size(), 5);
    EXPECT_NEAR(*feed.x.at(0), first, 1e-9);
    EXPECT_NEAR(feed.xAxis.min, first, 1e-9);
    EXPECT_NEAR((feed.xAxis.max - feed.xAxis.min) * 1440, 4.0, 1e-6);
    // Converting back must give the exact minute, although minutes are not exact fractions of a
    // day.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(OleDateToMSecs(*feed.x.at(3))), at(3));
}

TEST_F(ChartFeedTest, ARowWithoutADateIsAGapNotTheYear1899)
{
    QVector<QDateTime> dates = fiveDates();
    // The list still has an entry for the second row, but an invalid one, which together with the
    // empty cell marks the row as undated.
    dates[1] = QDateTime();
    for (bool timeScale : {true, false}) {
        const ChartFeed feed = BuildChartFeed(SheetOf(kColumns,
                                                      {{"1", "7", "d", "3", "1", "1"},
                                                       {"2", "8", "", "4", "2", "2"},
                                                       {"3", "9", "d", "5", "3", "3"}},
                                                      dates),
                                              {kO2}, timeScale, params(0, 25));
        ASSERT_FALSE(feed.failed()) << timeScale;
        EXPECT_FALSE(feed.x.at(1).has_value());
        EXPECT_EQ(feed.xValues, 2);
        // An undated row read as date 0 would pull the axis down to 1899. The bounds catch that in
        // both modes: dates of 2024 lie above 40000, and sample numbers begin at 1.
        EXPECT_GT(feed.xAxis.min, timeScale ? 40000.0 : 0.5);
        // The second row has an O2 value of 4, but without an x position it is not counted as a
        // drawn point.
        EXPECT_EQ(feed.series.at(0).points, 2);
    }
    // Sample numbers count the dated rows only.
    const ChartFeed numbers = BuildChartFeed(SheetOf(kColumns,
                                                     {{"1", "7", "d", "3", "1", "1"},
                                                      {"2", "8", "", "4", "2", "2"},
                                                      {"3", "9", "d", "5", "3", "3"}},
                                                     dates),
                                             {kO2}, false, params(0, 25));
    // The third row becomes sample 2, not 3: the undated row leaves a gap and uses up no number.
    EXPECT_EQ(numbers.x, (QVector<std::optional<double>>{1.0, none(), 2.0}));
}

TEST_F(ChartFeedTest, ErrorCellsAndEmptyCellsAreGapsAndReported)
{
    const ChartFeed feed = BuildChartFeed(fiveMeasures(), {kO2, kCO, kTgas}, false, params(0, 25));
    ASSERT_FALSE(feed.failed());
    ASSERT_EQ(feed.series.size(), 3);
    const ChartSeries &o2 = feed.series.at(0);
    const ChartSeries &co = feed.series.at(1);
    const ChartSeries &tgas = feed.series.at(2);
    EXPECT_EQ(o2.values, (QVector<std::optional<double>>{3.0, 4.0, none(), 5.5, 6.0}));
    EXPECT_EQ(co.values, (QVector<std::optional<double>>{150.0, none(), 120.0, none(), 90.0}));
    EXPECT_EQ(tgas.values, (QVector<std::optional<double>>{180.0, 190.0, 185.5, 170.0, none()}));
    // Here skipped counts cells with an analyser error, not empty ones. Tgas misses its last cell
    // and still has 0, while its note says 4 of 5, so the notes must be built from the points
    // drawn.
    EXPECT_EQ(o2.skipped, 1);
    EXPECT_EQ(co.skipped, 2);
    EXPECT_EQ(tgas.skipped, 0);
    EXPECT_EQ(co.points, 3);
    // Every series is drawn, and every one that misses measures says so.
    EXPECT_EQ(feed.notes, (QStringList{"O2 [%]: 4 of 5 measures drawn", "CO [ppm]: 3 of 5 measures drawn",
                                       "Tgas [°C]: 4 of 5 measures drawn"}));
}

TEST_F(ChartFeedTest, SeriesTakeIndexColourCaptionAndRange)
{
    // Marked in another order than the columns: drawn in column order.
    const ChartFeed feed = BuildChartFeed(fiveMeasures(), {kTgas, kO2, kCO}, false, params(0, 25));
    ASSERT_EQ(feed.series.size(), 3);
    const struct {
        int column;
        // A series' index is its place among the drawn ones, not its column, and it also picks the
        // colour. The automatic ranges follow from the readable values: CO runs from 90 to 150
        // with a margin of 9, Tgas from 170 to 190 with 17.
        const char *title;
        AxisRange axis;
    } expected[] = {
        {kO2, "O2 [%]", {0, 25}},                // its stored range
        {kCO, "CO [ppm]", {90 - 9, 150 + 9}},    // one end automatic
        {kTgas, "Tgas [°C]", {170 - 17, 190 + 17}}, // not in the table: automatic
    };
    for (int i = 0; i < 3; ++i) {
        const ChartSeries &s = feed.series.at(i);
        EXPECT_EQ(s.index, i);
        EXPECT_EQ(s.column, expected[i].column);
        EXPECT_EQ(s.title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(s.colour, SeriesColor(i));
        EXPECT_DOUBLE_EQ(s.axis.min, expected[i].axis.min) << i;
        EXPECT_DOUBLE_EQ(s.axis.max, expected[i].axis.max) << i;
    }
}

TEST_F(ChartFeedTest, TheDateColumnAndUnknownColumnsAreNoSeries)
{
    EXPECT_FALSE(HasGraphColumns(fiveMeasures(), {}));
    EXPECT_FALSE(HasGraphColumns(fiveMeasures(), {2}));
    EXPECT_FALSE(HasGraphColumns(fiveMeasures(), {42}));
    // One usable column among the marked ones is enough, and the others are dropped without a
    // failure.
    EXPECT_TRUE(HasGraphColumns(fiveMeasures(), {2, kCO}));
    const ChartFeed feed = BuildChartFeed(fiveMeasures(), {2, kCO, 42}, false, params(0, 25));
    ASSERT_EQ(feed.series.size(), 1);
    EXPECT_EQ(feed.series.at(0).column, kCO);
}

TEST_F(ChartFeedTest, ReadingFailures)
{
    const struct {
        const char *name;
        MeasuresSheet sheet;
        QList<int> marked;
        qint32 number;
        const char *description;
        const char *procedure;
        int seriesKept;
    } cases[] = {
        {"a word in a marked column",
         SheetOf(kColumns, {{"1", "7", "d", "3", "1", "1"}, {"2", "8", "d", "4", "lots", "2"}},
                 fiveDates()),
         {kO2, kCO, kTgas}, 357, "err_isNotNumeric", "Private Function GetColArray", 1},
        {"a word after an empty cell",
         SheetOf(kColumns, {{"1", "7", "d", "3", "", "1"}, {"2", "8", "d", "4", "lots", "2"}},
                 fiveDates()),
         {kCO}, 359, "err_BlankCellFound", "Private Function GetColArray", 0},
        {"a marked column without any value",
         SheetOf(kColumns, {{"1", "7", "d", "3", "", "1"}, {"2", "8", "d", "4", "Overrange", "2"}},
                 fiveDates()),
         {kO2, kCO}, 358, "err_TableEmpty", "Private Function GetColArray", 1},
        {"no measure at all", SheetOf(kColumns, {}), {kO2}, 358, "err_TableEmpty",
         "Private Function GetXArray", 0},
        {"a date column without dates",
         SheetOf(kColumns, {{"1", "7", "", "3", "1", "1"}}), {kO2}, 358, "err_TableEmpty",
         "Private Function GetXArray", 0},
        {"a word in the date column",
         SheetOf(kColumns, {{"1", "7", "d", "3", "1", "1"}, {"2", "8", "soon", "4", "2", "2"}},
                 {at(0)}),
         {kO2}, 357, "err_isNotNumeric", "Private Function GetXArray", 0},
        {"a word in the date column after an empty one",
         SheetOf(kColumns, {{"1", "7", "", "3", "1", "1"}, {"2", "8", "soon", "4", "2", "2"}}),
         {kO2}, 359, "err_BlankCellFound", "Private Function GetXArray", 0},
        {"no date column", SheetOf({{"param:1", "O2"}}, {{"3"}}), {0}, 358, "err_TableEmpty",
         "Private Function GetXArray", 0},
    };
    for (const auto &c : cases) {
        // The time scale is on for all cases, and those whose date column is sound must get past
        // it to fail in their series.
        const ChartFeed feed = BuildChartFeed(c.sheet, c.marked, true, params(0, 25));
        EXPECT_EQ(feed.failure.Number, c.number) << c.name;
        EXPECT_EQ(feed.failure.Description, QString::fromLatin1(c.description)) << c.name;
        EXPECT_EQ(feed.failure.Procedure, QString::fromLatin1(c.procedure)) << c.name;
        EXPECT_EQ(feed.series.size(), c.seriesKept) << c.name;
    }
}

TEST(ChartDates, TheClockGivesTheLocalTimeOfEveryDate)
{
    // One clock serves all the calls, so an answer may not be spoiled by what it was asked before.
    OleDateClock clock;
    const double day0 = QDate(1899, 12, 30).daysTo(QDate(2024, 1, 1));
    // Every 7 hours 13 minutes for a year, across any change of summer time.
    for (double ole = day0; ole < day0 + 366; ole += (7 * 60 + 13) / 1440.0)
        ASSERT_EQ(clock.msecs(ole), OleDateToMSecs(ole)) << ole;
    // Back to the first day after the loop has reached the end of the year: dates need not be
    // asked for in rising order.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(clock.msecs(day0 + 0.5)),
              QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
}

TEST_F(ChartFeedTest, NumbersInTheUsersNotation)
{
    // Overrides the point set in SetUp. "3,25" must now be read as 3.25 and not be taken for a
    // word, which would be failure 357.
    gDecimalSep = QStringLiteral(",");
    const ChartFeed feed = BuildChartFeed(
        SheetOf(kColumns, {{"1", "7", "d", "3,25", "1", "1"}}, fiveDates()), {kO2}, false,
        params(0, 25));
    ASSERT_FALSE(feed.failed());
    EXPECT_EQ(feed.series.at(0).values.at(0), std::optional<double>(3.25));
}

} // namespace
