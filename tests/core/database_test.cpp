/*
 * Runs the database layer against real SQLite files kept in test folders: the rules built into the
 * shipped file, how values are stored and read back, transactions, locks, prepared statements and
 * the version upgrade. The tests share one global connection, gDB; a fixture opens it on a file of
 * its own before the test body needs it and closes it afterwards, so rows do not pass from test to
 * test. In the shipped layout rows go in parent first: plant, boiler, group, measure, with the
 * number returned for a group serving as the key of its measures. The upgrade tests instead build
 * a small older layout by hand, open it and look at what CheckDatabaseVersion returns and leaves
 * in the file.
 */
#include "core/database.h"
#include "core/errors.h"
#include "core/utils.h"
#include "platform/error.h"
#include "tests/support/db_helpers.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Gives each test its own copy of the shipped file, so a test may delete or lock what it likes.
// TearDown runs before the members are destroyed, so the connection is closed while the folder
// still exists.
class GasDb : public ::testing::Test {
protected:
    void SetUp() override { gDB.open(folder.copyFromApp("Gas.mdb")); }
    void TearDown() override { gDB.close(); }

    // Uses the id as the name too. Throws platform::Error when the id is already there, and letter
    // case does not make it different.
    void addPlant(const QString &id)
    {
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)", {id, id});
    }
    void addBoiler(const QString &plant, const QString &boiler)
    {
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES (?, ?)",
                 {plant, boiler});
    }
    // The plant and boiler pair must already exist, or the insert throws. The result is the
    // automatic "Group ID", which addMeasure and the deletes need.
    qint64 addGroup(const QString &plant, const QString &boiler, const QDateTime &when)
    {
        return gDB.insert("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\") "
                          "VALUES (?, ?, ?)",
                          {plant, boiler, toDbDate(when)});
    }
    // The number tells the measures of one group apart; callers count it from 0.
    void addMeasure(qint64 group, int number)
    {
        gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\") VALUES (?, ?)",
                 {group, number});
    }

    TestFolder folder;
};

TEST_F(GasDb, ShippedFileHoldsEveryTableAndTheProgramVersion)
{
    for (const QString &t : requiredTables())
        EXPECT_TRUE(gDB.hasTable(t)) << t.toStdString();
    EXPECT_TRUE(gDB.hasTable("tabVersion"));
    EXPECT_FALSE(gDB.hasTable("TABVERSION")); // table names compare exactly
    EXPECT_EQ(gDB.columns("tabGroups").size(), 58);
    EXPECT_EQ(gDB.columns("tabGenerators").size(), 17);
    EXPECT_EQ(gDB.columns("tabPlants").size(), 12);
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabFormtype").toInt(), 4);
    EXPECT_EQ(CheckDatabaseVersion(), VersionCheck::Current);
    // Read after CheckDatabaseVersion on purpose: the global is expected to hold the version found
    // by that check.
    EXPECT_EQ(gDBVersion, GetAppVersion());
}

