// The measures store: one analysis of Gas.mdb as plain values.
#include "core/database.h"
#include "core/measurestore.h"
#include "platform/error.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

namespace {

// One plant with two boilers and an analysis for each, so that a load picking up the other one's
// rows would show.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDB.open(folder.copyFromApp(QStringLiteral("Gas.mdb")));
        // Keys with the characters that break pasted SQL.
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\") VALUES (?)", {plant});
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"K_Vel\") "
                 "VALUES (?, ?, 2, 0.85), (?, 'Other', 3, NULL)",
                 {plant, boiler, plant});
        // The insert gives back the new row's key, which ties the measures below to their
        // analysis.
        group = gDB.insert("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Operator\") "
                           "VALUES (?, ?, 'Mario')",
                           {plant, boiler});
        other = gDB.insert("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\") VALUES (?, 'Other')",
                           {plant});
        // Inserted out of order, so that 2, 7, 40 in the loaded analysis proves the sorting.
        for (int n : {7, 2, 40})
            gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"Gas 1\") VALUES (?, ?, ?)",
                     {group, n, n * 1.5});
        gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\") VALUES (?, 1)", {other});
        gDB.exec("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (3, 'Oil'), (0, 'Gas')");
    }
    void TearDown() override { gDB.close(); }

    TestFolder folder;
    const QString plant = QStringLiteral("O'Brien \"&\" Co");
    const QString boiler = QStringLiteral("B'1");
    qint64 group = 0;
    qint64 other = 0;
};

TEST_F(Store, AnAnalysisComesWithItsMeasuresInOrderItsBoilerAndTheFuels)
{
    const StoredAnalysis a = MeasuresStore::load(group);
    ASSERT_TRUE(a.exists());
    EXPECT_EQ(a.groupId, group);
    EXPECT_EQ(a.group.value("Operator").toString(), "Mario");
    ASSERT_EQ(a.measures.size(), 3);
    QList<int> numbers;
    for (const DataRow &m : a.measures)
        numbers << m.value("param:250").toInt();
    EXPECT_EQ(numbers, (QList<int>{2, 7, 40}));
    // The last measure is number 40, stored with 40 * 1.5 = 60.
    EXPECT_DOUBLE_EQ(a.measures[2].value("Gas 1").toDouble(), 60.0);
    EXPECT_EQ(a.boiler.value("Boiler ID").toString(), boiler);
    EXPECT_EQ(a.boiler.value("Fuel").toInt(), 2);
    EXPECT_FLOAT_EQ(a.boiler.value("K_Vel").toFloat(), 0.85f);
    ASSERT_EQ(a.fuels.size(), 2);
    EXPECT_EQ(a.fuels[0].value("Fuel name").toString(), "Gas"); // by fuel number, the key
    // A Null in the boiler's row has to stay Null and not turn into a factor of 0.
    EXPECT_TRUE(MeasuresStore::boiler(plant, QStringLiteral("Other")).isNull("K_Vel"));
}

TEST_F(Store, AnIdThatNamesNoAnalysisGivesNoRows)
{
    // The keys of the two analyses are positive, so their sum plus 100 lies beyond both.
    for (qint64 id : {qint64(-1), qint64(0), group + other + 100}) {
        SCOPED_TRACE(id);
        const StoredAnalysis a = MeasuresStore::load(id);
        EXPECT_FALSE(a.exists());
        EXPECT_FALSE(a.boiler.exists());
        EXPECT_TRUE(a.measures.isEmpty());
        // The fuels do not depend on the analysis, so both come even when nothing else does.
        EXPECT_EQ(a.fuels.size(), 2);
    }
}

TEST_F(Store, FuelZeroDefinedTellsWhetherAFuelTableIsLoaded)
{
    EXPECT_TRUE(FuelZeroDefined());
    // Oil, number 3, is still in the table: the answer depends on fuel 0 alone, not on the table
    // having rows.
    gDB.exec("DELETE FROM tabFuels WHERE \"Fuel number\" = 0");
    EXPECT_FALSE(FuelZeroDefined());
    gDB.close();
    // A closed database must not pass for a missing fuel or an unknown analysis, so both calls
    // throw instead of returning false or no rows.
    EXPECT_THROW(FuelZeroDefined(), platform::Error); // a database error reaches the caller
    EXPECT_THROW(MeasuresStore::load(group), platform::Error);
}

} // namespace
