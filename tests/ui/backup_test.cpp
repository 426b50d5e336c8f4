#include "analyser/portclaim.h"
#include "core/backup.h"
#include "core/utils.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"
#include "tests/ui/fixture.h"
#include "ui/clearcommand.h"
#include "ui/frmMDI.h"
#include "ui/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <unistd.h>

namespace {

class Backup : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        StartupSequence s({"cindral"});
        s.setShowSplash(false);
        s.run();
        frame = new frmMDI();
    }

    void addPlant(const QString &id)
    {
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)", {id, id});
    }
    QStringList plants() const
    {
        QStringList ids;
        QSqlQuery q = gDB.exec("SELECT \"Plant ID\" FROM tabPlants ORDER BY 1");
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }
    QByteArray bytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A copy of the shipped database changed by the statements.
    QString editedDatabase(const QString &name, const QStringList &statements)
    {
        const QString path = folder.file(name);
        QFile::remove(path);
        QFile::copy(freshDatabase(), path);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": "
                                         << q.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("edit");
        return path;
    }
    // Runs the restore command on a file, without the backup it offers.
    void restore(const QString &file, const QString &outcome)
    {
        dialogs.expectMessage(platform::Answer::No, "Make a backup copy");
        dialogs.expectOpenFile(file);
        dialogs.expectMessage(platform::Answer::Ok, outcome);
        frame->menuItem("mnuRestore")->trigger();
    }
    // The schema objects of the database in use: type, name and text.
    static QStringList schemaOf(const QSqlDatabase &db)
    {
        QStringList objects;
        QSqlQuery q(db);
        q.exec("SELECT type || ' ' || name || ': ' || IFNULL(sql, '') FROM sqlite_master "
               "ORDER BY type, name");
        while (q.next())
            objects << q.value(0).toString();
        return objects;
    }
    static QStringList shippedSchema()
    {
        QStringList objects;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shipped");
            db.setDatabaseName(freshDatabase());
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (db.open())
                objects = schemaOf(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("shipped");
        return objects;
    }

    QPointer<frmMDI> frame;
    QStringList calls;
};

} // namespace

TEST(BackupName, IsMonthDayYearInTheUsersLanguageAndAlwaysEndsInMdb)
{
    EXPECT_EQ(DefaultBackupFileName(QDate(2004, 3, 5)), "Backup_Mar_5_2004.mdb");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(DefaultBackupFileName(QDate(2004, 12, 25)), "Backup_dic_25_2004.mdb");
    // Languages whose month abbreviations end in a point: the name still
    // ends in ".mdb", so the restore's "*.mdb" filter finds the file.
    const struct {
        QLocale locale;
        int month;
    } cases[] = {
        {QLocale(QLocale::French, QLocale::France), 2},
        {QLocale(QLocale::German, QLocale::Germany), 10},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), 1},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        const QString month = c.locale.monthName(c.month, QLocale::ShortFormat);
        ASSERT_TRUE(month.endsWith('.')) << month.toStdString();
        const QString name = DefaultBackupFileName(QDate(2004, c.month, 5));
        EXPECT_EQ(name, "Backup_" + month + "_5_2004.mdb");
        EXPECT_EQ(QFileInfo(name).suffix(), "mdb");
        EXPECT_TRUE(QDir::match("*.mdb", name));
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(Backup, MakesTheBackupFolderAndAConsistentCopyWhileTheDatabaseIsOpen)
{
    addPlant("P1");
    ASSERT_FALSE(QDir(folder.file("Backup")).exists());
    const QString target = folder.file("Backup/copy.mdb");
    dialogs.expectSaveFile(target);
    dialogs.expectMessage(platform::Answer::Ok, "Database backup successfully completed");
    frame->menuItem("mnuMakeBackup")->trigger();

    const platform::FileRequest &asked = dialogs.fileRequests().value(0);
    EXPECT_EQ(asked.initialFolder, folder.file("Backup"));
    EXPECT_EQ(asked.fileName, DefaultBackupFileName(QDate::currentDate()));
    EXPECT_EQ(asked.title, "Choose File name to export");
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_EQ(asked.filters[0].Pattern, "*.mdb");
    EXPECT_EQ(asked.filters[0].Description, "Access Database File (*.mdb)");
    EXPECT_TRUE(isRestorableDatabase(target));

    // An earlier backup of the same name is replaced.
    addPlant("P2");
    dialogs.expectSaveFile(target);
    dialogs.expectMessage(platform::Answer::Ok, "successfully");
    frame->menuItem("mnuMakeBackup")->trigger();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
    db.setDatabaseName(target);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM tabPlants") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("copy");
}