TEST_F(GasDb, DeletingAPlantCascadesToBoilersAnalysesAndMeasures)
{
    addPlant("P1");
    addPlant("P2");
    addBoiler("P1", "B1");
    addBoiler("P1", "B2");
    // The same boiler name under a second plant. If the cascade followed the boiler name alone,
    // deleting P1 would take this boiler and its group along.
    addBoiler("P2", "B1");
    const qint64 g1 = addGroup("P1", "B1", QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    const qint64 g2 = addGroup("P2", "B1", QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    addMeasure(g1, 0);
    addMeasure(g1, 1);
    addMeasure(g2, 0);

    gDB.exec("DELETE FROM tabPlants WHERE \"Plant ID\" = ?", {"p1"}); // any letter case
    // What is left is P2's share alone: boilers go from 3 to 1, groups from 2 to 1 and measures
    // from 3 to 1.
    EXPECT_EQ(tableCount("tabPlants"), 1);
    EXPECT_EQ(tableCount("tabGenerators"), 1);
    EXPECT_EQ(tableCount("tabGroups"), 1);
    EXPECT_EQ(tableCount("tabMeasures"), 1);

    // With no condition the remaining plant goes too, and the cascade has to empty all three
    // levels below it.
    gDB.exec("DELETE FROM tabPlants");
    for (const char *t : {"tabPlants", "tabGenerators", "tabGroups", "tabMeasures"})
        EXPECT_EQ(tableCount(t), 0) << t;
}

TEST_F(GasDb, RowsNeedTheirParents)
{
    // No plant exists yet, so the boiler has no parent. The second case adds the plant but not the
    // boiler, which checks the next link by itself.
    EXPECT_THROW(addBoiler("nobody", "B1"), platform::Error);
    addPlant("P1");
    EXPECT_THROW(addGroup("P1", "none", QDateTime::currentDateTime()), platform::Error);
}

TEST_F(GasDb, AwkwardKeysRoundTripAndMatchWithoutCase)
{
    // Quotes, a semicolon, an accent, a line break and SQL text as keys. They travel as bound
    // values, so none of them is read as part of a statement. The underscore in "a_b" would match
    // any character in a LIKE pattern, but must be plain text here.
    const QStringList ids = {QString::fromUtf8("D'Angelo \"Caldaie\"; città"),
                             "a_b", "'; DROP TABLE tabPlants; --", "line\nbreak", "Rossi"};
    for (const QString &id : ids) {
        addPlant(id);
        addBoiler(id, id);
    }
    // Read back in a second loop, once all the keys are in, so a key that disturbed another one
    // would show.
    for (const QString &id : ids) {
        EXPECT_EQ(gDB.value("SELECT \"Plant ID\" FROM tabPlants WHERE \"Plant ID\" = ?", {id})
                      .toString(),
                  id);
        EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabGenerators WHERE \"Plant ID\" = ? AND "
                            "\"Boiler ID\" = ?",
                            {id, id})
                      .toInt(),
                  1);
    }
    // The search ignores case, yet the text returned keeps the spelling it was stored with.
    EXPECT_EQ(gDB.value("SELECT \"Plant ID\" FROM tabPlants WHERE \"Plant ID\" = ?", {"ROSSI"})
                  .toString(),
              "Rossi");
    EXPECT_THROW(addPlant("rossi"), platform::Error); // the same key for the database
}

TEST_F(GasDb, AutoNumberIsReadBackAndNeverReused)
{
    addPlant("P");
    addBoiler("P", "B");
    const qint64 a = addGroup("P", "B", QDateTime::currentDateTime());
    const qint64 b = addGroup("P", "B", QDateTime::currentDateTime());
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    // Removes the highest number, the case where a plain SQLite row id would be handed out again.
    // With a = 1 and b = 2, the next group must get 3, so an old number can never point to a new
    // group.
    gDB.exec("DELETE FROM tabGroups WHERE \"Group ID\" = ?", {b});
    EXPECT_EQ(addGroup("P", "B", QDateTime::currentDateTime()), b + 1);
}

TEST_F(GasDb, DatesCompareAsFullTimestamps)
{
    addPlant("P");
    addBoiler("P", "B");
    const QDateTime late2029(QDate(2029, 12, 31), QTime(23, 59, 59));
    const QDateTime early2030(QDate(2030, 1, 1), QTime(0, 0, 1));
    // The later date goes in first, so a maximum that merely took the last row would be wrong. The
    // two moments are 2 seconds apart across a year's end, which needs date and time compared
    // together.
    addGroup("P", "B", early2030);
    addGroup("P", "B", late2029);
    EXPECT_EQ(fromDbDate(gDB.value("SELECT maxdate FROM Qrymaxdate")), early2030);
    // Equality on the stored text finds exactly one row, so toDbDate must give the same text for
    // the same moment each time.
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabGroups WHERE \"Starting date\" = ?",
                        {toDbDate(early2030)})
                  .toInt(),
              1);
    // A null from the database becomes a null date, not an error; toDbDate does the same in the
    // other direction.
    EXPECT_TRUE(fromDbDate(QVariant()).isNull());
}

