// The live values: the same texts as the measures window shows for the row
// once stored (the analysis read back from Gas.mdb through the measures
// store and the measures sheet), and what the live window does its own way.
#include "core/measurestore.h"
#include "evaluation/measuressheet.h"
#include "live/liverow.h"
#include "live/livevalues.h"
#include "tests/evaluation/sheet_fixture.h"
#include "tests/live/livestore_fixture.h"

#include <QFile>

#include <cmath>
#include <limits>

using namespace live;

namespace {

// Tests that take one reading down two paths: once as the row SaveMeasure hands back, computed by
// LiveValues, and once as the row read back from the database and laid out by BuildMeasuresSheet.
// The LiveStoreTest fixture supplies the database, the boiler, the fuels and the clock that both
// paths need.
class LiveValuesStored : public LiveStoreTest {};

TEST_F(LiveValuesStored, EveryLiveValueIsTheMeasuresWindowsValueOfTheStoredRow)
{
    struct Case {
        const char *name;
        // Number of a fuel the fixture inserted. Fuels 0 to 3 have one formula type each, so this
        // also picks the formula under test.
        qint16 fuel;
        qint16 unitCO, unitOth, unitTemp, unitPress, unitEmessi;
        quint8 decimals;
        bool coOverrange;
        float pressure; // hPa; 0: no barometer (the standard atmosphere)
    };
    // The cases vary fuel, units, decimals and pressure together instead of crossing them. Each of
    // the four formula types appears at least once, and the last two cases repeat fuels 0 and 1
    // with an unusable pressure.
    const Case cases[] = {
        {"ppm, degC, hPa, Siegert on CO2", 0, 0, 0, 0, 0, 0, 1, false, 1013.2f},
        {"mg/m3, degF, mbar, Siegert on O2", 1, 1, 1, 1, 1, 1, 1, false, 1013.2f},
        {"mg/kWh, K, mmH2O, condensing", 2, 2, 2, 2, 2, 2, 0, false, 1013.2f},
        {"g/GJ, psi, gross and net, CO overrange", 3, 3, 3, 0, 8, 5, 3, true, 1013.2f},
        {"no barometer", 0, 0, 0, 0, 0, 0, 3, false, 0.0f},
        {"a barometer out of its range", 1, 1, 1, 1, 1, 1, 3, false, 1600.0f},
    };
    const ParamTable table = fileTable(QStringLiteral("MeasHollin.ini"));
    const ParamTable groupTable = fileTable(QStringLiteral("GroupHollin.ini"));
    const ParamTable list = liveList(table);
    // fileTable() reports a file it cannot open without stopping the test, and the comparison
    // below would pass on an empty list. This check stops the test before that can happen.
    ASSERT_GT(list.size(), 50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still throughout this test, so the groups of the previous case are
        // removed before the next one is stored.
        gDB.exec("DELETE FROM tabGroups");
        // The fuel has to be in the boiler's row before anything is stored, because the measures
        // sheet below takes its fuel number from the boiler that is loaded back and not from the
        // case.
        gDB.exec("UPDATE tabGenerators SET \"Fuel\" = ?", {c.fuel});
        UnitOptions units;
        units.fuel = c.fuel;
        units.unitCO = c.unitCO;
        units.unitOth = c.unitOth;
        units.unitTemp = c.unitTemp;
        units.unitPress = c.unitPress;
        units.unitEmessi = c.unitEmessi;
        units.decimals = c.decimals;
        // The two oxygen references differ, so a value computed with the wrong one would show up
        // as a different text.
        units.refO2[0] = 3.0f;
        units.refO2[1] = 6.0f;

        LiveStorage storage;
        storage.begin();
        LiveRecord record;
        AnalyserReading r = reading();
        r.pressure = c.pressure;
        // Key 2 is CO. The coded marker replaces the reading of 45 before decoding, so it travels
        // through the record, the storage and both windows like a measured value.
        if (c.coOverrange)
            r.values[2] = float(codedFloat(5));
        decodeExtendedSet(record, r, extendedCells(), clock.now());
        ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
        // The outcome carries the row as it was built for storing. The live values are computed
        // from that row, without a detour through the database.
        const SaveOutcome saved = storage.SaveMeasure(record, 10, clock.ms());
        ASSERT_TRUE(saved.taken);
        // The group number is checked, and the group loaded, only after the flush, so that the
        // rows read back below have been written.
        storage.flush();
        ASSERT_GT(storage.groupId(), 0);

        LiveValueSetup setup;
        setup.table = table;
        setup.analysis = storage.analysisRow();
        setup.fuels = MeasuresStore::fuels();
        setup.units = units;
        // The live side takes the analyser type from the decoded record, the sheet side from the
        // stored boiler. Values that depend on the type agree only if storing has left both the
        // same.
        setup.analyserType = record.measure.typeId;
        setup.stack = ChimneyData::fromBoilerRow(MeasuresStore::boiler("P1", "B1"));
        setup.extendedSet = true;
        const QVector<LiveValue> live = LiveValues(setup).compute(saved.row, list);

        const StoredAnalysis stored = MeasuresStore::load(storage.groupId());
        SheetSetup sheetSetup;
        sheetSetup.rows = {stored.group, stored.measures, stored.boiler, stored.fuels};
        sheetSetup.measureParams = table;
        sheetSetup.groupParams = groupTable;
        sheetSetup.units = units;
        // Overwrites the fuel copied from the case with the one of the stored boiler, so the sheet
        // depends on what the database holds.
        sheetSetup.units.fuel = BoilerFuelNumber(stored.boiler);
        sheetSetup.analyserType = BoilerAnalyserType(stored.boiler);
        const MeasuresSheet sheet = BuildMeasuresSheet(sheetSetup);
        ASSERT_FALSE(sheet.failed());
        ASSERT_EQ(sheet.measureCount(), 1);

        int numbers = 0;
        ASSERT_EQ(live.size(), list.size());
        for (int i = 0; i < list.size(); ++i) {
            // The live values run parallel to the list, but the sheet's columns follow the full
            // table, which also has the entries liveList() leaves out. The index therefore has to
            // be looked up by code and selector; i itself would point to the wrong column.
            const int column = findParamDef(list.at(i).Number, list.at(i).RefFlag, table);
            EXPECT_EQ(live.at(i).text, sheet.measureText(0, column))
                << "code " << int(list.at(i).Number) << " ref " << list.at(i).RefFlag;
            numbers += live.at(i).isNumber() ? 1 : 0;
        }
        // The comparison is one of numbers, not of error texts.
        EXPECT_GT(numbers, 30);
        // The emission flows too: without a barometer reading with the
        // standard atmosphere, in both windows.
        for (quint8 code : {128, 131, 138, 144, 146, 253})
            EXPECT_TRUE(live.at(findParamDef(code, 0, list)).isNumber()) << int(code);
    }
}

TEST_F(LiveValuesStored, AValueTheCodedFieldCannotCarryIsNoMeasureAndNeverStored)
{
    // One oxygen value per case, with the text both windows must show and whether the database
    // field stays empty.
    struct Case {
        const char *name;
        float o2;
        const char *text;   // in both windows
        bool storedEmpty;   // nothing in "Gas 1"
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a reading", 5.25f, "5.25", false},
        {"beyond the coded form", 1e30f, "No measure", true},
        {"far below", -1e30f, "No measure", true},
        {"infinite", inf, "No measure", true},
        {"minus infinite", -inf, "No measure", true},
        {"no number", std::numeric_limits<float>::quiet_NaN(), "No measure", true},
        {"the analyser's own error marker", float(codedFloat(3)), "Probe Error", false},
    };
    // Oxygen is the only value requested, so compute() returns a single entry and the sheet's
    // column 0 is the same parameter.
    const ParamTable table = tableOf({"O2=1,G,%,1.43,0", "CO=2,G,G,1.25,0"});
    const ParamTable list = {table.at(0)};
    UnitOptions units;
    units.decimals = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveStorage storage;
        storage.begin();
        LiveRecord record;
        AnalyserReading r = reading();
        // Key 1 is oxygen, the first cell of extendedCells(), which is why the stored value is
        // looked for in "Gas 1".
        r.values[1] = c.o2;
        decodeExtendedSet(record, r, extendedCells(), clock.now());
        ASSERT_TRUE(storage.CheckGroupCellconfig(record, input(true)).ok);
        const SaveOutcome saved = storage.SaveMeasure(record, 0, clock.ms());
        storage.flush();

        LiveValueSetup setup;
        setup.table = table;
        setup.analysis = storage.analysisRow();
        setup.units = units;
        // The same fixed type is given to both windows, so here the texts do not depend on the
        // type stored with the boiler.
        setup.analyserType = 12;
        setup.extendedSet = true;
        const LiveValue live = LiveValues(setup).compute(saved.row, list).first();
        EXPECT_EQ(live.text, QString::fromLatin1(c.text));

        const StoredAnalysis stored = MeasuresStore::load(storage.groupId());
        // Groups of earlier cases stay in the database in this test. Loading by this storage's own
        // group number must still give exactly one measure.
        ASSERT_EQ(stored.measures.size(), 1);
        const QVariant gas1 = stored.measures.first().value(QStringLiteral("Gas 1"));
        EXPECT_EQ(gas1.isNull(), c.storedEmpty) << gas1.toDouble();
        // The error marker also gets here: it is stored as an ordinary finite number, unlike the
        // infinities and the value that is no number, which leave the field empty.
        if (!gas1.isNull()) {
            EXPECT_TRUE(std::isfinite(gas1.toDouble()));
        }
        SheetSetup sheetSetup;
        sheetSetup.rows = {stored.group, stored.measures, stored.boiler, stored.fuels};
        sheetSetup.measureParams = table;
        sheetSetup.groupParams = ParamTable();
        sheetSetup.units = units;
        sheetSetup.analyserType = 12;
        const MeasuresSheet sheet = BuildMeasuresSheet(sheetSetup);
        ASSERT_FALSE(sheet.failed());
        EXPECT_EQ(sheet.measureText(0, 0), QString::fromLatin1(c.text));
        // Each case starts a new storage on the same database, so the next reading is dated a
        // minute later.
        clock.advanceMs(60000);
    }
}

