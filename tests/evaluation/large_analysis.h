#pragma once

#include "core/database.h"
#include "core/params.h"
#include "evaluation/measuressheet.h"
#include "tests/evaluation/sheet_fixture.h"
#include "tests/support/saved_tables.h"
#include "tests/support/test_folder.h"

#include <QStringList>

#include <memory>

// Large analyses in Gas.mdb, for comparing the sheet the measures window
// fills on demand with the sheet filled at once: the program's own
// parameter files of both families (every kind of column), a boiler of its
// own per analysis, and measures over every kind of stored value: valid
// values, every analyser error code, empty fields, a measure ("param:254")
// without a date or with a text that is none, a flow that cannot be
// computed (no flue gas temperature or draught, a negative draught), the
// plain and auxiliary values of the analysers that never show them in a few
// measures only, never in the first or the last.
struct LargeAnalysis {
    const char *name;
    int type;     // the boiler's analyser type
    double kVel;  // the stack's Pitot factor (0: no flow can ever be computed)
    int fuel;     // the boiler's fuel number (5: a fuel that is not there)
    int count;    // measures
};

class LargeAnalysisTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        saved_ = SavedParameterTables();
        for (const char *file : {"Meas.ini", "Group.ini", "MeasHollin.ini", "GroupHollin.ini"})
            folder_.copyFromApp(QString::fromLatin1(file));
        gDB.open(folder_.copyFromApp(QStringLiteral("Gas.mdb")));
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant')");
        const FuelSpec g = naturalGas();
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {g.type, g.park1, g.park2, g.parkl, g.co2max, g.parfgj, g.parkgross, g.parknet,
                  g.parh, g.parmh2o, g.qgross, g.qnet});
    }
    void TearDown() override
    {
        gDB.close();
        saved_.restore();
        SheetTest::TearDown();
    }

    // Stores the analysis as Group ID `groupId`, on boiler "B<groupId>".
    static void store(qint64 groupId, const LargeAnalysis &a)
    {
        const QString boiler = QStringLiteral("B%1").arg(groupId);
        Transaction t(gDB);
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\", "
                 "\"Tipo_Camino\", \"Diametro_Camino\", \"Co2_to_use\", \"bws\", \"K_Vel\") "
                 "VALUES ('P1', ?, ?, ?, 1, 0.5, 1, 10, ?)",
                 {boiler, a.fuel, a.type, a.kVel});
        // Cells of O2, CO, NO, NO2, CO %, CO2 and the IR cells; no SO2, no
        // CH4, no HC, no H2: their columns are never shown.
        gDB.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\", "
                 "\"Cell code 1\", \"Cell code 2\", \"Cell code 3\", \"Cell code 4\", "
                 "\"Cell code 5\", \"Cell code 6\", \"Cell code 7\", \"Cell code 8\", "
                 "\"Cell code 9\", \"Cell code 10\", \"Perc NO2 into NOx\", "
                 "\"Aux1_Tipo_ingresso\", \"Aux2_Tipo_ingresso\", \"Aux1_Inizio_scala\", "
                 "\"Aux2_Inizio_scala\", \"Aux1_Fondo_scala\", \"Aux2_Fondo_scala\", \"Aux1_um\", "
                 "\"Aux2_um\", \"Zero_aux_1\", \"Zero_aux_2\", \"Gain_aux_1\", \"Gain_aux_2\", "
                 "\"Auxdec 1\", \"Auxeng 1\", \"param:200\", \"param:203\", \"param:213\", "
                 "\"param:217\", \"param:218\", \"param:221\") "
                 "VALUES (?, 'P1', ?, 1, 2, 5, 6, 3, 15, 12, 22, 24, 255, 5, 2, 17, 0, 0, 100, 50, "
                 "0, 10, 0, 0, 1, 1, 1, 'mbar', 12.5, 1, 4, 0, 1, -32768)",
                 {groupId, boiler});
        PreparedStatement insert(
            gDB, QStringLiteral(
                     "INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"param:254\", "
                     "\"Gas 1\", \"Gas 2\", \"Gas 3\", \"Gas 4\", \"Gas 5\", \"Gas 6\", \"Gas 7\", "
                     "\"Gas 8\", \"Gas 9\", \"Gas 10\", \"param:222\", \"param:223\", "
                     "\"param:224\", \"param:225\", \"param:244\", \"param:245\", \"param:246\", "
                     "\"param:247\", \"param:248\", \"param:252\", \"param:253\", \"param:80\", "
                     "\"param:60\", \"param:61\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < a.count; ++i)
            insert.run(measureValues(groupId, i, a.count));
        t.commit();
    }

    // One measure; its number is 10 x (i + 1), so that numbers have gaps.
    static QVariantList measureValues(qint64 groupId, int i, int count)
    {
        const bool first = i == 0, last = i == count - 1;
        // An error code on a few values of each kind, every code in turn.
        auto coded = [&](int every, int shift, double value) -> QVariant {
            if (i % every == shift)
                return codedFloat(i / every % 16);
            if (i % (every + 2) == shift)
                return null();
            return value;
        };
        auto codedWhole = [&](int every, int shift, double value) -> QVariant {
            if (i % every == shift)
                return codedInt(i / every % 16);
            if (i % (every + 2) == shift)
                return null();
            return value;
        };
        QVariant date;
        if (i % 41 == 3)
            date = null();
        else if (i % 43 == 4)
            date = QStringLiteral("no date");
        else
            date = QStringLiteral("2024-03-12T%1:%2:%3")
                       .arg(8 + i / 3600 % 12, 2, 10, QLatin1Char('0'))
                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'));
        const double o2 = (i * 7 % 215) * 0.1; // up to 21.4 %
        const double co = i * 37 % 10001;
        // No flue gas temperature in the first and the last measure, and a
        // negative draught now and then: no flow there.
        const QVariant flue = first || last ? null() : codedWhole(29, 5, 200 + i * 7 % 3801);
        const QVariant draught = i % 23 == 9 ? QVariant(-0.2) : coded(31, 6, 0.3 + i % 10 * 0.05);
        // Shown by no analyser of the first family: stored now and then.
        auto sometimes = [&](double value) -> QVariant {
            return !first && !last && i % 97 == 50 ? QVariant(value) : null();
        };
        return {groupId,
                10 * (i + 1),
                date,
                coded(17, 1, o2),
                coded(19, 2, co),
                coded(23, 3, 80.0 + i % 50),
                coded(13, 4, 3.0 + i % 7),
                coded(37, 7, co / 10000.0),
                coded(11, 8, (20.95 - o2) / 20.95 * 11.7),
                coded(43, 9, 9.5),
                coded(47, 10, 0.0123 * i),
                coded(53, 11, 5000 + i),
                null(),
                i % 4,
                coded(59, 12, 25.5),
                codedWhole(61, 13, 10132.0 - i % 300),
                codedWhole(67, 14, 453.0),
                coded(71, 15, 220.0),
                codedWhole(73, 16, 120.0),
                coded(79, 17, 310.0),
                coded(83, 18, 31.0),
                sometimes(12.345),
                sometimes(8.0 + i % 5),
                sometimes(12.0 + i % 3),
                draught,
                flue,
                codedWhole(89, 19, 200)};
    }

    // The sheet of a stored analysis as the measures window reads it.
    static MeasuresSheet eagerSheet(qint64 groupId, const UnitOptions &units)
    {
        return BuildMeasuresSheet(ReadSheetSetup(groupId, units));
    }
    static MeasuresSheet onDemandSheet(qint64 groupId, const UnitOptions &units, int firstRows)
    {
        SheetSetup setup = ReadSheetSetup(groupId, units, true);
        EXPECT_TRUE(setup.readOnDemand);
        setup.firstRows = firstRows;
        return BuildMeasuresSheet(setup);
    }

    static UnitOptions options()
    {
        UnitOptions o;
        o.unitEmessi = 1;
        o.refO2[0] = 3.0f;
        o.refO2[1] = 6.0f;
        return o;
    }

    static std::vector<LargeAnalysis> cases()
    {
        return {{"second family", 12, 0.84, 0, 300},
                {"first family", 10, 0.84, 0, 300},
                {"a stack without a flow", 13, 0.0, 0, 200},
                {"a fuel that is not there", 11, 0.84, 5, 200},
                {"two measures", 10, 0.84, 0, 2}};
    }

private:
    SavedParameterTables saved_;
    TestFolder folder_;
};
