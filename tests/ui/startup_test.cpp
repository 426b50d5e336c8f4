/*
 * Runs the start-up sequence on a temporary program folder and checks what it leaves: the open
 * database, loaded tables, messages, the instance lock and the files. A typical test spoils one
 * thing in the folder, tells the scripted dialogs which message to expect and runs the sequence,
 * which throws ProgramEnded when the program must end. Tests of a second start launch the real
 * program as a process instead. gDB, gErr, gDebugMode and the instance lock are global and outlast
 * a run, so a test that runs the sequence repeatedly closes the database in between.
 */
#include "core/appstate.h"
#include "core/database.h"
#include "core/dbworker.h"
#include "core/language.h"
#include "core/params.h"
#include "core/settings.h"
#include "core/startupsteps.h"
#include "core/utils.h"
#include "platform/settingsstore.h"
#include "tests/support/db_helpers.h"
#include "tests/support/disk_conditions.h"
#include "tests/support/language_db.h"
#include "tests/ui/fixture.h"
#include "ui/formutils.h"
#include "ui/frmMDI.h"
#include "ui/frmSplash.h"
#include "ui/frmconfig.h"
#include "ui/runsetup.h"
#include "ui/startup.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Starts the program in two ways: as a process of its own, judged by how it ends, or as the
// sequence inside the test, which leaves the program's globals open to inspection.
class Startup : public ProgramFolderTest {
protected:
    // The real program started on the test's program folder, as a second
    // start by the technician: it must end by itself, normally and with 0.
    testing::AssertionResult secondStartEndsAtOnce()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The home variable leads the program to the test's folder and the offscreen platform
        // spares it a display. The settings directory lies inside the folder too, so a test can
        // see whether any settings were written.
        env.insert("CINDRAL_HOME", folder.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", folder.file("config"));
        program.setProcessEnvironment(env);
        program.start(builtAppDir() + "/cindral", {});
        if (!program.waitForStarted(30000))
            return testing::AssertionFailure() << "the program did not start";
        if (!program.waitForFinished(60000)) {
            // A program that stays up is ended here and waited for, so that it does not go on
            // using the folder after the test.
            program.kill();
            program.waitForFinished();
            return testing::AssertionFailure() << "the second start did not end";
        }
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            return testing::AssertionFailure() << "the second start ended with " << program.exitCode();
        return testing::AssertionSuccess();
    }

    // Runs the sequence; true when it ended the program.
    bool runEnds(bool splash = false, QStringList args = {QStringLiteral("cindral")})
    {
        // The sequence object lives only for this call. A test that needs the splash window
        // afterwards has to keep a sequence of its own.
        StartupSequence s(args);
        s.setShowSplash(splash);
        try {
            // Only ProgramEnded counts as an end; another exception passes through and fails the
            // test.
            s.run();
        } catch (const ProgramEnded &) {
            return true;
        }
        return false;
    }
};

} // namespace

TEST_F(Startup, ReadyProgramFolderLoadsTablesAndLeavesNoMessage)
{
    EXPECT_FALSE(runEnds());
    EXPECT_TRUE(gDB.isOpen());
    EXPECT_EQ(gDBVersion, GetAppVersion());
    EXPECT_GT(gMeasParamCount, 0);
    EXPECT_GT(gGroupParamCount, 0);
    EXPECT_EQ(gMeasIniFile, "Meas.ini");
    EXPECT_FLOAT_EQ(gPressureFactors[2], 10.197162f);
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The lock belongs to the process and not to the sequence, so it is still held after the
    // sequence object is gone.
    EXPECT_TRUE(ProgramInstanceLock().isHeld());
}

TEST_F(Startup, MissingParameterFileEndsNamingTheFile)
{
    struct Case {
        QStringList removed;
        const char *named;
    } cases[] = {
        {{"Group.ini"}, "Group.ini"},
        {{"Meas.ini"}, "Meas.ini"},
        {{"Group.ini", "Meas.ini"}, "Group.ini"}, // the group file is read first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        for (const QString &f : c.removed)
            QFile::remove(folder.file(f));
        // With both files missing there is still a single message, for Group.ini: the run ends at
        // the first file it cannot read.
        dialogs.expectMessage(platform::Answer::Ok,
                              QStringLiteral("File %1 missing or invalid").arg(c.named));
        EXPECT_TRUE(runEnds());
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Critical);
        // Everything is put back for the next case: the messages, so that the count of 1 holds for
        // each case alone, then the database and the removed files.
        dialogs.clear();
        gDB.close();
        for (const QString &f : c.removed)
            folder.copyFromApp(f);
    }
}