// Names typed into the save dialog: the dialog adds ".mdb" only to a name
// without any point, so a name with points must still end in ".mdb", and the
// restore's open dialog must list the backup written under it.
TEST_F(Backup, TypedNamesAlwaysEndInMdbAndTheRestoreListsThem)
{
    const struct {
        const char *typed;
        const char *written;
    } cases[] = {
        {"Backup_dec._17_2026", "Backup_dec._17_2026.mdb"},
        {"Backup_févr._5_2004", "Backup_févr._5_2004.mdb"},
        {"site 4.2 before.upgrade", "site 4.2 before.upgrade.mdb"},
        {"Backup_Mar_5_2004.mdb", "Backup_Mar_5_2004.mdb"},
        {"Copy.MDB", "Copy.MDB"},
    };
    addPlant("P1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString written = folder.file("Backup/" + QString::fromUtf8(c.written));
        dialogs.clear();
        dialogs.expectSaveFile(folder.file("Backup/" + QString::fromUtf8(c.typed)));
        dialogs.expectMessage(platform::Answer::Ok, "Database backup successfully completed");
        frame->menuItem("mnuMakeBackup")->trigger();
        ASSERT_TRUE(isRestorableDatabase(written));
        EXPECT_EQ(QDir(folder.file("Backup")).entryList(QDir::Files).count(
                      QString::fromUtf8(c.written)),
                  1);

        // The restore offers the backups its filter lists in its folder.
        addPlant("P2");
        dialogs.clear();
        dialogs.expectMessage(platform::Answer::No, "Make a backup copy");
        dialogs.expectOpenFile(written);
        dialogs.expectMessage(platform::Answer::Ok, "Database restore successfully completed.");
        frame->menuItem("mnuRestore")->trigger();
        const platform::FileRequest &open = dialogs.fileRequests().value(0);
        QStringList patterns;
        for (const platform::FileFilter &f : open.filters)
            patterns << f.Pattern.split(';');
        EXPECT_TRUE(QDir(open.initialFolder).entryList(patterns, QDir::Files)
                        .contains(QString::fromUtf8(c.written)));
        EXPECT_EQ(plants(), QStringList{"P1"});
    }
}

TEST_F(Backup, TheDatabaseInUseIsNeverItsOwnTarget)
{
    addPlant("P1");
    const QString hardLink = folder.file("hard.mdb");
    ASSERT_EQ(::link(QFile::encodeName(gasPath()).constData(),
                     QFile::encodeName(hardLink).constData()),
              0);
    const QString symLink = folder.file("Backup/link.mdb");
    QDir().mkpath(folder.file("Backup"));
    ASSERT_TRUE(QFile::link(gasPath(), symLink));
    const QString folderLink = folder.file("alias");
    ASSERT_TRUE(QFile::link(folder.path(), folderLink));
    const QString before = QFileInfo(gasPath()).canonicalFilePath();

    for (const QString &target : {gasPath(), folder.path() + "/./Gas.mdb", folderLink + "/Gas.mdb",
                                  symLink, hardLink}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_TRUE(IsDatabaseInUse(target));
        EXPECT_FALSE(BackupDatabaseTo(target));
        dialogs.expectSaveFile(target);
        dialogs.expectMessage(platform::Answer::Ok,
                              "The backup cannot be written over the database in use");
        frame->menuItem("mnuMakeBackup")->trigger();
        EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Critical);
        dialogs.clear();
        // The program goes on writing to its database.
        addPlant("P" + QString::number(plants().size() + 1));
    }
    EXPECT_EQ(plants().size(), 6);
    EXPECT_EQ(QFileInfo(gasPath()).canonicalFilePath(), before);
    EXPECT_TRUE(QFileInfo(symLink).isSymLink());
    EXPECT_FALSE(IsDatabaseInUse(folder.file("Backup/other.mdb")));
    gDB.close();
    gDB.open(gasPath());
    EXPECT_EQ(plants().size(), 6); // every write reached the file
}