// Tests of the computation alone: the analysis and measure rows are built in memory from a decoded
// record, with no storage or database involved.
class LiveValuesTest : public EvalTest {
protected:
    // One stored-like data set of the extended analyser of the storage tests.
    static LiveRecord record(float pressure)
    {
        LiveRecord rec;
        AnalyserReading r;
        r.values = {{1, 3.5f}, {2, 45.0f}, {5, 60.0f}, {6, 5.0f}, {80, 0.12f}};
        r.flueGas = 180.3f;
        r.ambient = 21.4f;
        r.pressure = pressure;
        r.aux1 = 1200;
        decodeExtendedSet(rec, r, {1, 2, 5, 6, 255, 255, 255, 255, 255, 255},
                          QDateTime(QDate(2024, 3, 12), QTime(9, 0)));
        return rec;
    }
    // The same extended flag goes into the analysis row and into the setup, and callers pass it to
    // BuildLiveMeasureRow as well, so that all three describe one data set. Fuel, stack and
    // auxiliary scaling are filled in because the emission and auxiliary cases need them.
    static LiveValueSetup setup(const ParamTable &table, const LiveRecord &rec, bool extended)
    {
        LiveValueSetup s;
        s.table = table;
        LiveAnalysisFields f;
        f.plantId = QStringLiteral("P1");
        f.boilerId = QStringLiteral("B1");
        f.extendedSet = extended;
        f.aux[0].valid = f.aux[1].valid = true;
        f.aux[0].gain = f.aux[1].gain = 0.01f;
        f.aux[0].scaleEnd = f.aux[1].scaleEnd = 100.0f;
        s.analysis = BuildLiveAnalysisRow(rec, f);
        s.fuels = {fuelRow(0, naturalGas())};
        s.analyserType = 12;
        s.stack.shape = 1;
        s.stack.diameter = 0.2f;
        s.stack.kVel = 0.84f;
        s.extendedSet = extended;
        return s;
    }
};

