// The sheet the measures window fills on demand (the columns and the first
// measures at once, every other measure when it is first asked for) against
// the sheet filled at once, on large analyses of every analyser family.
#include "core/database.h"
#include "core/measurestore.h"
#include "evaluation/calculator.h"
#include "evaluation/measurescsv.h"
#include "evaluation/measuressheet.h"
#include "evaluation/sheetaverages.h"
#include "tests/evaluation/large_analysis.h"
#include "tests/support/db_helpers.h"


#include <cmath>
#include <cstring>

namespace {

using SheetOnDemand = LargeAnalysisTest;

void expectSameColumns(const QVector<SheetColumn> &onDemand, const QVector<SheetColumn> &eager,
                       const char *grid)
{
    ASSERT_EQ(onDemand.size(), eager.size()) << grid;
    for (int c = 0; c < eager.size(); ++c) {
        const SheetColumn &a = onDemand.at(c), &b = eager.at(c);
        SCOPED_TRACE(testing::Message() << grid << " column " << c << " " << b.dataField.toStdString());
        EXPECT_EQ(a.caption, b.caption);
        EXPECT_EQ(a.never, b.never);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.referred, b.referred);
        EXPECT_EQ(a.emission, b.emission);
    }
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every row and cell, read through the sheet (which computes what is
// missing), in the order given.
void expectSameRows(const MeasuresSheet &onDemand, const MeasuresSheet &eager,
                    const QVector<int> &order)
{
    ASSERT_EQ(onDemand.measureArrayRows(), eager.measureArrayRows());
    for (int r : order) {
        const SheetRow &a = onDemand.measureRow(r);
        const SheetRow &b = eager.measureRows.at(r);
        SCOPED_TRACE(testing::Message() << "row " << r);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.spare, b.spare);
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.time, b.time);
        ASSERT_EQ(a.cells.size(), b.cells.size());
        for (int c = 0; c < b.cells.size(); ++c) {
            const SheetCell &x = a.cells.at(c), &y = b.cells.at(c);
            EXPECT_EQ(x.text, y.text) << "column " << c;
            EXPECT_TRUE(sameBits(x.value, y.value)) << "column " << c;
            EXPECT_EQ(x.code, y.code) << "column " << c;
            EXPECT_EQ(x.decimals, y.decimals) << "column " << c;
            EXPECT_EQ(x.numeric, y.numeric) << "column " << c;
        }
    }
}

TEST_F(SheetOnDemand, GivesEveryCellAndColumnOfTheSheetFilledAtOnce)
{
    qint64 groupId = 0;
    for (const LargeAnalysis &a : cases()) {
        SCOPED_TRACE(a.name);
        store(++groupId, a);
        const MeasuresSheet eager = eagerSheet(groupId, options());
        ASSERT_FALSE(eager.failed());
        const quint64 before = CellCalculator::cellsComputed();
        const MeasuresSheet onDemand = onDemandSheet(groupId, options(), 40);
        ASSERT_FALSE(onDemand.failed());
        EXPECT_FALSE(onDemand.stopped);
        EXPECT_EQ(onDemand.measureCount(), a.count);
        expectSameColumns(onDemand.measureColumns, eager.measureColumns, "measures");
        expectSameColumns(onDemand.groupXColumns, eager.groupXColumns, "analysis");
        expectSameColumns(onDemand.groupItaColumns, eager.groupItaColumns, "checks");

        // Backwards in strides (the way a scroll bar jumps), then the rest.
        QVector<int> order;
        for (int r = onDemand.measureArrayRows() - 1; r >= 0; r -= 7)
            order << r;
        for (int r = 0; r < onDemand.measureArrayRows(); ++r)
            order << r;
        expectSameRows(onDemand, eager, order);
        for (int c = 0; c < eager.groupXColumns.size(); ++c)
            EXPECT_EQ(onDemand.groupRows.first().cells.at(c).text,
                      eager.groupRows.first().cells.at(c).text);
        EXPECT_EQ(onDemand.flowFailures, eager.flowFailures);
        EXPECT_EQ(onDemand.firstFlowFailure, eager.firstFlowFailure);
        // Each cell once: as many as the fill at once computes.
        EXPECT_EQ(CellCalculator::cellsComputed() - before,
                  qint64(a.count) * eager.measureColumns.size() + eager.groupXColumns.size());
    }
}