// The database in use is no copy of itself: chosen as the file to restore,
// by any name that reaches it, it is refused with that reason (a retry
// would never mend it), and the program goes on with it as it was.
TEST_F(Backup, TheDatabaseInUseIsNeverRestoredFromItself)
{
    addPlant("P1");
    const QString hardLink = folder.file("hard.mdb");
    ASSERT_EQ(
        ::link(QFile::encodeName(gasPath()).constData(), QFile::encodeName(hardLink).constData()),
        0);
    QDir().mkpath(folder.file("Backup"));
    const QString symLink = folder.file("Backup/link.mdb");
    ASSERT_TRUE(QFile::link(gasPath(), symLink));
    const QString folderLink = folder.file("alias");
    ASSERT_TRUE(QFile::link(folder.path(), folderLink));
    const QString before = QFileInfo(gasPath()).canonicalFilePath();

    for (const QString &source : {gasPath(), folderLink + "/Gas.mdb", symLink, hardLink}) {
        SCOPED_TRACE(source.toStdString());
        dialogs.expectMessage(platform::Answer::No, "Make a backup copy");
        dialogs.expectOpenFile(source);
        dialogs.expectMessage(platform::Answer::Ok,
                              "The database in use cannot be restored from itself");
        frame->menuItem("mnuRestore")->trigger();
        ASSERT_EQ(dialogs.messages().size(), 2) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.messages().value(1).icon, platform::Icon::Critical);
        dialogs.clear();
        ASSERT_TRUE(gDB.isOpen());
        addPlant("P" + QString::number(plants().size() + 1));
    }
    EXPECT_EQ(plants().size(), 5);
    EXPECT_EQ(QFileInfo(gasPath()).canonicalFilePath(), before);

    // A backup of it is restored.
    const QString saved = folder.file("Backup/saved.mdb");
    ASSERT_TRUE(BackupDatabaseTo(saved));
    addPlant("P6");
    restore(saved, "Database restore successfully completed.");
    EXPECT_EQ(plants().size(), 5);
}

// A backup named after the translations or the default fuels would replace
// them with a copy of Gas.mdb.
TEST_F(Backup, NoOtherDatabaseFileOfTheProgramIsItsTarget)
{
    folder.copyFromApp("Fuels.mdb");
    for (const char *name : {"Language.mdb", "Language", "Fuels.mdb"}) {
        SCOPED_TRACE(name);
        const QString target = folder.file(QString::fromLatin1(name));
        const QString named = target.endsWith(".mdb") ? target : target + ".mdb";
        const QString before = fileStamp(named);
        dialogs.expectSaveFile(target);
        dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
        frame->menuItem("mnuMakeBackup")->trigger();
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(fileStamp(named).toStdString(), before.toStdString());
        dialogs.clear();
    }
}

TEST_F(Backup, CancelDoesNothingAndAFailureIsReported)
{
    dialogs.expectSaveFile(QString()); // cancelled
    frame->menuItem("mnuMakeBackup")->trigger();
    EXPECT_TRUE(dialogs.messages().isEmpty());

    dialogs.expectSaveFile(folder.file("no such folder/copy.mdb"));
    dialogs.expectMessage(platform::Answer::Ok, "Database backup has failed, Please retry.");
    frame->menuItem("mnuMakeBackup")->trigger();
    EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Critical);
}

