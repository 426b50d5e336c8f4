/*
 * Checks rows as plain values: looking fields up by name or position, falling back for what is
 * absent, and keeping database Nulls, first on a row built by hand, then on rows read from a
 * copied Gas.mdb.
 */
#include "core/database.h"
#include "core/datarow.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(DataRow, FieldsByNameWithoutCaseAndNullForWhatIsNotThere)
{
    const auto columns = std::make_shared<const RowColumns>(QStringList{"Gas 1", "param:250", "GAS 1"});
    // The first and third names differ only in case, so the lookup below has to give 1.5 and not
    // 7.
    DataRow row(columns, {QVariant(1.5f), QVariant(QMetaType(QMetaType::Int)), QVariant(7)});

    EXPECT_TRUE(row.exists());
    EXPECT_EQ(row.value("gas 1").toFloat(), 1.5f) << "the first of two names equal but for case";
    EXPECT_TRUE(row.isNull("param:250")) << "a typed Null reads as Null";
    EXPECT_TRUE(row.isNull("Gas 2")) << "an absent column reads as Null";
    EXPECT_EQ(row.valueOr("Gas 2", 255).toInt(), 255);
    EXPECT_FALSE(row.setValue("Gas 2", 3));
    EXPECT_TRUE(row.setValue("PARAM:250", 12));
    EXPECT_EQ(row.value(1).toInt(), 12);

    const DataRow none;
    EXPECT_FALSE(none.exists());
    EXPECT_TRUE(none.isNull("Gas 1"));
    EXPECT_EQ(none.valueOr("Fuel", 3).toInt(), 3);
}

TEST(DataRow, SelectRowsSharesOneColumnSetAndKeepsNulls)
{
    TestFolder folder;
    gDB.open(folder.copyFromApp("Gas.mdb"));
    gDB.exec("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (?, ?), (?, NULL)",
             {0, "Methane", 1});

    const QVector<DataRow> rows =
        SelectRows("SELECT * FROM tabFuels WHERE \"Fuel number\" >= ? ORDER BY \"Fuel number\"", {0});
    // The rows are checked after the database is closed, so they must hold their values
    // themselves.
    gDB.close();

    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].columns(), rows[1].columns());
    EXPECT_EQ(rows[0].value("fuel NAME").toString(), "Methane");
    EXPECT_TRUE(rows[1].isNull("Fuel name"));
    EXPECT_EQ(rows[1].value("Fuel number").toInt(), 1);
}

} // namespace