TEST_F(SheetOnDemand, AveragesAndTheCsvTextReadTheMeasuresTheGridHasNotShown)
{
    store(1, cases().front());
    MeasuresSheet eager = eagerSheet(1, options());
    // Nothing but the first measures computed when each starts.
    MeasuresSheet averaged = onDemandSheet(1, options(), 10);
    const MeasuresSheet exported = onDemandSheet(1, options(), 10);

    ASSERT_TRUE(AverageAllMeasures(eager));
    ASSERT_TRUE(AverageAllMeasures(averaged));
    const int spare = eager.measureArrayRows() - 1;
    for (int c = 0; c < eager.measureColumns.size(); ++c)
        EXPECT_EQ(averaged.measureText(spare, c), eager.measureText(spare, c)) << c;
    ASSERT_TRUE(AverageMeasureRows(eager, {3, 120, 299, 64}));
    ASSERT_TRUE(AverageMeasureRows(averaged, {3, 120, 299, 64}));
    for (int c = 0; c < eager.measureColumns.size(); ++c)
        EXPECT_EQ(averaged.measureText(spare, c), eager.measureText(spare, c)) << c;

    MeasuresCsvView view = TranslatedCsvLabels(1);
    view.plant = QStringLiteral("P1");
    const MeasuresSheet plain = eagerSheet(1, options());
    EXPECT_EQ(MeasuresCsvText(exported, view), MeasuresCsvText(plain, view));
}

// The sheet reads its measures by their numbers when it needs them, each
// read over when it returns: while it is open, another program's writes are
// copied from the log into the file. What it read it keeps: a sheet built
// again from the same setup (in another unit, say) computes the measures as
// first read.
TEST_F(SheetOnDemand, KeepsWhatItReadAndHoldsNothingOfTheFileBetweenReads)
{
    store(1, cases().front());
    const MeasuresSheet eager = eagerSheet(1, options());
    SheetSetup setup = ReadSheetSetup(1, options(), true);
    setup.firstRows = 10;
    const MeasuresSheet first = BuildMeasuresSheet(setup);
    QVector<int> read;
    for (int r = 0; r < 10; ++r)
        read << r;
    expectSameRows(first, eager, read);

    EXPECT_TRUE(AnotherProgramCopiesTheLogBack(
        gDB.path(), {"UPDATE tabMeasures SET \"Gas 1\" = 1.5, \"param:254\" = NULL"}));

    const MeasuresSheet again = BuildMeasuresSheet(setup);
    expectSameRows(again, eager, read);
}

// A measure kept packed reads back as it was read: every value of every
// kind the file may hold in a measure's row, with its type.
TEST_F(SheetOnDemand, AKeptMeasureReadsBackAsItWasRead)
{
    store(1, cases().front());
    const qint64 number = gDB.value("SELECT MIN(\"param:250\") FROM tabMeasures").toLongLong();
    gDB.exec("UPDATE tabMeasures SET \"Gas 1\" = 0.1, \"Gas 2\" = 1e300, \"Gas 3\" = -0.0, "
             "\"Gas 4\" = 12.5, \"Gas 5\" = 'Ünï €', \"Gas 6\" = '', \"Gas 7\" = NULL, "
             "\"Gas 8\" = 1099511627776, \"Gas 9\" = -7, \"Gas 10\" = x'00ff' "
             "WHERE \"param:250\" = ?",
             {number});
    KeptMeasures kept(1);
    const DataRow read = kept.rows({number}).value(0);
    const DataRow again = kept.rows({number}).value(0);
    ASSERT_TRUE(read.exists());
    ASSERT_EQ(again.values().size(), read.values().size());
    for (int i = 0; i < read.values().size(); ++i) {
        SCOPED_TRACE(read.columns()->names().at(i).toStdString());
        const QVariant &a = read.values().at(i), &b = again.values().at(i);
        // A null is a null, whatever the column's type.
        ASSERT_EQ(a.isNull(), b.isNull());
        if (a.isNull())
            continue;
        EXPECT_EQ(a.typeId(), b.typeId());
        EXPECT_EQ(a, b);
        if (a.typeId() == QMetaType::Double) {
            EXPECT_EQ(std::signbit(a.toDouble()), std::signbit(b.toDouble()));
        }
    }
}