TEST_F(Backup, RestoreBringsBackTheSavedDataAndReopensTheProgramState)
{
    registerFake("frmAnalysisSel", &calls);
    registerFake("frmfuels", &calls);
    addPlant("P1");
    const QString saved = folder.file("Backup/saved.mdb");
    QDir().mkpath(folder.file("Backup"));
    ASSERT_TRUE(BackupDatabaseTo(saved));
    addPlant("P2");
    Windows::show("frmfuels");
    calls.clear();

    dialogs.expectMessage(platform::Answer::No, "Do you want to make a Backup copy now ?");
    dialogs.expectOpenFile(saved);
    dialogs.expectMessage(platform::Answer::Ok, "Database restore successfully completed.");
    frame->menuItem("mnuRestore")->trigger();

    EXPECT_EQ(dialogs.fileRequests().value(0).title, "Choose the DB file that will be restored.");
    EXPECT_TRUE(dialogs.fileRequests().value(0).fileName.isEmpty());
    EXPECT_TRUE(gDB.isOpen());
    EXPECT_EQ(plants(), QStringList{"P1"});
    // Every other window was closed; the selector is shown again.
    EXPECT_TRUE(frame);
    EXPECT_EQ(calls, QStringList{"frmfuels.unload"});
    EXPECT_NE(Windows::loaded("frmAnalysisSel"), nullptr);
    EXPECT_EQ(Windows::loaded("frmfuels"), nullptr);
    EXPECT_FALSE(QFile::exists(gasPath() + "-journal"));
}

TEST_F(Backup, RestoreAndClearAllWaitWhileATransferHoldsThePort)
{
    addPlant("P1");
    const QString saved = folder.file("saved.mdb");
    ASSERT_TRUE(BackupDatabaseTo(saved));
    addPlant("P2");
    const QByteArray before = bytes(gasPath());
    // A transfer whose window was closed while it gives the port back.
    PortClaim transfer = PortClaim::acquire(5, QStringLiteral("transfer"));
    struct Command {
        const char *what;
        std::function<void()> run;
    } commands[] = {
        {"restore", [&] { frame->menuItem("mnuRestore")->trigger(); }},
        {"clear all (options)", [] { RunClearAllCommand(ClearAllCommand::Options); }},
        {"clear all (about)", [] { RunClearAllCommand(ClearAllCommand::About); }},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        dialogs.expectMessage(platform::Answer::Ok, "A transfer with the analyser is running");
        c.run();
        ASSERT_EQ(dialogs.messages().size(), 1); // no question, no file dialog
        EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::Information);
        EXPECT_TRUE(dialogs.fileRequests().isEmpty());
        EXPECT_EQ(plants(), (QStringList{"P1", "P2"}));
        EXPECT_EQ(bytes(gasPath()), before);
    }

    // Once the port is given back the restore runs as ever.
    transfer.release();
    dialogs.clear();
    restore(saved, "Database restore successfully completed.");
    EXPECT_EQ(plants(), QStringList{"P1"});
}

// A backup and a restore, through the menu: the program's hold on Gas.mdb
// stays whole (or is taken again on the restored file), as another program
// sees it, and what the program writes afterwards is what others read.
TEST_F(Backup, TheProgramsHoldOnTheFileStaysThroughABackupAndARestore)
{
    addPlant("P1");
    const QString saved = folder.file("Backup/held.mdb");
    QDir().mkpath(folder.file("Backup"));
    dialogs.expectSaveFile(saved);
    dialogs.expectMessage(platform::Answer::Ok, "Database backup successfully completed.");
    frame->menuItem("mnuMakeBackup")->trigger();
    EXPECT_TRUE(ThisProcessHoldsTheLockOn(gasPath())) << "after the backup";
    addPlant("P2");
    restore(saved, "Database restore successfully completed.");
    EXPECT_TRUE(ThisProcessHoldsTheLockOn(gasPath())) << "after the restore";
    addPlant("P3");
    QString rows;
    ASSERT_TRUE(AnotherProcessReads(gasPath(), "SELECT \"Plant ID\" FROM tabPlants ORDER BY 1", &rows));
    EXPECT_EQ(rows.toStdString(), "P1\nP3\n");
}

