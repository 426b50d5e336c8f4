/*
 * Checks that a sheet built from database rows equals one built from rows in memory. The fixture
 * opens a copy of the database and stores one plant, boiler, fuel and analysis with three
 * measures. The test then reads them back through SelectRows, puts them into the setup that
 * secondFamily() gives, and builds both sheets. What the test does not replace in that setup is
 * common to both, so a difference comes from the rows read or from what is derived from them.
 */
#include "core/database.h"
#include "evaluation/measuressheet.h"
#include "tests/evaluation/sheet_fixture.h"
#include "tests/support/test_folder.h"

// The measures sheet of an analysis read from Gas.mdb: the same texts, keys
// and dates as the fixture's rows in memory, whatever form (INTEGER, REAL,
// TEXT) the database gives the fields.

namespace {

class SheetFromDatabase : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        // Opened on a copy, so the inserts below leave the application's own file as it was.
        gDB.open(folder_.copyFromApp("Gas.mdb"));
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)", {"P1", "Plant"});
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\", "
                 "\"Tipo_Camino\", \"Diametro_Camino\", \"Co2_to_use\", \"bws\", \"K_Vel\") "
                 "VALUES ('P1', 'B1', 0, 12, 1, 0.5, 1, 10, 0.84)");
        gDB.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\", "
                 "\"Cell code 1\", \"Cell code 2\", \"Cell code 3\", \"Perc NO2 into NOx\", "
                 "\"Aux1_Tipo_ingresso\", \"Aux2_Tipo_ingresso\", \"Aux1_Inizio_scala\", "
                 "\"Aux2_Inizio_scala\", \"Aux1_Fondo_scala\", \"Aux2_Fondo_scala\", \"Aux1_um\", "
                 "\"Aux2_um\", \"Zero_aux_1\", \"Zero_aux_2\", \"Gain_aux_1\", \"Gain_aux_2\", "
                 "\"Auxdec 1\", \"Auxeng 1\", \"param:200\", \"param:203\", \"param:213\", "
                 "\"param:217\", \"param:218\", \"param:221\") "
                 "VALUES (12, 'P1', 'B1', 1, 2, 255, 5, 2, 25, 0, 0, 100, 100, 0, 20, 0, 0, 1, 1, "
                 "1, 'mbar', 12.5, 1, 4, 0, 1, 12.5)");
        const FuelSpec g = naturalGas();
        // No column list: the fourteen values must follow the table's column order. The leading 0
        // is the number that the boiler's "Fuel" field holds.
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {g.type, g.park1, g.park2, g.parkl, g.co2max, g.parfgj, g.parkgross, g.parknet,
                  g.parh, g.parmh2o, g.qgross, g.qnet});
        // Stored out of order: the sheet follows the measure numbers.
        for (const DataRow &m : {threeMeasures().at(2), threeMeasures().at(0), threeMeasures().at(1)})
            gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"param:254\", "
                     "\"Gas 1\", \"Gas 2\", \"param:60\", \"param:80\", \"param:224\", "
                     "\"param:253\") VALUES (12, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {m.value("param:250"), m.value("param:254"), m.value("Gas 1"),
                      m.value("Gas 2"), m.value("param:60"), m.value("param:80"),
                      m.value("param:224"), m.value("param:253")});
    }
    void TearDown() override
    {
        // Closed before folder_ is destroyed with the fixture, so the file is no longer open when
        // its folder goes.
        gDB.close();
        SheetTest::TearDown();
    }

private:
    TestFolder folder_;
};

TEST_F(SheetFromDatabase, GivesTheSheetOfTheRowsInMemory)
{
    SheetSetup setup = secondFamily();
    setup.rows.group = SelectRows("SELECT * FROM tabGroups WHERE \"Group ID\" = ?", {12}).value(0);
    // The rows were inserted third, first, second; ORDER BY puts them back in the order of the
    // rows in memory, which the comparison by index needs.
    setup.rows.measures = SelectRows(
        "SELECT * FROM tabMeasures WHERE \"Group ID\" = ? ORDER BY \"param:250\"", {12});
    setup.rows.boiler = SelectRows("SELECT * FROM tabGenerators").value(0);
    setup.rows.fuels = SelectRows("SELECT * FROM tabFuels");
    // Both are derived from the boiler row just read, so they must come after it is replaced;
    // otherwise they would not test the stored field forms.
    setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
    setup.units.fuel = BoilerFuelNumber(setup.rows.boiler);
    const MeasuresSheet fromDb = BuildMeasuresSheet(setup);
    const MeasuresSheet inMemory = BuildMeasuresSheet(secondFamily());

    // Stops here on a difference, since the loop uses the same index in both sheets. The count
    // includes the spare row after the measures.
    ASSERT_EQ(fromDb.measureArrayRows(), inMemory.measureArrayRows());
    for (int r = 0; r < fromDb.measureArrayRows(); ++r) {
        EXPECT_EQ(fromDb.measureRows.at(r).key, inMemory.measureRows.at(r).key);
        EXPECT_EQ(fromDb.measureRows.at(r).date, inMemory.measureRows.at(r).date);
        EXPECT_EQ(fromDb.measureRows.at(r).time, inMemory.measureRows.at(r).time);
    }
    for (int c = 0; c < inMemory.measureColumns.size(); ++c) {
        EXPECT_EQ(fromDb.measureColumns.at(c).caption, inMemory.measureColumns.at(c).caption);
        EXPECT_EQ(columnTexts(fromDb.measureRows, c), columnTexts(inMemory.measureRows, c)) << c;
    }
    // The key is the "Group ID" stored in SetUp.
    EXPECT_EQ(fromDb.groupRows.first().key, 12);
    for (int c = 0; c < inMemory.groupXColumns.size(); ++c)
        EXPECT_EQ(columnTexts(fromDb.groupRows, c), columnTexts(inMemory.groupRows, c)) << c;
}

} // namespace
