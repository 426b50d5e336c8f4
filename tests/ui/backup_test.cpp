#include "core/backup.h"
#include "tests/ui/fixture.h"
#include "ui/frmMDI.h"
#include "ui/startup.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>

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
    // A database file with some of the program's tables dropped.
    QString databaseWithout(const QStringList &tables, const QString &name)
    {
        const QString path = folder.file(name);
        QFile::copy(builtAppDir() + "/Gas.mdb", path);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
            db.setDatabaseName(path);
            db.open();
            for (const QString &t : tables)
                QSqlQuery(db).exec(QStringLiteral("DROP TABLE %1").arg(t));
            db.close();
        }
        QSqlDatabase::removeDatabase("edit");
        return path;
    }

    QPointer<frmMDI> frame;
    QStringList calls;
};

} // namespace

TEST(BackupName, IsMonthDayYearInTheUsersLanguage)
{
    EXPECT_EQ(DefaultBackupFileName(QDate(2004, 3, 5)), "Backup_Mar_5_2004");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(DefaultBackupFileName(QDate(2004, 12, 25)), "Backup_dic_25_2004");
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

    const QString garbage = folder.write("garbage.mdb", QByteArray(4096, 'x'));
    const QString truncated = folder.write("truncated.mdb", bytes(gasPath()).left(8192));
    const QString noFormtype = databaseWithout({"tabFormtype"}, "noformtype.mdb");
    const QString noVersion = databaseWithout({"tabVersion"}, "noversion.mdb");
    for (const QString &file : {garbage, truncated, noFormtype, noVersion,
                                folder.file("missing.mdb")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(isRestorableDatabase(file));
        dialogs.expectMessage(platform::Answer::No, "Make a backup copy");
        dialogs.expectOpenFile(file);
        dialogs.expectMessage(platform::Answer::Ok, "is not a database of this program");
        frame->menuItem("mnuRestore")->trigger();
        EXPECT_TRUE(gDB.isOpen());
        EXPECT_EQ(plants(), QStringList{"P1"});
        dialogs.clear();
    }
    gDB.close();
    EXPECT_EQ(bytes(gasPath()), before);
    // The seven tables alone make a valid database; the restore wants its version too.
    EXPECT_TRUE(isValidDatabase(noVersion));
    EXPECT_FALSE(isValidDatabase(noFormtype));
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
