// Printing and the chart over the sheet the measures window fills on demand:
// they read every measure, those the grid has not shown computed as they
// are read, and give what they give over the sheet filled at once.
#include "core/params.h"
#include "reports/chartfeed.h"
#include "reports/gridprint.h"
#include "tests/evaluation/large_analysis.h"

namespace {

using OutputsOnDemand = LargeAnalysisTest;

// The columns the grid shows, as the measures window hands them to a printout.
QVector<int> shownColumns(const MeasuresSheet &sheet)
{
    QVector<int> shown;
    for (const SheetColumn &c : sheet.measureColumns)
        if (c.visible)
            shown << c.index;
    return shown;
}

TEST_F(OutputsOnDemand, PrintAndChartReadTheSameMeasuresAsOverTheSheetFilledAtOnce)
{
    qint64 groupId = 0;
    for (const LargeAnalysis &a : cases()) {
        SCOPED_TRACE(a.name);
        store(++groupId, a);
        const MeasuresSheet eager = eagerSheet(groupId, options());
        const MeasuresSheet printed = onDemandSheet(groupId, options(), 5);
        const MeasuresSheet charted = onDemandSheet(groupId, options(), 5);
        const QVector<int> shown = shownColumns(eager);

        const GridPrintContent p = MeasuresGridContent(printed, shown, QStringLiteral("Header"));
        const GridPrintContent q = MeasuresGridContent(eager, shown, QStringLiteral("Header"));
        EXPECT_EQ(p.header, q.header);
        EXPECT_EQ(p.captions, q.captions);
        ASSERT_EQ(p.rows.size(), q.rows.size());
        for (int r = 0; r < q.rows.size(); ++r)
            EXPECT_EQ(p.rows.at(r), q.rows.at(r)) << "row " << r;

        // O2, CO, the flue gas temperature and an emission, by time and by
        // measure.
        const QList<int> marked{3, 4, 24, 49};
        for (bool timeScale : {true, false}) {
            const ChartFeed f = BuildChartFeed(charted, marked, timeScale, gMeasParams);
            const ChartFeed g = BuildChartFeed(eager, marked, timeScale, gMeasParams);
            EXPECT_EQ(f.failure.Number, g.failure.Number);
            EXPECT_EQ(f.x, g.x);
            EXPECT_EQ(f.order, g.order);
            EXPECT_EQ(f.notes, g.notes);
            ASSERT_EQ(f.series.size(), g.series.size());
            for (int s = 0; s < g.series.size(); ++s) {
                EXPECT_EQ(f.series.at(s).title, g.series.at(s).title);
                EXPECT_EQ(f.series.at(s).values, g.series.at(s).values);
                EXPECT_EQ(f.series.at(s).points, g.series.at(s).points);
            }
        }
    }
}

// A print-out reads every measure into a copy of its own: what it reads
// goes with it, and the window's sheet keeps only what the window read.
// Seen through the window's next fill (in other units, say), which takes
// the measures it read as it read them and reads the others anew.
TEST_F(OutputsOnDemand, APrintOutKeepsNothingOfWhatItReadWithTheWindowsSheet)
{
    store(1, cases().front());
    const MeasuresSheet eager = eagerSheet(1, options());
    SheetSetup setup = ReadSheetSetup(1, options(), true);
    setup.firstRows = 5;
    const MeasuresSheet shown = BuildMeasuresSheet(setup);
    const QVector<int> columns = shownColumns(eager);
    {
        const GridPrintContent printed = MeasuresGridContent(shown, columns, QStringLiteral("Header"));
        const GridPrintContent q = MeasuresGridContent(eager, columns, QStringLiteral("Header"));
        ASSERT_EQ(printed.rows.size(), q.rows.size());
        for (int r = 0; r < q.rows.size(); ++r)
            ASSERT_EQ(printed.rows.at(r), q.rows.at(r)) << "row " << r;
    }

    gDB.exec("UPDATE tabMeasures SET \"Gas 1\" = 12.5, \"Gas 2\" = 432");
    const MeasuresSheet changed = eagerSheet(1, options());
    const MeasuresSheet again = BuildMeasuresSheet(setup);
    // Beyond the first screen, and neither the first nor the last measure,
    // which the window reads to lay its columns out.
    const int middle = again.measureCount() / 2;
    ASSERT_GT(middle, 5);
    auto rowTexts = [&](const MeasuresSheet &sheet, int row) {
        QStringList texts;
        for (int c : columns)
            texts << sheet.measureText(row, c);
        return texts;
    };
    ASSERT_NE(rowTexts(changed, middle), rowTexts(eager, middle));
    EXPECT_EQ(rowTexts(again, 0), rowTexts(eager, 0)) << "read by the window";
    EXPECT_EQ(rowTexts(again, middle), rowTexts(changed, middle)) << "read only by the print-out";
}

} // namespace