TEST(DatabaseDates, StoredAsTheIsoTextOfTheLocalTimeToTheSecond)
{
    // The 999 ms case must lose its fraction without rounding up to the next year. Years 999 and
    // 12345 lie on either side of the four-digit range and are compared as text only.
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 3, 7), QTime(21, 5, 0)),
        QDateTime(QDate(1998, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2155, 1, 1), QTime(0, 0, 7)),
        QDateTime(QDate(1000, 2, 3), QTime(4, 5, 6)),
        QDateTime(QDate(999, 2, 3), QTime(4, 5, 6)),
        QDateTime(QDate(12345, 6, 7), QTime(8, 9, 10)),
    };
    for (const QDateTime &when : cases) {
        SCOPED_TRACE(when.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(toDbDate(when).toString(), when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        // Reading back is expected to work just for years of four digits, the form that the stored
        // text has room for.
        if (when.date().year() >= 1000 && when.date().year() <= 9999) {
            // The milliseconds are taken off the expected value because storing drops them:
            // 23:59:59.999 comes back as 23:59:59.000.
            EXPECT_EQ(fromDbDate(toDbDate(when)), when.addMSecs(-when.time().msec()));
        }
    }
    EXPECT_TRUE(toDbDate(QDateTime()).isNull());
}

TEST_F(GasDb, CodedMeasureFloatsComeBackBitForBit)
{
    addPlant("P");
    addBoiler("P", "B");
    const qint64 g = addGroup("P", "B", QDateTime::currentDateTime());
    // Bit patterns of finite floats, extremes among them: 0x00000001 is the smallest positive
    // value, 0x7F7FFFFF the largest, 0x41480000 is 12.5, 0xBF800000 is -1 and 0x3DCCCCCD is the
    // float nearest to 0.1.
    const quint32 patterns[] = {0x6F80FF03u, 0x6F80FF0Fu, 0x41480000u, 0x00000001u,
                                0x7F7FFFFFu, 0xBF800000u, 0x3DCCCCCDu};
    int n = 0;
    for (quint32 bits : patterns) {
        float f;
        // Copies the bits as they are; a cast from quint32 would convert the number instead.
        std::memcpy(&f, &bits, 4);
        // Each float fits a double exactly, so widening it here and narrowing it after the read
        // loses nothing unless the database changes the value.
        gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"Gas 1\") VALUES (?, ?, ?)",
                 {g, n, double(f)});
        const float back = float(gDB.value("SELECT \"Gas 1\" FROM tabMeasures WHERE \"Group ID\" = "
                                           "? AND \"param:250\" = ?",
                                           {g, n})
                                     .toDouble());
        quint32 backBits;
        std::memcpy(&backBits, &back, 4);
        // Compares bits rather than floats, so that even a difference in the last bit is printed
        // in hex.
        EXPECT_EQ(backBits, bits) << std::hex << bits;
        ++n;
    }
}

TEST_F(GasDb, SelectionViewJoinsMarkedBoilersAndEditsGoThrough)
{
    addPlant("P");
    addBoiler("P", "B1");
    addBoiler("P", "B2");
    // Marks one boiler of two, so the view has to filter as well as join.
    gDB.exec("UPDATE tabGenerators SET \"Select for download\" = 1 WHERE \"Boiler ID\" = 'B2'");
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM QuerySelecttoDownload").toInt(), 1);
    QSqlQuery q = gDB.exec("SELECT * FROM QuerySelecttoDownload");
    ASSERT_TRUE(q.next());
    // 17 columns of tabGenerators followed by 12 of tabPlants make 29, which is why index 17 below
    // is the first plant column. Both tables have a "Plant ID", so the names carry the table as a
    // prefix.
    EXPECT_EQ(q.record().count(), 29);
    EXPECT_EQ(q.record().fieldName(0), "tabGenerators.Plant ID");
    EXPECT_EQ(q.record().fieldName(17), "tabPlants.Plant ID");
    // Ends the open read of the view before the update that goes through it.
    q.finish();
    // One statement sets a boiler column and a plant column. SQLite views take no writes by
    // themselves, so triggers in the file must pass each value on to its own table.
    gDB.exec("UPDATE QuerySelecttoDownload SET \"Description\" = 'new', \"City\" = 'Milano' "
             "WHERE \"Boiler ID\" = 'B2'");
    EXPECT_EQ(gDB.value("SELECT Description FROM tabGenerators WHERE \"Boiler ID\" = 'B2'")
                  .toString(),
              "new");
    EXPECT_EQ(gDB.value("SELECT City FROM tabPlants").toString(), "Milano");
}

