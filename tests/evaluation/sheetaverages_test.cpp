#include "evaluation/sheetaverages.h"
#include "evaluation/valuetext.h"
#include "tests/evaluation/sheet_fixture.h"

#include <functional>

namespace {

using Averages = SheetTest;

// The measures array of the fixture: N., Meas., Date, O2, CO, CO REF.,
// NO2, Tgas, Draugth, Aux 1, Aux 2, CO2, E CO, Reserved.
QStringList spareTexts(const MeasuresSheet &sheet)
{
    QStringList out;
    for (const SheetCell &c : sheet.measureRows.last().cells)
        out << c.text;
    return out;
}

TEST_F(Averages, OfAllMeasuresColumnByColumn)
{
    MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    ASSERT_TRUE(AverageAllMeasures(sheet));
    // O2 (3 + 4 + 5.5) / 3 = 4.17; every other value column has an error
    // text or an empty cell in one of its rows.
    const QStringList all{"Average", "Average", "--------", "4.17",     "--------",
                          "--------", "--------", "--------", "--------", "--------",
                          "--------", "9.37",     "--------", "--------"};
    EXPECT_EQ(spareTexts(sheet), all);
    // The averages row is never part of the rows averaged.
    ASSERT_TRUE(AverageAllMeasures(sheet));
    EXPECT_EQ(spareTexts(sheet), all);
    const SheetCell &o2 = sheet.measureRows.last().cells.at(3);
    EXPECT_TRUE(o2.numeric);
    EXPECT_EQ(o2.decimals, 2);
    EXPECT_NEAR(o2.value, 4.1667, 1e-4);
}

TEST_F(Averages, OfSelectedRowsInTheirOrder)
{
    MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    ASSERT_TRUE(AverageMeasureRows(sheet, {1, 0}));
    const QStringList texts = spareTexts(sheet);
    EXPECT_EQ(texts.at(3), "3.50");      // O2 (4 + 3) / 2
    EXPECT_EQ(texts.at(4), "--------");  // CO: "Overrange"
    EXPECT_EQ(texts.at(7), "185.00");    // Tgas (190 + 180) / 2
    EXPECT_EQ(texts.at(8), "0.50");

    // A selection that holds the averages row counts its texts as well:
    // (3.50 + 3.00) / 2 = 3.25, (185 + 180) / 2 = 182.5.
    ASSERT_TRUE(AverageMeasureRows(sheet, {3, 0}));
    EXPECT_EQ(spareTexts(sheet).at(3), "3.25");
    EXPECT_EQ(spareTexts(sheet).at(7), "182.50");
    EXPECT_EQ(spareTexts(sheet).at(0), "Average");
    // An empty averages row in the selection has no number.
    sheet.measureRows.last().cells.set(3, SheetCell());
    ASSERT_TRUE(AverageMeasureRows(sheet, {0, 3}));
    EXPECT_EQ(spareTexts(sheet).at(3), "--------");
}

// The mean is a 32-bit float, rounded once for its text: 10942.305 is the
// float 10942.3046875, whose text 10942.30 it shows.
TEST_F(Averages, TheMeanIsRoundedOnce)
{
    MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    sheet.measureRows[0].cells.set(7, SheetCell{QStringLiteral("10942.30")});
    sheet.measureRows[1].cells.set(7, SheetCell{QStringLiteral("10942.31")});
    ASSERT_TRUE(AverageMeasureRows(sheet, {0, 1}));
    EXPECT_EQ(spareTexts(sheet).at(7), "10942.30");
}

TEST_F(Averages, OverNoRowsDoNothing)
{
    SheetSetup setup = secondFamily();
    setup.rows.measures.clear();
    MeasuresSheet empty = BuildMeasuresSheet(setup);
    EXPECT_FALSE(AverageAllMeasures(empty));
    EXPECT_FALSE(AverageMeasureRows(empty, {0}));
    EXPECT_EQ(empty.measureArrayRows(), 0);

    MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    EXPECT_FALSE(AverageMeasureRows(sheet, {}));
    EXPECT_FALSE(AverageMeasureRows(sheet, {0, 4}));
    for (const QString &t : spareTexts(sheet))
        EXPECT_TRUE(t.isEmpty());

    // Every measure deleted: the averages row alone is left.
    for (qint64 number : {7, 8, 9})
        ASSERT_TRUE(sheet.removeMeasure(number));
    EXPECT_FALSE(AverageAllMeasures(sheet));
    for (const QString &t : spareTexts(sheet))
        EXPECT_TRUE(t.isEmpty());
}

TEST_F(Averages, InTheUsersDecimalNotation)
{
    gDecimalSep = QStringLiteral(",");
    MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    EXPECT_EQ(sheet.measureText(0, 3), "3,00");
    ASSERT_TRUE(AverageAllMeasures(sheet));
    EXPECT_EQ(sheet.measureText(3, 3), "4,17");
    EXPECT_EQ(sheet.measureText(3, 11), "9,37");
}

TEST_F(Averages, WhichTextsAreNumbers)
{
    struct Case {
        const char *sep;
        const char *text;
        bool number;
        double value;
    };
    for (const Case &c : std::vector<Case>{
             {".", "3.00", true, 3.0},          {".", "-2.5", true, -2.5},
             {".", " 12 ", true, 12.0},         {".", ".5", true, 0.5},
             {".", "1.5E+20", true, 1.5e20},    {".", "+7", true, 7.0},
             {",", "4,17", true, 4.17},         {",", "4.17", false, 0},
             {".", "", false, 0},               {".", "--------", false, 0},
             {".", "Overrange", false, 0},      {".", "Yes", false, 0},
             {".", "1.2.3", false, 0},          {".", "3/12/2024 10:15:07", false, 0},
             {".", "1E", false, 0},             {".", "-", false, 0}}) {
        gDecimalSep = QString::fromLatin1(c.sep);
        double value = -1;
        EXPECT_EQ(ShownNumber(QString::fromUtf8(c.text), value), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace

namespace {

// A sheet of one value column with the given texts and the spare row.
MeasuresSheet columnOf(const QStringList &texts)
{
    MeasuresSheet sheet;
    SheetColumn c;
    c.code = 80;
    c.dataField = QStringLiteral("param:80");
    sheet.measureColumns << c;
    for (const QString &t : texts) {
        SheetRow row;
        row.cells = {SheetCell{t}};
        sheet.measureRows << row;
    }
    SheetRow spare;
    spare.spare = true;
    spare.cells = {SheetCell()};
    sheet.measureRows << spare;
    return sheet;
}

// The numbers the texts show are summed and divided by their count; only
// the mean is made a 32-bit float and shown, at any number of rows.
TEST_F(Averages, OnlyTheMeanIsMadeAThirtyTwoBitFloat)
{
    struct Case {
        QStringList texts;
        const char *mean;
    };
    const Case cases[] = {
        // The means -0.305 and -0.205 are -0.305000007 and -0.204999998 as
        // floats: "-0.31" and "-0.21" (a sum kept in floats gives "-0.30"
        // and "-0.20").
        {{"-0.59", "-0.02"}, "-0.31"},
        {{"-0.59", "-0.22", "-0.01", "0.00"}, "-0.21"},
        {{"3.00", "4.00", "5.50"}, "4.17"},
        {{"0.10", "0.20"}, "0.15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.join(' ').toStdString());
        MeasuresSheet sheet = columnOf(c.texts);
        ASSERT_TRUE(AverageAllMeasures(sheet));
        EXPECT_EQ(sheet.measureRows.last().cells.at(0).text, c.mean);
    }

    // Long analyses: the texts of row i show hundredths(i) / 100; the mean
    // to compare with is worked out in whole hundredths and made a float
    // once.
    struct Long {
        const char *what;
        int rows;
        std::function<qint64(int)> hundredths;
    };
    const Long analyses[] = {
        {"CO near 5,000 ppm", 10000, [](int i) { return 100 * (4990 + (i * 37) % 21); }},
        {"a flue gas at 150.3 for 8 hours", 28800, [](int) { return 15030; }},
        {"O2 from 0 to 20.9 %", 100000, [](int i) { return 10 * (i % 210); }},
        {"a temperature near 150", 100000, [](int i) { return 15030 + 10 * ((i * 7) % 11) - 50; }},
    };
    for (const Long &a : analyses) {
        SCOPED_TRACE(a.what);
        QStringList texts;
        qint64 sum = 0;
        for (int i = 0; i < a.rows; ++i) {
            const qint64 h = a.hundredths(i);
            sum += h;
            texts << QStringLiteral("%1.%2").arg(h / 100).arg(h % 100, 2, 10, QLatin1Char('0'));
        }
        const float mean = float(double(sum) / (100.0 * a.rows));
        MeasuresSheet sheet = columnOf(texts);
        ASSERT_TRUE(AverageAllMeasures(sheet));
        const SheetCell &average = sheet.measureRows.last().cells.at(0);
        EXPECT_EQ(average.value, mean);
        EXPECT_EQ(average.text, FormatMeasValue(mean, valuecode::Valid, 2));
    }
}

} // namespace