TEST_F(Backup, RestoreOfferRunsTheBackupFirstAndItsCancelStillRestores)
{
    addPlant("P1");
    const QString saved = folder.file("saved.mdb");
    ASSERT_TRUE(BackupDatabaseTo(saved));
    addPlant("P2");
    dialogs.expectMessage(platform::Answer::Yes, "Make a backup copy");
    dialogs.expectSaveFile(QString()); // the backup is cancelled
    dialogs.expectOpenFile(saved);
    dialogs.expectMessage(platform::Answer::Ok, "successfully completed");
    frame->menuItem("mnuRestore")->trigger();
    EXPECT_EQ(plants(), QStringList{"P1"});
}

TEST_F(Backup, BadFilesAreRefusedWithoutTouchingTheDatabase)
{
    addPlant("P1");
    gDB.close();
    const QByteArray before = bytes(gasPath());
    gDB.open(gasPath());

    const struct {
        const char *name;
        QStringList edits;
    } edited[] = {
        {"noformtype.mdb", {"DROP TABLE tabFormtype"}},
        {"noversion.mdb", {"DROP TABLE tabVersion"}},
        // Columns: one the upgrade never adds is missing, one too many, one
        // that the engine computes (hidden from the plain column list).
        {"nodecimal.mdb", {"ALTER TABLE tabGroups DROP COLUMN \"param:200\""}},
        {"extracolumn.mdb", {"ALTER TABLE tabMeasures ADD COLUMN \"param:999\" REAL"}},
        {"generated.mdb",
         {"ALTER TABLE tabPlants ADD COLUMN Shown TEXT GENERATED ALWAYS AS (Name) VIRTUAL"}},
        // Tables: one of another program, one named in another letter case.
        {"extratable.mdb", {"CREATE TABLE tabOther (x)"}},
        {"lettercase.mdb",
         {"ALTER TABLE tabOperators RENAME TO moved", "ALTER TABLE moved RENAME TO TABOPERATORS"}},
        // The version: no row, two rows, no text.
        {"emptyversion.mdb", {"DELETE FROM tabVersion"}},
        {"twoversions.mdb", {"INSERT INTO tabVersion VALUES ('0.9.0')"}},
        {"nullversion.mdb", {"UPDATE tabVersion SET \"Database version\" = NULL"}},
        {"blankversion.mdb", {"UPDATE tabVersion SET \"Database version\" = ' '"}},
    };
    QStringList files = {folder.write("garbage.mdb", QByteArray(4096, 'x')),
                         folder.write("truncated.mdb", bytes(gasPath()).left(8192)),
                         folder.file("missing.mdb")};
    for (const auto &e : edited)
        files << editedDatabase(e.name, e.edits);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(isRestorableDatabase(file));
        restore(file, "is not a database of this program");
        EXPECT_TRUE(gDB.isOpen());
        EXPECT_EQ(plants(), QStringList{"P1"});
        dialogs.clear();
    }
    gDB.close();
    EXPECT_EQ(bytes(gasPath()), before);
    // The seven tables alone make a valid database; the restore wants its version too.
    EXPECT_TRUE(isValidDatabase(folder.file("noversion.mdb")));
    EXPECT_FALSE(isValidDatabase(folder.file("noformtype.mdb")));
}

