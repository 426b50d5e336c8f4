/*
 * Fills the database that gDB opens with one boiler, one group, one fuel and two measures, reads
 * them back with SelectRows and builds a CellCalculator on them. Its cell texts are compared
 * column by column with those of a calculator built on the fixture's own setup and row, so the
 * inserted values have to agree with the fixture wherever they reach a cell. The global gDB is
 * open only between SetUp and TearDown.
 */
#include "core/database.h"
#include "evaluation/calculator.h"
#include "tests/evaluation/calculator_fixture.h"
#include "tests/support/test_folder.h"

// The calculator on rows read from Gas.mdb: the same texts as on rows made in
// memory, whatever form (INTEGER, REAL) the database gives the fields.

namespace {

class FromDatabase : public CalcTest {
protected:
    void SetUp() override
    {
        CalcTest::SetUp();
        gDB.open(folder_.copyFromApp("Gas.mdb"));
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)", {"P1", "Plant"});
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\", "
                 "\"Tipo_Camino\", \"Diametro_Camino\", \"Co2_to_use\", \"bws\", \"K_Vel\") "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {"P1", "B1", 0, 12, 1, 0.5, 1, 10.0, 0.84});
        gDB.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\", "
                 "\"Perc NO2 into NOx\", \"Auxdec 1\", \"Auxeng 1\", \"Cell code 1\", "
                 "\"Cell code 2\", \"Cell code 3\", \"Cell code 4\", \"Cell code 5\", "
                 "\"Cell code 6\", \"Cell code 7\", \"Cell code 8\", \"Cell code 9\", "
                 "\"Cell code 10\") VALUES (1, 'P1', 'B1', 5, 1, 'mbar', 1, 2, 5, 3, 9, 24, 22, "
                 "255, 255, 255)");
        const FuelSpec g = naturalGas();
        // No column list here, so the twelve values must follow the table's own column order. The
        // key 0 is the Fuel number given to boiler B1 above.
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {g.type, g.park1, g.park2, g.parkl, g.co2max, g.parfgj, g.parkgross, g.parknet,
                  g.parh, g.parmh2o, g.qgross, g.qnet});
        // The first measure of the fixture, then one with a negative draught.
        for (int n : {7, 8})
            gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"param:254\", "
                     "\"Gas 1\", \"Gas 2\", \"Gas 3\", \"Gas 4\", \"Gas 5\", \"Gas 6\", \"Gas 7\", "
                     "\"param:60\", \"param:61\", \"param:80\", \"param:224\", \"param:225\", "
                     "\"param:245\", \"param:222\", \"param:247\", \"param:248\") "
                     "VALUES (1, ?, '2024-03-12T10:15:07', 3, 150, 100, ?, 5000, ?, ?, 1800, 200, "
                     "?, 10000, 453, 120, 1, 31, 12.345)",
                     {n, 0.04f, 0.0123f, 9.84f, n == 7 ? 0.5 : -0.2});
    }
    void TearDown() override
    {
        gDB.close();
        CalcTest::TearDown();
    }

private:
    // Destroyed with the fixture, after TearDown has closed gDB.
    TestFolder folder_;
};

TEST_F(FromDatabase, RowsOfGasMdbGiveTheTextsOfTheRowsInMemory)
{
    const QVector<DataRow> boilers = SelectRows(
        "SELECT * FROM tabGenerators WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?", {"P1", "B1"});
    const QVector<DataRow> groups = SelectRows("SELECT * FROM tabGroups WHERE \"Group ID\" = ?", {1});
    // The sort puts the row with 7 first and the one with 8, the negative draught, second; the
    // indexes below rely on it.
    const QVector<DataRow> measures = SelectRows(
        "SELECT * FROM tabMeasures WHERE \"Group ID\" = ? ORDER BY \"param:250\"", {1});
    // ASSERT rather than EXPECT: first() and measures[1] must not run on missing rows.
    ASSERT_EQ(boilers.size(), 1);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(measures.size(), 2);

    // Starts from the fixture's setup, so whatever is not replaced below is the same in both
    // calculators.
    CalcSetup s = setup();
    s.analysis = groups.first();
    s.fuels = SelectRows("SELECT * FROM tabFuels");
    s.units.fuel = qint16(boilers.first().value("Fuel").toInt());
    s.analyserType = quint8(boilers.first().value("InstrumentID").toInt());
    s.stack = ChimneyData::fromBoilerRow(boilers.first());
    const CellCalculator fromDb(s);
    const CellCalculator inMemory(setup());

    CellCalculator::Row dbRow = fromDb.row(measures[0], 1);
    CellCalculator::Row memRow = inMemory.row(measureRow(), 1);
    for (int c = 0; c < fromDb.columnCount(); ++c)
        EXPECT_EQ(fromDb.cell(dbRow, c).text, inMemory.cell(memRow, c).text)
            << "column " << c << " code " << int(fromDb.codeOf(c));

    CellCalculator::Row second = fromDb.row(measures[1], 2);
    // This row differs from the first only in param:250 and in param:80, here -0.2, which leaves
    // code 140 without a result.
    EXPECT_EQ(fromDb.cell(second, fromDb.ColumnOf(140, 0)).text, "Calc. Error");
    // The 2 passed to row(), not the 8 stored in param:250.
    EXPECT_EQ(fromDb.cell(second, fromDb.ColumnOf(249, 0)).text, "2");
    // The draught leaves the efficiency alone: 1800 and 200 as tenths give dT = 160, and (0.66 /
    // 17.95 + 0.009) x 160 = 7.32, so 92.7.
    EXPECT_EQ(fromDb.cell(second, fromDb.ColumnOf(131, 0)).text, "92.7");
}

} // namespace