TEST_F(GasDb, TransactionRollsBackUnlessCommitted)
{
    {
        // Left without commit, so the destructor at the end of the block must undo the insert. The
        // inner blocks fix when that happens, before the count is taken.
        Transaction t(gDB);
        addPlant("gone");
    }
    EXPECT_EQ(tableCount("tabPlants"), 0);
    {
        Transaction t(gDB);
        addPlant("kept");
        t.commit();
    }
    EXPECT_EQ(tableCount("tabPlants"), 1);
}

TEST_F(GasDb, ALockHeldByAnotherProgramIsReportedAsBusy)
{
    // Another program holds the file locked (a connection of its own).
    gDB.exec("PRAGMA busy_timeout = 50"); // not the run's wait of seconds
    AnotherProgramsLock lock(gDB.path(), "BEGIN EXCLUSIVE");
    // Stops the test here if the lock was not obtained, since the writes below would then succeed
    // and prove nothing.
    ASSERT_TRUE(lock.held());
    // Reading goes on (the file is kept in write-ahead-log mode); writing waits.
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabPlants").toInt(), 0);
    // A plain write and the explicit start of a write transaction meet the lock in different ways,
    // and both must be reported with the same number and wording.
    for (const char *sql : {"INSERT INTO tabOperators (Name) VALUES ('Ann')",
                            "BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(sql);
        try {
            gDB.exec(sql);
            // Reached only if the statement did not throw. It records a failure and lets the test
            // go on.
            ADD_FAILURE() << "no error";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), kErrDatabaseBusy);
            EXPECT_TRUE(e.description().startsWith("Database busy: another program is using Gas.mdb"))
                << e.description().toStdString();
        }
    }
    EXPECT_TRUE(lock.release());
    // The count of 0 also shows that the refused insert was not carried out later.
    EXPECT_EQ(tableCount("tabOperators"), 0); // usable again once the lock is gone

    // Any other failure keeps the engine's own words and the statement.
    try {
        gDB.exec("SELECT * FROM tabNothing");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrDatabase);
        EXPECT_TRUE(e.description().contains("no such table")) << e.description().toStdString();
        // The failed statement closes the message, so a report of the error shows what was being
        // run.
        EXPECT_TRUE(e.description().endsWith("SELECT * FROM tabNothing"));
    }
}