TEST_F(LiveValuesTest, TheLiveWindowsOwnRules)
{
    struct Case {
        const char *name;
        QStringList table;
        quint8 code;
        qint16 refFlag;
        float pressure;
        bool extended;
        // Null means that any number in Kg/min will do; an empty string is itself the expected
        // text.
        const char *text;
    };
    // CO is listed with selector 0 only. Asking for code 2 with selector 2 therefore finds no
    // entry and must give "No measure", not the plain CO value.
    const QStringList hollin = {"O2=1,G,%,1.43,0", "CO=2,G,G,1.25,0", "E CO=140,E,-,1,0",
                                "Aux 1=253,X,-,1,0", "N.=249,C,-,1,0"};
    const Case cases[] = {
        {"an emission with the barometer", hollin, 140, 0, 1013.2f, true, nullptr},
        {"an auxiliary input of the extended set", hollin, 253, 0, 1013.2f, true, "75"},
        {"an auxiliary input of the basic set", hollin, 253, 0, 1013.2f, false, ""},
        {"the row number", hollin, 249, 0, 1013.2f, true, ""},
        {"an entry the table lacks", hollin, 2, 2, 1013.2f, true, "No measure"},
        {"the ambient probe without a field", {"Amb. probe=222,I,-,1,0"}, 222, 0, 1013.2f, true,
         "Internal"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LiveRecord rec = record(c.pressure);
        const LiveValueSetup s = setup(tableOf(c.table), rec, c.extended);
        const DataRow row = BuildLiveMeasureRow(rec, 7, 0, c.extended);
        const LiveValue v = LiveValues(s).value(row, c.code, c.refFlag);
        if (c.text) {
            EXPECT_EQ(v.text, QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(v.isNumber()) << v.text.toStdString();
            EXPECT_EQ(v.unit, "Kg/min");
        }
    }
}

// Unit, selector and decimals are passed by reference and come back changed, so the loop sets them
// afresh for each case. The CO value referred to oxygen, for example, goes in with selector 1 and
// comes back with -1.
TEST_F(LiveValuesTest, TheCellComputationGivesUnitSelectorAndDecimals)
{
    struct Case {
        const char *name;
        qint16 refFlag;
        qint16 unitCO;
        const char *text;
        qint16 refFlagOut;
        const char *unit;
    };
    // The factor in the second case is (20.95 - 3) / (20.95 - 3.5), with 3.5 the oxygen of
    // record(), giving 46.29 and so "46.3". The third gives exactly 56.25, and the expected text
    // rounds that half upwards.
    const Case cases[] = {
        {"plain CO", 0, 0, "45.0", 0, "ppm"},
        {"CO referred to 3 % O2", 1, 0, "46.3", -1, "ppm"},     // 45 x 17.95 / 17.45
        {"CO in mg/m3", 0, 1, "56.3", 0, "mg/m3"},              // 45 x 1.25
    };
    const ParamTable table = tableOf({"O2=1,G,%,1.43,0", "CO=2,G,G,1.25,0", "CO=2,G,G,1.25,1"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LiveRecord rec = record(1013.2f);
        LiveValueSetup s = setup(table, rec, true);
        s.units.unitCO = c.unitCO;
        s.units.decimals = 1;
        s.units.refO2[0] = 3.0f;
        const LiveValues values(s);
        // Starts as the marker, which the call has to replace with the real unit.
        QString unit = kUnitMarker;
        qint16 refFlag = c.refFlag;
        // Starts at 0 while the setup says 1, so the final check shows that the call filled it in.
        quint8 decimals = 0;
        const QString text =
            getLiveParamValue(values, BuildLiveMeasureRow(rec, 7, 0, true), 2, unit, refFlag, decimals);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(refFlag, c.refFlagOut);
        EXPECT_EQ(unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(decimals, 1);
    }
}

// The result is a position in the table, and both code and selector must match. Selector 1 is
// missing between 0 and 2 and gives -1 instead of falling back to another CO entry; an unknown
// code and an empty table give -1 too.
TEST(FindParamDef, FindsTheEntryOfTheCodeAndSelector)
{
    const ParamTable table = tableOf({"O2=1,G,%,1.43,0", "CO=2,G,G,1.25,0", "CO=2,G,G,1.25,2"});
    EXPECT_EQ(findParamDef(2, 0, table), 1);
    EXPECT_EQ(findParamDef(2, 2, table), 2);
    EXPECT_EQ(findParamDef(2, 1, table), -1);
    EXPECT_EQ(findParamDef(5, 0, table), -1);
    EXPECT_EQ(findParamDef(2, 0, ParamTable()), -1);
}

} // namespace