TEST_F(Startup, BrokenParameterFileEndsLikeAMissingOne)
{
    // The file is present and can be opened, but its content is refused, and the user gets the
    // same text as for a missing file.
    folder.write("Meas.ini", "[Parameters]\nO2=1,G,%,1,0\nCO=2,G,,1.25,0\n");
    dialogs.expectMessage(platform::Answer::Ok, "File Meas.ini missing or invalid");
    EXPECT_TRUE(runEnds());
}

TEST_F(Startup, DatabaseWithoutVersionTableEnds)
{
    gDB.open(gasPath());
    gDB.exec("DROP TABLE tabVersion");
    // Closed again so that the sequence opens the altered file by itself.
    gDB.close();
    dialogs.expectMessage(platform::Answer::Ok,
                          "Incompatible version of Gas.mdb file. You must install the full "
                          "version package");
    EXPECT_TRUE(runEnds());
}

// A file in Gas.mdb's place that holds no database of the program: one
// message that says what the file is, the end of the program, and not a
// byte of the file changed, nothing made beside it.
TEST_F(Startup, AFileThatIsNoDatabaseOfTheProgramIsNamedAndLeftAsItIs)
{
    const QString otherProgram = folder.file("other.db");
    {
        // The connection object lives in this inner block because Qt wants no copy of it left when
        // removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other program");
        db.setDatabaseName(otherProgram);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("CREATE TABLE customers (name TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("other program");
    QFile other(otherProgram);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The first three contents are not SQLite databases. The last one is, but it lacks the
    // program's tables, so it is turned down with the version message instead. The third needs its
    // length of 20 given, since it begins with a zero byte at which a plain C string would end;
    // with 4076 zeros added it is 4096 bytes long.
    const struct {
        const char *what;
        QByteArray content;
        const char *shown;
    } cases[] = {
        {"an empty file", QByteArray(), "Gas.mdb is empty: it holds no database. Copy a backup"},
        {"a text", "P1;Rossi;Via Roma 3\r\n",
         "Gas.mdb is not a database: the file holds something else"},
        {"a database of another kind",
         QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(4076, '\0'),
         "Gas.mdb is not a database"},
        {"a database of another program", other.readAll(), "Incompatible version of Gas.mdb file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("Gas.mdb", c.content);
        dialogs.expectMessage(platform::Answer::Ok, c.shown);
        EXPECT_TRUE(runEnds());
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Critical);
        gDB.close();
        QFile gas(gasPath());
        ASSERT_TRUE(gas.open(QIODevice::ReadOnly));
        // Compared byte for byte after closing, which would also show a header written into the
        // empty file.
        EXPECT_EQ(gas.readAll(), c.content);
        // These are the endings of the files SQLite makes beside a database it works on.
        for (const char *beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(gasPath() + beside)) << beside;
        dialogs.clear();
    }
}

// Gas.mdb where the program cannot write: a message that names the cause,
// the end of the program, the file as it was.
TEST_F(Startup, AFolderThatCannotBeWrittenIsNamed)
{
    // Read before the folder becomes read-only, to be compared with the file after the run.
    const QByteArray before = [&] {
        QFile f(gasPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        ReadOnlyFolder readOnly(folder.path());
        // Not every machine lets the test create this condition; the test is then skipped with the
        // reason instead of failing.
        if (!readOnly.ready())
            GTEST_SKIP() << readOnly.whyNot().toStdString();
        dialogs.expectMessage(platform::Answer::Ok,
                              "Gas.mdb cannot be written: the file or its folder is read-only. "
                              "Make both writable and try again\r\nIn Procedure Public Sub Main()");
        EXPECT_TRUE(runEnds());
        EXPECT_EQ(dialogs.messages().size(), 1);
        gDB.close();
    }
    QFile gas(gasPath());
    ASSERT_TRUE(gas.open(QIODevice::ReadOnly));
    EXPECT_EQ(gas.readAll(), before);
}

// A full disk under the program folder: the start says so.
TEST_F(Startup, AFullDiskIsNamed)
{
    // The disk holds 4 * 1024 * 1024 = 4194304 bytes, room for the files copied below.
    SmallDisk disk(folder.file("disk"), 4 * 1024 * 1024);
    if (!disk.ready())
        GTEST_SKIP() << disk.whyNot().toStdString();
    for (const char *f :
         {"Gas.mdb", "Language.mdb", "Config.ini", "Meas.ini", "Group.ini", "Icone/Splash.JPG"}) {
        QDir().mkpath(QFileInfo(disk.path() + "/" + f).absolutePath());
        ASSERT_TRUE(QFile::copy(folder.file(f), disk.path() + "/" + f)) << f;
    }
    const QByteArray home = qgetenv("CINDRAL_HOME");
    // From here on the sequence takes the small disk as its program folder.
    qputenv("CINDRAL_HOME", QFile::encodeName(disk.path()));
    // Filled only after the copies are made, so the start finds all of them and fails on writing,
    // not on a missing file.
    ASSERT_TRUE(disk.fill());
    dialogs.expectMessage(platform::Answer::Ok,
                          "The disk is full: Gas.mdb could not be written. Free some space on the "
                          "disk and try again\r\nIn Procedure Public Sub Main()");
    EXPECT_TRUE(runEnds());
    EXPECT_EQ(dialogs.messages().size(), 1);
    // The database and the process-wide lock both refer to the small disk, so they are let go
    // before the old home is put back.
    gDB.close();
    ProgramInstanceLock().release();
    qputenv("CINDRAL_HOME", home);
}

TEST_F(Startup, OlderDatabaseGainsColumnsAndTheProgramVersion)
{
    // A current database is made to look old: one column is taken from each of two tables and the
    // version is lowered. The run must add both columns again and raise the version. The column
    // names stand in double quotes because a colon is not allowed in a bare SQL name.
    gDB.open(gasPath());
    gDB.exec("ALTER TABLE tabMeasures DROP COLUMN \"param:248\"");
    gDB.exec("ALTER TABLE tabGroups DROP COLUMN \"Zero_aux_1\"");
    gDB.exec("UPDATE tabVersion SET \"Database version\" = '0.9.0'");
    gDB.close();
    EXPECT_FALSE(runEnds());
    EXPECT_EQ(gDB.value("SELECT \"Database version\" FROM tabVersion").toString(), GetAppVersion());
    EXPECT_TRUE(gDB.columns("tabMeasures").contains("param:248"));
    EXPECT_TRUE(gDB.columns("tabGroups").contains("Zero_aux_1"));
}

// A missing picture has no message of its own, so it shows how an unforeseen error is handled: the
// text names the file and the procedure Main, and the program ends.
TEST_F(Startup, AnotherErrorIsShownAsTheErrorOfMainAndEnds)
{
    QFile::remove(folder.file("Icone/Splash.JPG"));
    dialogs.expectMessage(platform::Answer::Ok, "In Procedure Public Sub Main()");
    EXPECT_TRUE(runEnds());
    EXPECT_TRUE(dialogs.messages().value(0).text.contains("Splash.JPG"));
}

TEST_F(Startup, SecondInstanceEndsSilentlyBeforeOpeningTheDatabase)
{
    InstanceLock other; // the instance that runs already
    ASSERT_TRUE(other.acquire(folder.path()));
    // A value that loading the parameters cannot leave, since a successful load gives a count
    // above 0. If it is still there afterwards, the run stopped before that step.
    gMeasParamCount = -7;
    EXPECT_TRUE(runEnds());
    EXPECT_FALSE(gDB.isOpen());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(gMeasParamCount, -7); // nothing further ran
    // The process that was refused must not believe that it holds the lock.
    EXPECT_FALSE(ProgramInstanceLock().isHeld());
}

// The word counts only in lower case and with blanks or the ends of the line around it: "x  debug"
// has it, "debugging" and "-debug" do not.
TEST_F(Startup, DebugTokenIsAWholeBlankSeparatedToken)
{
    struct Case {
        const char *line;
        bool debug;
    } cases[] = {
        {"debug", true},          {"a debug b", true},    {"x  debug", true},
        {"Debug", false},         {"debugging", false},   {"-debug", false},
        {"", false},              {"/VQLM:C debug", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HasDebugToken(QString::fromLatin1(c.line)), c.debug);
    }
    EXPECT_FALSE(runEnds(false, {"cindral", "x", "debug"}));
    EXPECT_TRUE(gDebugMode);
    gDB.close();
    // The flag is still true from the run before, so this also shows that a start without the
    // token switches it off.
    EXPECT_FALSE(runEnds(false, {"cindral", "DEBUG"}));
    EXPECT_FALSE(gDebugMode);
}

TEST_F(Startup, ClientTypeChoosesTheSplashPicture)
{
    struct Case {
        const char *stored;
        int client;
        const char *picture;
    } cases[] = {{nullptr, 0, "Icone/Splash.JPG"},
                 {"0", 0, "Icone/Splash.JPG"},
                 {"1", 1, "Icone/SplashIndustry.JPG"},
                 {"7", 7, "Icone/SplashIndustry.JPG"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        // The case without a stored value has to come first, because a value written here stays
        // for the cases after it. Absent and "0" both give client 0 and the plain picture; 1 and 7
        // share the industry picture.
        if (c.stored)
            platform::settings::write("Options", "ClientType", c.stored);
        EXPECT_FALSE(runEnds());
        EXPECT_EQ(gClientType, c.client);
        EXPECT_EQ(SplashPicturePath(), folder.file(c.picture));
        gDB.close();
    }
}

// Acts on the options dialog each time it is shown modally.
class DialogAnswer {
public:
    // A modal dialog runs its own event loop and blocks the test until it is closed, so the answer
    // has to come from a timer that ticks inside that loop. The object must be alive during the
    // call that may ask. The tick finds the dialog as the active modal widget and ignores other
    // windows.
    explicit DialogAnswer(std::function<void(frmconfig *)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<frmconfig *>(QApplication::activeModalWidget());
            if (!dialog || dialog == last_)
                return;
            // Noted before acting, so that a tick during the action, or before the dialog has
            // closed, does not answer it twice.
            last_ = dialog;
            ++shown;
            act_(dialog);
        });
        timer_.start(5);
    }
    // How many different dialogs were answered; 0 means that no question was asked.
    int shown = 0;

private:
    std::function<void(frmconfig *)> act_;
    QTimer timer_;
    // A QPointer becomes null when the dialog is deleted, so a later dialog is counted even if it
    // gets the same address.
    QPointer<frmconfig> last_;
};

// A program folder without Config.ini, as before any language was chosen. The language manager is
// opened here because some tests call ChooseLanguage directly, without the sequence that would
// open it.
class FirstRun : public Startup {
protected:
    void SetUp() override
    {
        Startup::SetUp();
        QFile::remove(folder.file("Config.ini"));
        OpenLanguageManager(folder.file("Language.mdb"));
    }
    QString stored() { return ReadConfig("Language", "LanguageIndex", "<none>"); }
};

TEST_F(FirstRun, AsksOnceOnTheLanguagePageAndKeepsTheChoice)
{
    QStringList languages;
    bool languagePage = false;
    DialogAnswer answer([&](frmconfig *dialog) {
        auto *list = dialog->findChild<QListWidget *>("lstlang");
        for (int i = 0; i < list->count(); ++i)
            languages << list->item(i)->text();
        // The pages share one object name and differ by their ctlIndex property, where 1 is the
        // language page. isVisibleTo asks whether a page would show inside the dialog, whatever
        // the state of the dialog itself.
        for (QGroupBox *page : dialog->findChildren<QGroupBox *>("fraconf"))
            if (page->isVisibleTo(dialog))
                languagePage = page->property("ctlIndex").toInt() == 1;
        // The row number is the language index: row 2 is French, stored as "2" and set in the
        // manager.
        list->setCurrentRow(2);
        dialog->cmdOK_Click();
    });
    EXPECT_FALSE(runEnds());
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(languagePage);
    EXPECT_EQ(languages, (QStringList{"English", "Italiano", "Fran\u00e7ais"}));
    EXPECT_EQ(stored(), "2");
    EXPECT_EQ(gLM->LanguageIndex(), 2);
}

// Covers an absent entry, "-1" and a text that is no number. Each leads to one question;
// cancelling gives language 0 for this run and leaves the stored entry as it was.
TEST_F(FirstRun, CancelledOrUnansweredQuestionGivesLanguageZeroAndStoresNothing)
{
    // The cast gives the list one element type; a bare nullptr beside the string literals would
    // not compile.
    for (const char *before : {static_cast<const char *>(nullptr), "-1", "x"}) {
        SCOPED_TRACE(before ? before : "absent");
        QFile::remove(folder.file("Config.ini"));
        if (before)
            WriteConfig("Language", "LanguageIndex", before);
        DialogAnswer answer([](frmconfig *dialog) { dialog->cmdCancel_Click(); });
        EXPECT_EQ(ChooseLanguage(), 0);
        EXPECT_EQ(answer.shown, 1); // asked once, never again and again
        EXPECT_EQ(stored(), before ? before : "<none>");
    }
}

// With a single language the list is empty and Qt reports its current row as -1. Storing that
// would bring the question back at the next start, as the test above shows for "-1", so OK must
// store 0.
TEST_F(FirstRun, LanguageDatabaseOfOneLanguageNeverStoresMinusOne)
{
    writeLanguageDb(folder.file("One.mdb"), {"Key", "English"}, {{"x", "x"}});
    OpenLanguageManager(folder.file("One.mdb"));
    DialogAnswer answer([](frmconfig *dialog) {
        EXPECT_EQ(dialog->findChild<QListWidget *>("lstlang")->count(), 0);
        dialog->cmdOK_Click();
    });
    EXPECT_EQ(ChooseLanguage(), 0);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(stored(), "0");
}

TEST_F(FirstRun, UnreadableLanguageDatabaseAsksNothing)
{
    // The file is spoilt after SetUp has opened a good one, so the error comes from the sequence
    // opening it again. The run reports it and goes on.
    folder.write("Language.mdb", "not a database");
    dialogs.expectMessage(platform::Answer::Ok, "languages database");
    // No dialog is expected, but if one did appear this would close it, and the test would fail on
    // the count instead of hanging.
    DialogAnswer answer([](frmconfig *dialog) { dialog->cmdCancel_Click(); });
    EXPECT_FALSE(runEnds());
    EXPECT_EQ(answer.shown, 0);
    EXPECT_EQ(stored(), "<none>");
}

TEST_F(Startup, StoredLanguageIsTakenWithoutAQuestion)
{
    // An index that is stored and valid is used as it is, in contrast to the first-run tests
    // above.
    WriteConfig("Language", "LanguageIndex", "1");
    EXPECT_FALSE(runEnds());
    EXPECT_EQ(gLM->LanguageIndex(), 1);
    EXPECT_FALSE(gLM->MakeDB()); // key collecting is off for the run
    // Qt's own texts speak the language too.
    QDialogButtonBox buttons(QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8("&Sì"));
}

TEST_F(Startup, SplashTickShowsTheMainFrameAndClosesTheSplash)
{
    // Kept in the test and not run through runEnds, because the splash is examined after the run.
    StartupSequence s({"cindral"});
    s.run();
    QPointer<frmSplash> splash = s.splash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->timer()->interval(), 2000);
    EXPECT_TRUE(splash->timer()->isActive());
    EXPECT_EQ(splash->status()->text(), "Loading database...");
    // The main frame does not exist until the timer of the splash has fired.
    EXPECT_EQ(frmMDI::instance(), nullptr);

    // Called directly, so the test need not wait for the 2000 ms checked above.
    splash->tmrexpiration_Timer();
    QApplication::processEvents();
    // processEvents does not carry out deleteLater requests when it is called outside an event
    // loop, so they are delivered by hand; only then does the QPointer to the splash turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(frmMDI::instance(), nullptr);
    EXPECT_TRUE(frmMDI::instance()->isVisible());
    EXPECT_FALSE(splash);
}

// The process still holds the lock from its first run. Starting up again must accept that, and not
// take the lock for another instance's and end silently.
TEST_F(Startup, ReinitAfterRestoreKeepsItsOwnInstanceLock)
{
    EXPECT_FALSE(runEnds());
    gDB.close();
    ReinitAfterRestore();
    EXPECT_TRUE(gDB.isOpen());
    EXPECT_TRUE(ProgramInstanceLock().isHeld());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Startup, ReinitAfterRestoreEndsOnAMissingParameterFile)
{
    EXPECT_FALSE(runEnds());
    gDB.close();
    // Removed after a good start, as a restored folder might lack it. ProgramEnded reaches the
    // caller here, with no sequence around it.
    QFile::remove(folder.file("Group.ini"));
    dialogs.expectMessage(platform::Answer::Ok, "File Group.ini missing or invalid");
    EXPECT_THROW(ReinitAfterRestore(), ProgramEnded);
}

// Each case starts the program properly, closes the database, spoils it and initialises again.
// Whether the run goes on depends on whether there is still a database to open: with a null
// version there is, without the file there is not.
TEST_F(Startup, AnErrorOfTheReinitialisationIsShownAndTheRunGoesOnWithItsDatabase)
{
    struct Case {
        const char *what;
        std::function<void()> spoil;
        bool ends;
        const char *shown;
    } cases[] = {
        {"a version without text",
         [this] {
             gDB.open(gasPath());
             gDB.exec("UPDATE tabVersion SET \"Database version\" = NULL");
             gDB.close();
         },
         false, "Invalid use of Null\r\nIn Procedure Public Sub ReinitAfterRestore()"},
        // Without a database there is nothing left to run.
        {"no database", [this] { QFile::remove(gasPath()); }, true,
         "In Procedure Public Sub ReinitAfterRestore()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the damage of the case before, so that the first start succeeds.
        folder.copyFromApp("Gas.mdb");
        EXPECT_FALSE(runEnds());
        gDB.close();
        c.spoil();
        dialogs.expectMessage(platform::Answer::Ok, c.shown);
        if (c.ends) {
            EXPECT_THROW(ReinitAfterRestore(), ProgramEnded);
        } else {
            EXPECT_NO_THROW(ReinitAfterRestore());
            EXPECT_TRUE(gDB.isOpen());
        }
        EXPECT_EQ(dialogs.messages().size(), 1);
        // The error is cleared once shown, in the run that goes on as well as in the one that
        // ends.
        EXPECT_EQ(gErr.Number, 0);
        dialogs.clear();
        gDB.close();
    }
}

TEST_F(Startup, ADatabaseThatAnotherProgramHoldsLockedIsReportedAsBusy)
{
    // Another program holds Gas.mdb locked for longer than the start-up waits.
    // An older file still in rollback-journal mode: there such a lock keeps
    // even readers out.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(gasPath());
    ASSERT_TRUE(other.open());
    // The journal mode has to be changed before the transaction begins, as SQLite does not switch
    // it inside one. In write-ahead mode an exclusive transaction would still let readers in.
    ASSERT_TRUE(QSqlQuery(other).exec("PRAGMA journal_mode = DELETE"));
    ASSERT_TRUE(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
    dialogs.expectMessage(platform::Answer::Ok,
                          "Database busy: another program is using Gas.mdb");
    EXPECT_TRUE(runEnds());
    EXPECT_TRUE(dialogs.messages().value(0).text.endsWith("In Procedure Public Sub Main()"));
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    // The handle is replaced by an empty one so that no copy of the connection is left when its
    // name is removed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
}

// The real program against a program folder that another instance holds.
TEST_F(Startup, SecondProgramProcessEndsAtOnceAndSilently)
{
    // The lock is taken in the test process, and the program started below meets it from outside.
    InstanceLock running;
    ASSERT_TRUE(running.acquire(folder.path()));
    const QByteArray before = [&] {
        QFile f(gasPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    ASSERT_TRUE(secondStartEndsAtOnce());
    QFile f(gasPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // This is the directory handed to the program for its settings; that it was never made shows
    // that the program ended before writing any.
    EXPECT_FALSE(QDir(folder.file("config")).exists()); // no settings written
}

// The instance that runs holds its lock as long as its folder is there: a
// cleaner of the temporary folder (which removes whatever it finds there)
// and descriptors of the program folder that the program itself opens and
// closes (a file dialog's listing) leave it, and a second start on the
// folder still ends at once.
TEST_F(Startup, TheInstanceLockOutlastsACleanedTemporaryFolder)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // Recorded apart from the value, because an unset variable and an empty one both read as empty
    // but have to be put back differently.
    const bool hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    const auto putBack = qScopeGuard([&] {
        if (hadTemporary)
            qputenv("TMPDIR", oldTemporary);
        else
            qunsetenv("TMPDIR");
    });
    // Set before the lock is taken, so that anything the lock kept in the temporary folder would
    // land in this one and fall to the cleaner. It also confines the cleaner to the test's own
    // directory.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    ASSERT_TRUE(ProgramInstanceLock().acquire(folder.path()));

    // The cleaner.
    for (const QFileInfo &f :
         QDir(temporary.path())
             .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_TRUE(f.isDir() ? QDir(f.filePath()).removeRecursively()
                              : QFile::remove(f.filePath()))
            << f.filePath().toStdString();
    // The program's own look at its folder.
    EXPECT_FALSE(QDir(folder.path()).entryList().isEmpty());
    // A POSIX record lock is lost as soon as its process closes any descriptor of the same file.
    // This open and close shows that the instance lock does not have that weakness.
    const int fd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ::close(fd);

    InstanceLock second;
    // Checked from inside the process and then from a real second program, since a lock can hold
    // against one and not the other.
    EXPECT_FALSE(second.acquire(folder.path()));
    EXPECT_TRUE(secondStartEndsAtOnce());
    EXPECT_TRUE(ProgramInstanceLock().isHeld());
}

// What every process does to the files of a folder while it is watched:
// the files opened, and those made, written, moved or removed.
class FolderWatch {
public:
    // Non-blocking, so that reading stops when the queue is empty instead of waiting for more;
    // closed on exec, so that a program started meanwhile does not inherit it. Failures are noted
    // with EXPECT because ASSERT returns a value and cannot be used in a constructor. The watch
    // covers the folder's direct entries, not what lies in its subfolders.
    explicit FolderWatch(const QString &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                    IN_OPEN | IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE),
                  0);
    }
    ~FolderWatch() { ::close(fd_); }

    // "open Gas.mdb", "write Config.ini" ... since the watch began.
    QStringList events()
    {
        QStringList seen;
        // Aligned because the bytes are read in place as inotify_event records.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        // One read can return several records of different lengths. The loop ends when read gives
        // -1 for an empty queue, so a second call returns only what happened since the first.
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // An event on the folder itself carries no name and shows up as "open " with
                // nothing after it.
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                // Creating, changing and moving in all count as "write"; only opening and removing
                // have words of their own.
                const char *what = (e->mask & IN_OPEN) ? "open" : (e->mask & IN_DELETE) ? "remove" : "write";
                seen << QStringLiteral("%1 %2").arg(QLatin1String(what), name);
                // len includes the zero bytes that pad the name, so header plus len leads exactly
                // to the next record.
                p += sizeof(inotify_event) + e->len;
            }
        return seen;
    }

private:
    // Owned by the watch; closing it also ends the watch in the kernel.
    int fd_;
};

// A Gas.mdb cut short (a copy that stopped, a full disk) is named as
// damaged with the way out, not with the engine's words, and left as it is.
// The program ends after the message: the way out it names is the one
// that works then, with the program closed, not a command of the program.
TEST_F(Startup, ADamagedDatabaseIsNamedWithTheWayOut)
{
    QFile fresh(freshDatabase());
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    const QByteArray whole = fresh.readAll();
    // Cuts of different depth: only the last 4096 bytes missing, then no more than the first 4096,
    // 2000 and 100 left. The last is just the length of SQLite's file header.
    for (const int size : {int(whole.size()) - 4096, 4096, 2000, 100}) {
        SCOPED_TRACE(size);
        folder.write("Gas.mdb", whole.left(size));
        dialogs.expectMessage(platform::Answer::Ok,
                              "Gas.mdb is damaged: part of the database in it cannot be read. "
                              "The program ends now: with it closed, copy a backup (the program "
                              "makes them in its Backup folder) in its place, then start the "
                              "program again");
        EXPECT_TRUE(runEnds());
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_FALSE(dialogs.messages().value(0).text.contains("Tools > Restore Database"));
        gDB.close();
        // The third field of the stamp is the file size. It must equal the cut length, so the file
        // was neither repaired nor extended.
        EXPECT_EQ(fileStamp(gasPath()).section(':', 2, 2).toInt(), size);
        dialogs.clear();
    }
}

// The program runs and has written through both its connections when the
// technician starts it a second time on the same folder: the second start
// ends before it opens any database file or writes anything, and the first
// loses nothing.
TEST_F(Startup, ASecondStartOpensNoFileOfTheFolderAndTheFirstLosesNothing)
{
    // A second database in the folder, so that the watch would also notice a start that opens this
    // one.
    folder.copyFromApp("Fuels.mdb");
    // The state of a running program is built up in order: the lock, the main connection,
    // write-ahead logging, and a worker with a connection of its own. Both connections then write
    // a row.
    ASSERT_TRUE(ProgramInstanceLock().acquire(folder.path()));
    gDB.open(gasPath());
    gDB.useWriteAheadLog();
    DatabaseWorker worker(gasPath());
    gDB.exec("INSERT INTO tabOperators (Name) VALUES ('before')");
    ASSERT_EQ(worker.run([](Database &db) {
        db.exec("INSERT INTO tabOperators (Name) VALUES ('worker before')");
    }).number(), 0);

    // Begun after the test's own writes, so the events gathered are those of the second start.
    FolderWatch watch(folder.path());
    ASSERT_TRUE(secondStartEndsAtOnce());
    // Opening a database file or one of its side files counts, and so does a write or removal of
    // whatever file. Opening something else does not: "open Gas.mdb" and "write Config.ini" are
    // kept, "open Config.ini" is dropped.
    const QStringList touched = watch.events().filter(
        QRegularExpression("\\.(mdb|mdb-wal|mdb-shm|mdb-journal)$|^(write|remove) "));
    EXPECT_TRUE(touched.isEmpty()) << touched.join(", ").toStdString();
    // SQLite removes the log when the last connection closes. The file and the lock on the
    // database must both still be there for the first instance.
    EXPECT_TRUE(QFileInfo::exists(gasPath() + "-wal"));
    EXPECT_TRUE(ThisProcessHoldsTheLockOn(gasPath()));

    gDB.exec("INSERT INTO tabOperators (Name) VALUES ('after')");
    ASSERT_EQ(worker.run([](Database &db) {
        db.exec("INSERT INTO tabOperators (Name) VALUES ('worker after')");
    }).number(), 0);
    QString count;
    // Read by another process, which sees what has reached the files and not just what this
    // process holds. The 4 rows are two written before the second start and two after it, one from
    // each connection every time.
    ASSERT_TRUE(AnotherProcessReads(gasPath(), "SELECT COUNT(*) FROM tabOperators", &count));
    EXPECT_EQ(count.trimmed().toStdString(), "4");
}

TEST(SplashWindow, IsTranslatedWithTheStatusOfTheStartUp)
{
    TestFolder folder;
    frmSplash splash;
    // The language is set before the status and the translation. The labels and the status come
    // out in Italian, while the version number and the product name stay the same in every
    // language.
    gLM->setLanguageIndex(1);
    splash.setStatus("Loading language manager...");
    TranslateForm(&splash);
    EXPECT_EQ(splash.findChild<QLabel *>("lblVersion")->text(), "Versione");
    EXPECT_EQ(splash.status()->text(), "Caricamento gestore lingue...");
    EXPECT_EQ(splash.findChild<QLabel *>("lblversioncode")->text(), GetAppVersion());
    EXPECT_EQ(splash.findChild<QLabel *>("lblProductName")->text(), "Cindral");
    // The manager is shared by the whole run, so English is put back for later tests.
    gLM->setLanguageIndex(0);
}