// The value sets include a typed null, an untyped null, a null text beside an empty text, an
// integer beyond 32 bits, a bool and a float widened to double. These are the places where two
// ways of binding could store different kinds.
TEST_F(GasDb, APreparedStatementStoresEveryValueAsTheHandleDoesAndRunsAgain)
{
    // Each value through the handle and through a prepared statement: the
    // rows must be alike, value and kind.
    const QVariantList values[] = {
        {1, QStringLiteral("O'Brien \"é\""), 2.25, QVariant(QMetaType::fromType<double>())},
        {2, QString(), -7.5, QVariant(qint64(1) << 40)},
        {3, QStringLiteral(""), double(float(0.1f)), true},
        {4, QStringLiteral("x'); DROP TABLE tabGroups;--"), 1e300, QVariant()},
    };
    addPlant("P");
    addBoiler("P", "B");
    // One group for each route, so the same measure numbers can be stored twice and the two sets
    // compared.
    const qint64 viaHandle = addGroup("P", "B", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    const qint64 viaStatement = addGroup("P", "B", QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
    {
        PreparedStatement insert(gDB, QStringLiteral("INSERT INTO tabGroups (\"Plant ID\", "
                                                     "\"Boiler ID\", \"Operator\", \"param:200\", "
                                                     "\"param:205\") VALUES ('P', 'B', ?, ?, ?)"));
        PreparedStatement measure(gDB, QStringLiteral("INSERT INTO tabMeasures (\"Group ID\", "
                                                      "\"param:250\", \"param:254\") VALUES (?, ?, ?)"));
        // The handle writes first and the statement second in each pass. The rising group numbers
        // then put the two versions of a value set next to each other, which the comparison below
        // relies on.
        for (const QVariantList &v : values) {
            gDB.exec("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Operator\", "
                     "\"param:200\", \"param:205\") VALUES ('P', 'B', ?, ?, ?)",
                     {v[1], v[2], v[3]});
            // An insert yields no row, so run returns false; that is not a sign of failure, which
            // is thrown.
            EXPECT_FALSE(insert.run({v[1], v[2], v[3]}));
            EXPECT_EQ(insert.changes(), 1);
            // The newest group has the highest number, because numbers only grow, so MAX must
            // agree with the statement's own id.
            EXPECT_EQ(insert.lastInsertId(), gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong());
            gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"param:254\") VALUES (?, ?, ?)",
                     {viaHandle, v[0], v[1]});
            measure.run({viaStatement, v[0], v[1]});
        }
    }
    // typeof and quote expose what plain values may hide, such as NULL against '' or an integer
    // against a real. The condition leaves out the two groups made by addGroup, which have neither
    // column set, while each value set has a "param:200".
    const QString typed = QStringLiteral("SELECT typeof(\"Operator\"), quote(\"Operator\"), "
                                         "typeof(\"param:200\"), quote(\"param:200\"), "
                                         "typeof(\"param:205\"), quote(\"param:205\") "
                                         "FROM tabGroups WHERE \"Operator\" IS NOT NULL OR \"param:200\" "
                                         "IS NOT NULL ORDER BY \"Group ID\"");
    const QList<QVariantMap> rows = dbRows(typed);
    ASSERT_EQ(rows.size(), 2 * qsizetype(std::size(values)));
    // Steps through pairs: with 4 value sets there are 8 rows, and rows 0 and 1 belong to set 0,
    // rows 2 and 3 to set 1.
    for (qsizetype i = 0; i < rows.size(); i += 2)
        EXPECT_EQ(rows[i], rows[i + 1]) << "values " << i / 2;
    // The group number is not selected, as it is the one thing that must differ between the two
    // results.
    const QString measures = QStringLiteral("SELECT \"param:250\", typeof(\"param:254\"), "
                                            "quote(\"param:254\") FROM tabMeasures WHERE \"Group ID\" = ? "
                                            "ORDER BY \"param:250\"");
    EXPECT_EQ(dbRows(measures, {viaHandle}), dbRows(measures, {viaStatement}));

    // Values bound one at a time stay bound from run to run, until cleared.
    {
        PreparedStatement insert(gDB, QStringLiteral("INSERT INTO tabMeasures (\"Group ID\", "
                                                     "\"param:250\", \"Gas 1\", \"param:254\") "
                                                     "VALUES (?, ?, ?, ?)"));
        // Positions count from 0, unlike the parameter numbers of SQLite itself.
        insert.bind(0, viaStatement);
        insert.bind(1, qint64(100));
        insert.bind(2, 1.5);
        insert.bind(3, QString()); // a null text is Null
        insert.run();
        // Only the measure number changes, so row 101 must repeat the 1.5 and the null text bound
        // for row 100.
        insert.bind(1, qint64(101));
        insert.run();
        // After clearing, positions 2 and 3 are left unbound for the third run and must be stored
        // as NULL instead of the old 1.5.
        insert.clearBindings();
        insert.bind(0, viaStatement);
        insert.bind(1, qint64(102));
        insert.run();
    }
    // Numbers from 100 up keep out the measures 1 to 4 stored earlier in the same group. The
    // aliases g and d become the keys of the row maps.
    EXPECT_EQ(dbRows(QStringLiteral("SELECT \"param:250\", quote(\"Gas 1\") AS g, quote(\"param:254\") AS d "
                                    "FROM tabMeasures WHERE \"param:250\" >= 100 ORDER BY 1")),
              (QList<QVariantMap>{{{"param:250", 100}, {"g", "1.5"}, {"d", "NULL"}},
                                  {{"param:250", 101}, {"g", "1.5"}, {"d", "NULL"}},
                                  {{"param:250", 102}, {"g", "NULL"}, {"d", "NULL"}}}));

    // A query gives its row; run again with other values, another row.
    PreparedStatement find(gDB, QStringLiteral("SELECT \"Plant ID\", \"Group ID\" FROM tabGroups "
                                               "WHERE \"Group ID\" = ?"));
    ASSERT_TRUE(find.run({viaStatement}));
    EXPECT_EQ(find.value(0), QVariant(QStringLiteral("P")));
    EXPECT_EQ(find.value(1).toLongLong(), viaStatement);
    // No group has the number -1, so the second run returns false: the row of the first run must
    // not linger.
    EXPECT_FALSE(find.run({-1}));
    find.finish();
}

TEST_F(GasDb, APreparedStatementReportsABusyFileAndOtherFailuresAsTheHandleDoes)
{
    try {
        // The missing table is noticed while the statement is prepared, so the constructor itself
        // throws and there is no object to run.
        PreparedStatement bad(gDB, QStringLiteral("SELECT * FROM tabNothing"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrDatabase);
        EXPECT_TRUE(e.description().contains("no such table")) << e.description().toStdString();
        EXPECT_TRUE(e.description().endsWith("SELECT * FROM tabNothing"));
    }
    // This one prepares without trouble and fails only when run, because the parent is looked up
    // with the actual values.
    PreparedStatement orphan(gDB, QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") "
                                                 "VALUES (?, ?)"));
    try {
        orphan.run({QStringLiteral("no plant"), QStringLiteral("B")});
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrDatabase);
        EXPECT_TRUE(e.description().contains("FOREIGN KEY")) << e.description().toStdString();
    }

    gDB.exec("PRAGMA busy_timeout = 50");
    {
        // Prepared before the lock is taken, so the busy error can come only from run.
        PreparedStatement insert(gDB, QStringLiteral("INSERT INTO tabOperators (Name) VALUES (?)"));
        AnotherProgramsLock lock(gDB.path(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(lock.held());
        try {
            insert.run({QStringLiteral("Ann")});
            ADD_FAILURE() << "no error";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), kErrDatabaseBusy);
            EXPECT_TRUE(e.description().startsWith("Database busy: another program is using Gas.mdb"));
        }
        EXPECT_TRUE(lock.release());
        // Usable again once the lock is gone.
        insert.run({QStringLiteral("Bob")});
    }
    // Just Bob is stored: the refused run left nothing behind, and the same statement object could
    // be used again.
    EXPECT_EQ(tableCount("tabOperators"), 1);
}