TEST_F(Backup, AFileOfAnOlderProgramIsRestoredIntoTheProgramsSchema)
{
    // Without some of the columns that the upgrade adds, under a name that
    // needs care (blanks, "#", "?").
    const QString old = editedDatabase(
        "old copy #1?.mdb",
        {"DROP VIEW QuerySelecttoDownload", // an older file had none with PV
         "ALTER TABLE tabPlants DROP COLUMN PV", "ALTER TABLE tabGroups DROP COLUMN Note",
         "ALTER TABLE tabMeasures DROP COLUMN \"param:248\"",
         "UPDATE tabVersion SET \"Database version\" = '0.9.0'",
         "INSERT INTO tabPlants (\"Plant ID\", Name, CAP) VALUES ('Old', 'Rossi', '20100')",
         "INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES ('Old', 'B1')",
         "INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\") VALUES ('Old', 'B1')",
         "INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"Gas 1\") VALUES (1, 0, 12.5)"});
    ASSERT_TRUE(isRestorableDatabase(old));
    addPlant("New");
    restore(old, "Database restore successfully completed.");

    EXPECT_EQ(plants(), QStringList{"Old"});
    EXPECT_EQ(gDB.value("SELECT Name || CAP FROM tabPlants").toString(), "Rossi20100");
    EXPECT_EQ(gDB.value("SELECT \"Gas 1\" FROM tabMeasures").toDouble(), 12.5);
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabFormtype").toInt(), 4);
    // Every column, in the program's order; the version of the program.
    EXPECT_EQ(gDB.columns("tabPlants").last(), "PV");
    EXPECT_EQ(gDB.columns("tabGroups").size(), 58);
    EXPECT_TRUE(gDB.columns("tabMeasures").contains("param:248"));
    EXPECT_EQ(gDB.value("SELECT \"Database version\" FROM tabVersion").toString(), GetAppVersion());
}

TEST_F(Backup, NothingTheChosenFileCarriesBesidesItsRowsIsTakenOver)
{
    // A trigger that empties the plants when a boiler is added, views and an
    // index of its own, a view of the program defined otherwise; and an
    // AutoNumber that went further than the rows left.
    const QString carrier = editedDatabase(
        "carrier.mdb",
        {"INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')",
         "INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES ('P1', 'B1')",
         "INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\") VALUES (7, 'P1', 'B1')",
         "DELETE FROM tabGroups",
         "INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\") VALUES (3, 'P1', 'B1')",
         "INSERT INTO tabOperators (Name) VALUES ('Ann')",
         "CREATE TRIGGER wipe AFTER INSERT ON tabGenerators BEGIN DELETE FROM tabPlants; END",
         "CREATE TRIGGER wipeOnDelete AFTER DELETE ON tabOperators BEGIN DELETE FROM tabPlants; END",
         "CREATE VIEW extra AS SELECT 1",
         "CREATE INDEX idxCity ON tabPlants (City)",
         "DROP VIEW Qrymaxdate",
         "CREATE VIEW Qrymaxdate AS SELECT 'x' AS \"Plant ID\", 'y' AS \"Boiler ID\", 'z' AS maxdate"});
    ASSERT_TRUE(isRestorableDatabase(carrier));
    restore(carrier, "Database restore successfully completed.");

    EXPECT_EQ(schemaOf(gDB.handle()), shippedSchema());
    EXPECT_EQ(plants(), QStringList{"P1"});
    gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES ('P1', 'B2')");
    gDB.exec("DELETE FROM tabOperators");
    EXPECT_EQ(plants(), QStringList{"P1"});
    EXPECT_EQ(gDB.insert("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\") VALUES ('P1', 'B1')"),
              8);
    EXPECT_EQ(gDB.value("SELECT \"Plant ID\" FROM Qrymaxdate").toString(), "P1");
}

