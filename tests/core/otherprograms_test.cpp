// The program's hold on Gas.mdb while other programs read it, copy its log
// into it or start a second time: every row committed is in the file at the
// end, whoever visited the file in between.
#include "core/database.h"
#include "core/dbfile.h"
#include "core/dbworker.h"
#include "tests/support/db_helpers.h"
#include "tests/support/open_guard.h"
#include "tests/support/test_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace {

// What another program does to the file in one visit.
struct Visit {
    const char *name;
    const char *sql;
};

class OtherPrograms : public ::testing::TestWithParam<Visit> {
protected:
    void SetUp() override
    {
        path = folder.copyFromApp("Gas.mdb");
        gDB.open(path);
        gDB.useWriteAheadLog();
    }
    void TearDown() override { gDB.close(); }

    static void addOperator(Database &db, const QString &name)
    {
        db.exec("INSERT INTO tabOperators (Name) VALUES (?)", {name});
    }

    // The rows of a file the program has closed, and whether it is whole.
    static QStringList operatorsAfterTheEnd(const QString &file, QString *integrity)
    {
        QStringList names;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "after the end");
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec("PRAGMA integrity_check");
            *integrity = q.next() ? q.value(0).toString() : q.lastError().text();
            q.exec("SELECT Name FROM tabOperators ORDER BY Name");
            while (q.next())
                names << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("after the end");
        return names;
    }

    TestFolder folder;
    QString path;
};

TEST_P(OtherPrograms, NothingCommittedIsLostWhenAnotherProgramVisitsBetweenWrites)
{
    {
        DatabaseWorker worker(path);
        // The window thread's handle and the worker's connection both write.
        addOperator(gDB, "A window thread");
        ASSERT_EQ(worker.run([](Database &db) { addOperator(db, "A worker"); }).number(), 0);
        ASSERT_TRUE(ThisProcessHoldsTheLockOn(path)) << "after the worker opened its connection";

        QString rows;
        ASSERT_TRUE(AnotherProcessReads(path, GetParam().sql, &rows));
        // The log stays while the program runs: the other program was not the last one.
        EXPECT_TRUE(QFileInfo::exists(path + "-wal")) << "removed by " << GetParam().name;
        EXPECT_TRUE(ThisProcessHoldsTheLockOn(path)) << "after " << GetParam().name;

        addOperator(gDB, "B window thread");
        ASSERT_EQ(worker.run([](Database &db) { addOperator(db, "B worker"); }).number(), 0);
        QString seen;
        ASSERT_TRUE(AnotherProcessReads(path, "SELECT COUNT(*) FROM tabOperators", &seen));
        EXPECT_EQ(seen.trimmed().toStdString(), "4") << "what other programs read";
    }
    // The end of the program, as the main frame ends it.
    gDB.checkpoint(Database::OthersHold::GoOn);
    gDB.close();

    QString integrity;
    EXPECT_EQ(operatorsAfterTheEnd(path, &integrity).join(", ").toStdString(),
              "A window thread, A worker, B window thread, B worker");
    EXPECT_EQ(integrity.toStdString(), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Visits, OtherPrograms,
    ::testing::Values(Visit{"a read", "SELECT COUNT(*) FROM tabMeasures"},
                      Visit{"a checkpoint", "PRAGMA wal_checkpoint(TRUNCATE)"}),
    [](const ::testing::TestParamInfo<Visit> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(' ', '_');
        return name.toStdString();
    });

// A name the user types in a file dialog reaches a database file of the
// program in many ways; each is known, and nothing else is.
TEST(ProgramDatabaseFiles, AreKnownByEveryNameThatReachesThem)
{
    TestFolder folder; // the program folder
    const QString gas = folder.copyFromApp("Gas.mdb");
    gDB.open(gas);
    gDB.useWriteAheadLog();
    gDB.value("SELECT COUNT(*) FROM tabPlants");
    ASSERT_TRUE(QFile::link(folder.path(), folder.file("alias")));
    ASSERT_EQ(::link(QFile::encodeName(gas).constData(),
                     QFile::encodeName(folder.file("hard.mdb")).constData()),
              0);
    QDir().mkpath(folder.file("Plants"));
    const struct {
        const char *name;
        bool database;
    } cases[] = {
        {"Gas.mdb", true},           {"./Gas.mdb", true},          {"Plants/../Gas.mdb", true},
        {"none/../Gas.mdb", true},   {"alias/Gas.mdb", true},      {"hard.mdb", true},
        {"Gas.mdb-wal", true},       {"Gas.mdb-shm", true},        {"Gas.mdb-journal", true},
        {"Language.mdb", true},      {"Fuels.mdb", true},          {"Fuels.mdb-wal", true},
        {"gas.mdb", false},          {"Gas.mdb.csv", false},       {"Plants/Gas.mdb", false},
        {"Gas.mdb-walk", false},     {"Backup/Backup.mdb", false}, {"Language.csv", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsProgramDatabaseFile(folder.file(QString::fromLatin1(c.name))), c.database);
    }
    EXPECT_FALSE(IsProgramDatabaseFile(QString()));
    gDB.close();
}

// The guard of the tests sees each open of a file the engine has open by
// other code of the process, Qt's content sniffing among them, and passes
// over the engine's own opens and the files it no longer has open.
TEST(OpenGuardOfTheTests, SeesOtherCodesOpensOfTheEnginesFilesOnly)
{
    TestFolder folder;
    const QString gas = folder.copyFromApp("Gas.mdb");
    const QString other = folder.write("Config.ini", "[Language]\n");
    gDB.open(gas);
    gDB.useWriteAheadLog();
    gDB.exec("INSERT INTO tabOperators (Name) VALUES ('A')");
    ASSERT_TRUE(QFileInfo::exists(gas + "-shm"));
    {
        OpenGuard guard;
        {
            DatabaseWorker worker(gas); // another connection of the engine
            ASSERT_EQ(worker
                          .run([](Database &db) {
                              db.exec("INSERT INTO tabOperators (Name) VALUES ('B')");
                          })
                          .number(),
                      0);
        }
        EXPECT_TRUE(openguard::engineHasOpen(gas));
        EXPECT_TRUE(openguard::engineHasOpen(gas + "-shm"));
        EXPECT_TRUE(guard.seen().isEmpty()) << "the engine's own";

        QFile(other).open(QIODevice::ReadOnly);
        EXPECT_TRUE(guard.seen().isEmpty()) << "a file the engine does not have open";

        // A file type told by the first bytes of a file whose name says nothing.
        QMimeDatabase().mimeTypeForFile(gas + "-wal");
        QStringList seen = guard.seen();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen.at(0).endsWith("Gas.mdb-wal by libQt6Core.so.6"))
            << seen.at(0).toStdString();

        QFile(folder.path() + "/./Gas.mdb-shm").open(QIODevice::ReadOnly);
        if (FILE *f = std::fopen(QFile::encodeName(gas).constData(), "rb"))
            std::fclose(f);
        seen = guard.seen();
        ASSERT_EQ(seen.size(), 2);
        EXPECT_TRUE(seen.at(0).endsWith("/./Gas.mdb-shm by libQt6Core.so.6"));
        EXPECT_TRUE(seen.at(1).endsWith("/Gas.mdb by core_tests")) << seen.at(1).toStdString();
    }
    gDB.close();
    EXPECT_FALSE(openguard::engineHasOpen(gas));
    OpenGuard guard;
    QFile(gas).open(QIODevice::ReadOnly);
    EXPECT_TRUE(guard.seen().isEmpty()) << "a file the engine has closed";
}

} // namespace