// A connection belongs to the thread that opened it: its statement, handed
// to another thread, is refused there, writes nothing, and goes on working
// on its own thread.
TEST_F(GasDb, APreparedStatementIsRefusedOutsideTheThreadOfItsConnection)
{
    PreparedStatement insert(gDB, QStringLiteral("INSERT INTO tabOperators (Name) VALUES (?)"));
    // Fetched on the owning thread, so that what the other thread tests is the constructor's
    // refusal and not a call on gDB.
    const QSqlDatabase connection = gDB.handle();
    // A plain counter is enough: only the other thread writes it, and it is read after join.
    qint32 refused = 0;
    std::thread other([&] {
        for (const auto &use : std::initializer_list<std::function<void()>>{
                 [&] { insert.run({QStringLiteral("Ann")}); },
                 [&] { insert.bind(0, QStringLiteral("Ann")); },
                 [&] { insert.run(); },
                 [&] { insert.finish(); },
             }) {
            // Each use has its own try, so one refusal does not skip the rest. An exception
            // leaving the thread's function would end the whole process.
            try {
                use();
            } catch (const platform::Error &e) {
                if (e.number() == kErrDatabase)
                    ++refused;
            }
        }
        try {
            PreparedStatement elsewhere(connection, QStringLiteral("SELECT 1"));
        } catch (const platform::Error &e) {
            if (e.number() == kErrDatabase)
                ++refused;
        }
    });
    other.join();
    // Four uses of the existing statement plus one attempt to prepare a new one on the same
    // connection.
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(tableCount("tabOperators"), 0);
    insert.run({QStringLiteral("Bob")});
    EXPECT_EQ(tableCount("tabOperators"), 1);
}