// Another program that has Gas.mdb open, holding a lock or only reading now
// and then, would go on writing to the file a restore replaces, and lose
// what it writes: the restore is refused with its failure message, and the
// database in use stays, that program's later writes in it.
TEST_F(Backup, RestoreIsRefusedWhileAnotherProgramHasTheDatabaseOpen)
{
    addPlant("P1");
    const QString saved = folder.file("saved.mdb");
    ASSERT_TRUE(BackupDatabaseTo(saved));
    addPlant("P2");
    const struct {
        const char *what;
        const char *statement;
        const char *thenWrites;
    } others[] = {
        {"holding a lock", "BEGIN IMMEDIATE",
         "INSERT INTO tabPlants (\"Plant ID\") VALUES ('P3'); COMMIT"},
        {"reading now and then", "SELECT COUNT(*) FROM tabPlants",
         "INSERT INTO tabPlants (\"Plant ID\") VALUES ('P3')"},
    };
    for (const auto &o : others) {
        SCOPED_TRACE(o.what);
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(gasPath());
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(o.statement));
        dialogs.clear();
        restore(saved, "Database restore has failed, Please retry.");
        EXPECT_EQ(dialogs.messages().value(1).icon, platform::Icon::Critical);
        EXPECT_TRUE(gDB.isOpen());
        for (const QString &sql : QString::fromLatin1(o.thenWrites).split("; "))
            EXPECT_TRUE(QSqlQuery(other).exec(sql)) << sql.toStdString();
        EXPECT_EQ(plants(), (QStringList{"P1", "P2", "P3"}));
        gDB.exec("DELETE FROM tabPlants WHERE \"Plant ID\" = 'P3'");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other program");
    }
    // Once the other program has let go of it, the restore runs.
    dialogs.clear();
    restore(saved, "Database restore successfully completed.");
    EXPECT_EQ(plants(), QStringList{"P1"});
}

// A copy of Gas.mdb alone, without the log beside it, as the user takes it
// after a backup or once the program has ended, holds every change: both
// copy the log into the file first.
TEST_F(Backup, ABackupAndTheEndOfTheProgramCopyTheLogIntoTheFile)
{
    const struct {
        const char *what;
        std::function<void()> run;
    } commands[] = {
        {"a backup",
         [this] {
             dialogs.expectSaveFile(folder.file("Backup/copy.mdb"));
             dialogs.expectMessage(platform::Answer::Ok, "Database backup successfully completed");
             frame->menuItem("mnuMakeBackup")->trigger();
         }},
        {"the end of the program",
         [this] {
             dialogs.expectMessage(platform::Answer::Yes, "Exit from program");
             EXPECT_TRUE(frame->close());
         }},
    };
    int added = 0;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 20; ++i)
            addPlant(QStringLiteral("P%1").arg(++added));
        ASSERT_GT(QFileInfo(gasPath() + "-wal").size(), 0);
        dialogs.clear();
        c.run();
        EXPECT_EQ(QFileInfo(gasPath() + "-wal").size(), 0);
        const QString copy = folder.file("copy of Gas.mdb");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(gasPath(), copy));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
            db.setDatabaseName(copy);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM tabPlants") && q.next());
            EXPECT_EQ(q.value(0).toInt(), added);
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("copy");
    }
}

// The end of the program waits for no other program: one that reads
// Gas.mdb keeps the rest of the log back (the next start reads it), and
// the program ends at once, not once that program's read is over: the
// engine never sleeps on the window thread for the reader's lock.
TEST_F(Backup, TheEndOfTheProgramWaitsForNoOtherProgramsRead)
{
    EngineWaits waits;
    std::promise<void> reading;
    std::promise<void> ended; // the end of the program has returned
    std::atomic<bool> readOver{false};
    std::thread other([&, path = gasPath(), over = ended.get_future()] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec("BEGIN");
            q.exec("SELECT COUNT(*) FROM tabPlants");
            q.next();
            reading.set_value();
            // Until the program has ended; the limit only bounds a failure.
            over.wait_for(std::chrono::seconds(60));
            q.exec("COMMIT");
            readOver = true;
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("reader");
    });
    reading.get_future().wait();
    for (int i = 0; i < 20; ++i)
        addPlant(QStringLiteral("P%1").arg(i));

    dialogs.expectMessage(platform::Answer::Yes, "Exit from program");
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(readOver) << "the end of the program waited for the other read";
    EXPECT_EQ(waits.of(QThread::currentThreadId()), 0)
        << "the end of the program waited for a lock";
    // What the reader keeps back is still in the log, for the next start.
    EXPECT_GT(QFileInfo(gasPath() + "-wal").size(), 0);
    ended.set_value();
    other.join();
}