// A measure once read stays as it was read, also when a later read of
// measures around it reads it again from the file.
TEST_F(SheetOnDemand, AKeptMeasureStaysAsFirstReadAmongOthersReadLater)
{
    store(1, cases().front());
    QVector<qint64> numbers;
    for (const QVariantMap &row : dbRows("SELECT \"param:250\" FROM tabMeasures "
                                         "ORDER BY \"param:250\" LIMIT 5"))
        numbers << row.value("param:250").toLongLong();
    ASSERT_EQ(numbers.size(), 5);
    KeptMeasures kept(1);
    const QVector<DataRow> first = kept.rows({numbers.at(1), numbers.at(3)});
    gDB.exec("UPDATE tabMeasures SET \"Gas 1\" = 12.5");
    const QVector<DataRow> all = kept.rows(numbers);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.at(1).value("Gas 1"), first.at(0).value("Gas 1"));
    EXPECT_EQ(all.at(3).value("Gas 1"), first.at(1).value("Gas 1"));
    EXPECT_EQ(all.at(2).value("Gas 1").toDouble(), 12.5) << "read now";
}

// The sheet keeps its cells compactly and makes their texts when they are
// read: every cell reads back as the calculator gave it (a value or a
// code's text, a whole number, a date, a word, a text stored where a date
// belongs), also in the user's decimal notation.
TEST_F(SheetOnDemand, EveryCellReadsBackAsTheCalculatorGaveIt)
{
    qint64 groupId = 0;
    for (const char *separator : {".", ","}) {
        gDecimalSep = QString::fromLatin1(separator);
        for (const LargeAnalysis &a : cases()) {
            SCOPED_TRACE(std::string(a.name) + " " + separator);
            store(++groupId, a);
            const SheetSetup setup = ReadSheetSetup(groupId, options());
            const MeasuresSheet sheet = BuildMeasuresSheet(setup);
            CalcSetup calc;
            calc.table = setup.measureParams;
            calc.analysis = setup.rows.group;
            calc.fuels = setup.rows.fuels;
            calc.units = setup.units;
            calc.analyserType = setup.analyserType;
            calc.stack = ChimneyData::fromBoilerRow(setup.rows.boiler);
            const CellCalculator calculator(calc);
            ASSERT_EQ(sheet.measureCount(), setup.rows.measures.size());
            for (int r = 0; r < sheet.measureCount(); ++r) {
                CellCalculator::Row row = calculator.row(setup.rows.measures.at(r), r + 1);
                const SheetCells &cells = sheet.measureRows.at(r).cells;
                ASSERT_EQ(cells.size(), calculator.columnCount());
                for (int c = 0; c < cells.size(); ++c) {
                    const CellResult x = calculator.cell(row, c);
                    const SheetCell y = cells.at(c);
                    SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
                    EXPECT_EQ(y.text, x.text);
                    EXPECT_EQ(cells.text(c), x.text);
                    EXPECT_TRUE(sameBits(y.value, x.value));
                    EXPECT_EQ(y.code, x.code);
                    EXPECT_EQ(y.decimals, x.decimals);
                    EXPECT_EQ(y.numeric, x.numeric);
                }
            }
        }
    }
}

} // namespace