// A large import in one transaction (65,535 measures of a download) grows
// the write-ahead log far beyond its usual size; once the log has been
// copied into the file, the next write cuts it back to a few MB.
TEST_F(GasDb, ALogGrownByALargeTransactionIsCutBackOnceCopiedIntoTheFile)
{
    // SQLite keeps the write-ahead log beside the database under the same name with "-wal" added.
    const QString log = gDB.path() + "-wal";
    {
        Transaction t(gDB);
        addPlant("P1");
        addBoiler("P1", "B1");
        const qint64 group = addGroup("P1", "B1", QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
        // Declared after the transaction, so it is destroyed first and no statement outlives the
        // transaction it ran in.
        PreparedStatement insert(
            gDB, "INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"param:254\", "
                 "\"Gas 1\", \"Gas 2\", \"Gas 3\", \"Gas 4\", \"Gas 5\", \"Gas 6\", "
                 "\"Gas 7\", \"Gas 8\", \"Gas 9\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QDateTime start(QDate(2024, 3, 12), QTime(10, 0));
        // Numbers run from 0 to 65534. One prepared statement serves all the rows, so the SQL is
        // parsed once.
        for (int n = 0; n < 65535; ++n)
            insert.run({group, n, toDbDate(start.addSecs(n)), 20.9 - n % 20, 100.0 + n, 0.5 * n,
                        1.5 * n, 2.5 * n, 3.5 * n, 4.5 * n, 5.5 * n, 6.5 * n});
        t.commit();
    }
    // Shows that the log really grew past the limit checked below; without this the size check
    // after the next write could pass with nothing cut back.
    ASSERT_GT(QFileInfo(log).size(), 6 * 1024 * 1024);
    // The small write that has to trigger the cut. It comes after the commit, as the log cannot be
    // reused while the large transaction is open.
    addPlant("P2");
    EXPECT_LE(QFileInfo(log).size(), 4 * 1024 * 1024);
    EXPECT_EQ(tableCount("tabMeasures"), 65535);
}

TEST(DatabaseOpen, NeverCreatesAFileAndRefusesOtherFiles)
{
    TestFolder folder;
    const QString missing = folder.file("Gas.mdb");
    // SQLite by default creates a file that is not there, so open has to prevent it: a wrong path
    // must give an error, not an empty database.
    EXPECT_THROW(gDB.open(missing), platform::Error);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(gDB.isOpen());

    // The file exists this time but its content is not SQLite's format. A failed open must also
    // leave gDB closed, which the next test counts on.
    const QString text = folder.write("Gas.mdb", "this is not a database, just some text........");
    EXPECT_THROW(gDB.open(text), platform::Error);
    EXPECT_FALSE(gDB.isOpen());
}

// ---- version check and upgrade ---------------------------------------------

// A database of an older program: the tables without the columns that later
// versions added, with some rows.
void makeOldDatabase(const QString &path, const char *version)
{
    // Starts from nothing, as the CREATE TABLE statements would fail on a file that already has
    // these tables.
    QFile::remove(path);
    {
        // A named connection, apart from the one behind gDB. The inner block destroys db and q
        // before removeDatabase, since Qt requires that no object still uses a connection being
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *sql : {
                 "CREATE TABLE tabPlants (\"Plant ID\" TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT, "
                 "Address TEXT, City TEXT, Telephone TEXT, Fax TEXT, \"Short Name\" TEXT, "
                 "\"Short Address\" TEXT, \"Short City\" TEXT)",
                 "CREATE TABLE tabGenerators (\"Plant ID\" TEXT, \"Boiler ID\" TEXT, Description "
                 "TEXT, Fuel INTEGER, \"Select for download\" INTEGER, InstrumentID INTEGER)",
                 "CREATE TABLE tabGroups (\"Group ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "\"Plant ID\" TEXT, \"Boiler ID\" TEXT, \"Starting date\" TEXT)",
                 "CREATE TABLE tabMeasures (\"Group ID\" INTEGER, \"param:250\" INTEGER, "
                 "\"Gas 1\" REAL)",
                 "CREATE TABLE tabFuels (\"Fuel number\" INTEGER, \"Fuel name\" TEXT)",
                 "CREATE TABLE tabFormtype (\"Formula type\" INTEGER, \"Formula name\" TEXT)",
                 "CREATE TABLE tabOperators (Name TEXT)",
                 "CREATE TABLE tabVersion (\"Database version\" TEXT)",
                 "INSERT INTO tabPlants (\"Plant ID\", Name) VALUES ('P1', 'Rossi')",
                 "INSERT INTO tabGenerators VALUES ('P1', 'B1', 'old boiler', 2, 1, 11)",
                 "INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\") VALUES "
                 "('P1', 'B1', '2020-05-01T10:00:00')",
                 "INSERT INTO tabMeasures VALUES (1, 0, 12.5)",
             })
            ASSERT_TRUE(q.exec(sql)) << sql;
        // A null version leaves tabVersion present but empty, which is a different case from a
        // file without the table.
        if (version) {
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tabVersion VALUES ('%1')").arg(version)));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("old");
}

// Unlike GasDb it opens nothing in SetUp, because each test picks the version of the file. The
// test calls openOld first.
class Upgrade : public ::testing::Test {
protected:
    void TearDown() override { gDB.close(); }
    void openOld(const char *version)
    {
        makeOldDatabase(folder.file("Gas.mdb"), version);
        gDB.open(folder.file("Gas.mdb"));
    }
    TestFolder folder;
};

TEST_F(Upgrade, OlderFileGainsEveryColumnKeepsItsRowsAndIsStamped)
{
    openOld("0.9.0");
    EXPECT_EQ(CheckDatabaseVersion(), VersionCheck::Upgraded);
    // Walks the upgrade's own list of columns, so a column added to that list is checked here
    // without a change to the test.
    for (const UpgradeColumn &c : upgradeColumns())
        EXPECT_TRUE(gDB.columns(c.table).contains(c.column)) << c.table << "." << c.column;
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'P1'").toString(), "Rossi");
    EXPECT_EQ(gDB.value("SELECT Description FROM tabGenerators").toString(), "old boiler");
    EXPECT_EQ(gDB.value("SELECT \"Gas 1\" FROM tabMeasures").toDouble(), 12.5);
    EXPECT_EQ(gDB.value("SELECT \"Database version\" FROM tabVersion").toString(), GetAppVersion());
    EXPECT_EQ(gDBVersion, GetAppVersion());

    // The added note columns hold text.
    gDB.exec("UPDATE tabPlants SET Note = ?, CAP = ?, PV = ?", {"call first", "20100", "MI"});
    // In SQL, joining text with a NULL gives NULL, so the full result proves that all three
    // columns were written and kept. The leading digits of "20100" stay part of the text.
    EXPECT_EQ(gDB.value("SELECT Note || CAP || PV FROM tabPlants").toString(), "call first20100MI");
    EXPECT_EQ(gDB.value("SELECT type FROM pragma_table_info('tabGroups') WHERE name = 'Note'")
                  .toString(),
              "TEXT");

    // A second start finds the file current.
    EXPECT_EQ(CheckDatabaseVersion(), VersionCheck::Current);
}

TEST_F(Upgrade, NewerFileIsNotDowngraded)
{
    openOld("99.0.0");
    // The file is accepted as it is, and the higher version must survive so the newer program
    // still recognises it.
    EXPECT_EQ(CheckDatabaseVersion(), VersionCheck::NewerKept);
    EXPECT_EQ(gDB.value("SELECT \"Database version\" FROM tabVersion").toString(), "99.0.0");
}

TEST_F(Upgrade, FileWithoutVersionTableIsRefused)
{
    openOld("0.9.0");
    gDB.exec("DROP TABLE tabVersion");
    EXPECT_EQ(CheckDatabaseVersion(), VersionCheck::NoVersionTable);
}

TEST_F(Upgrade, EmptyVersionTableIsAnErrorAndNothingIsStamped)
{
    openOld(nullptr);
    // The table is there but has no row, so the version is unknown. That throws instead of
    // counting as an old file, and no row may be added on the way out.
    EXPECT_THROW(CheckDatabaseVersion(), platform::Error);
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabVersion").toInt(), 0);
}

TEST_F(Upgrade, MissingTableLeavesTheVersionForTheNextStart)
{
    openOld("0.9.0");
    gDB.exec("DROP TABLE tabMeasures");
    // One table of the upgrade cannot be completed, so the old 0.9.0 stays in place; stamping the
    // new version would make the next check take the file for current.
    EXPECT_EQ(CheckDatabaseVersion(), VersionCheck::Incomplete);
    EXPECT_EQ(gDB.value("SELECT \"Database version\" FROM tabVersion").toString(), "0.9.0");
}

TEST_F(Upgrade, AddTableFieldIgnoresExistingColumnsAndMissingTables)
{
    openOld("0.9.0");
    // "Name" exists as text and is asked for as a number: the call must leave the column and its
    // content alone. The second call names an unknown table and must neither throw nor create it.
    AddTableField("tabPlants", "Name", dbSingle);
    AddTableField("tabNothing", "x", dbByte);
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants").toString(), "Rossi");
    EXPECT_FALSE(gDB.hasTable("tabNothing"));
}

} // namespace