TEST_F(Backup, FailedCopyKeepsTheDatabaseInUse)
{
    addPlant("P1");
    const QString saved = folder.file("saved.mdb");
    ASSERT_TRUE(BackupDatabaseTo(saved));
    gDB.close();
    const QByteArray before = bytes(gasPath());
    // A target the copy cannot replace: its folder refuses new files.
    EXPECT_FALSE(ReplaceDatabaseFile(saved, folder.file("no such folder/Gas.mdb")));
    EXPECT_FALSE(ReplaceDatabaseFile(folder.file("missing.mdb"), gasPath()));
    EXPECT_EQ(bytes(gasPath()), before);
    QStringList left = QDir(folder.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

namespace {

// On a desktop with a window manager.
class BackupOnX11 : public Backup {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        Backup::SetUp();
        registerFake("frmAnalysisSel", &calls);
        frame->resize(900, 650);
        frame->show();
        ASSERT_TRUE(desktop::makeActive(frame));
    }
};

} // namespace

// Each box and file dialog of the backup and the restore, answered with
// the keys as the user answers it, belongs to the frame the command was
// chosen in: in front of it, on top of every window, over its middle. Most
// come right after another dialog has closed, while the desktop has not
// made the frame active again.
TEST_F(BackupOnX11, EveryDialogOfTheBackupAndTheRestoreStandsInFrontOfTheFrame)
{
    addPlant("P1");
    QDir().mkpath(folder.file("Backup"));
    ASSERT_TRUE(BackupDatabaseTo(folder.file("Backup/saved.mdb")));
    addPlant("P2");
    const struct {
        const char *command;
        QStringList keys;  // per dialog: the text typed before Enter, or "Escape"
        QStringList texts; // of the message boxes, in order
    } cases[] = {
        {"mnuMakeBackup", {"", ""}, {"Database backup successfully completed."}},
        {"mnuRestore",
         {"Escape", "saved.mdb", ""},
         {"Make a backup copy of the database in use before restoring. Do you want to make a "
          "Backup copy now ?",
          "Database restore successfully completed."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QStringList shown;
        QStringList misplaced;
        desktop::DialogAnswerer answerer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            shown << (box ? box->text() : QStringLiteral("(file dialog)"));
            const bool active = desktop::waitUntilActive(dialog);
            const QString why = desktop::notInFrontOf(dialog, frame);
            if (!why.isEmpty() || !active)
                misplaced << shown.last() + QStringLiteral(": ") + why
                                 + (active ? "" : " (not active)");
            const QString keys = c.keys.value(shown.size() - 1);
            if (keys == QLatin1String("Escape")) {
                desktop::typeKeys(QKeySequence(Qt::Key_Escape));
                return;
            }
            desktop::typeText(keys);
            desktop::typeKeys(QKeySequence(Qt::Key_Return));
        });
        frame->menuItem(c.command)->trigger();
        EXPECT_EQ(shown.size(), c.keys.size()) << shown.join(" | ").toStdString();
        QStringList boxes = shown;
        boxes.removeAll(QStringLiteral("(file dialog)"));
        EXPECT_EQ(boxes, c.texts);
        EXPECT_EQ(misplaced.join("\n").toStdString(), "");
        ASSERT_TRUE(frame);
        ASSERT_TRUE(desktop::makeActive(frame));
    }
    EXPECT_EQ(plants(), QStringList{"P1"}); // restored
}
