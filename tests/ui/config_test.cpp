/*
 * Runs the options dialog, the clear-all command and the About box against a program folder and
 * database built afresh for each test. A test of the dialog first picks a page with
 * frmconfig::definemode, then constructs the dialog, finds its controls by object name, changes
 * them and calls the button handlers. Results are read back from several places: the getters,
 * Config.ini, the settings store, the globals and the tables. Messages have to be announced to the
 * scripted dialogs before the step that raises them. Fake windows log the notices that reach them
 * in one shared list, so a test can compare their order too.
 */
#include "core/appstate.h"
#include "core/dbworker.h"
#include "core/language.h"
#include "core/linksettings.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"
#include "tests/support/db_helpers.h"
#include "tests/support/key_audit.h"
#include "tests/ui/fixture.h"
#include "ui/clearcommand.h"
#include "ui/frmAbout.h"
#include "ui/frmMDI.h"
#include "ui/formutils.h"
#include "ui/frmconfig.h"
#include "ui/numberfield.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace {

// Adds an open database and a known debug flag to the program folder. The base class closes the
// database again, after the windows are gone.
class Options : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base class copies Gas.mdb into the folder, so it has to run before the database is
        // opened there.
        ProgramFolderTest::SetUp();
        gDB.open(gasPath());
        gDebugMode = false;
    }
    void TearDown() override
    {
        // The flag is a global that the base class does not restore; left on, it would leak into
        // tests of other fixtures in the same process.
        gDebugMode = false;
        ProgramFolderTest::TearDown();
    }

    // Puts one row in each table the clear-all tests count. The measure is tied to the group
    // through the key that the group's insert returned, so the group has to come first.
    void addData()
    {
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')");
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\") VALUES ('P1', 'B1')");
        const qint64 g = gDB.insert("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\") "
                                    "VALUES ('P1', 'B1')");
        gDB.exec("INSERT INTO tabMeasures (\"Group ID\", \"param:250\") VALUES (?, 0)", {g});
        gDB.exec("INSERT INTO tabOperators (\"Name\") VALUES ('Ann')");
        gDB.exec("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (0, 'Gas')");
    }
    QString config(const char *section, const char *key)
    {
        return platform::readIniString(folder.file("Config.ini"), section, key, "<none>");
    }

    // Log shared by the fake windows, with entries such as "frmMeasures.resync". They keep a
    // pointer to it and still write "unload" when destroyed, which works because the base TearDown
    // unloads them while this member is alive.
    QStringList calls;
};

// Finds a child control by object name and, for control arrays, by its "ctlIndex" property. A
// negative index takes the first match. A control without the property reads as 0, so asking for
// index 0 finds it as well. The result is null when nothing matches, and most callers use it
// without a check.
template <typename W>
W *control(QWidget *dialog, const char *name, int index = -1)
{
    for (W *w : dialog->findChildren<W *>(QString::fromLatin1(name)))
        if (index < 0 || w->property("ctlIndex").toInt() == index)
            return w;
    return nullptr;
}

} // namespace

// Each row gives the raw text of the three keys and the values the getters must return. Every key
// is checked by itself: with "4", "14400", "7" only the rate falls back to 9600, while port 4 and
// address 7 stand. Port "10" is beyond the nine ports and gives 1.
TEST_F(Options, LinkSettingsComeFromConfigIniWithCheckedValues)
{
    struct Case {
        const char *port;
        const char *rate;
        const char *addr;
        int wantPort;
        const char *wantRate;
        int wantAddr;
    } cases[] = {
        {nullptr, nullptr, nullptr, 1, "9600", 0}, // no Config.ini
        {"3", "19200", "12", 3, "19200", 12},
        {" 9 ", "115200", "255", 9, "115200", 255},
        {"0", "fast", "256", 1, "9600", 0},        // out of range or no number: defaults
        {"10", "-9600", "-1", 1, "9600", 0},
        {"2x", "96 00", "1.5", 1, "9600", 0},
        // Only the rates the dialog lists.
        {"4", "14400", "7", 4, "9600", 7},
        {"5", "1", "7", 5, "9600", 7},
        {"6", "999999999", "7", 6, "9600", 7},
        {"7", " 2400 ", "7", 7, "2400", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port ? c.port : "none");
        // Starts from no file at all, since SetUp has written one and the previous row left its
        // keys in it.
        QFile::remove(folder.file("Config.ini"));
        if (c.port) {
            WriteConfig("Serial", "Serialport", c.port);
            WriteConfig("Serial", "Baudrate", c.rate);
            WriteConfig("Serial", "Addr", c.addr);
        }
        // The settings are kept once read; without this the getters would go on returning the
        // previous row's values.
        ForgetLinkSettings();
        // Read without any dialog loaded.
        EXPECT_EQ(frmconfig::Serialport(), c.wantPort);
        EXPECT_EQ(frmconfig::BaudRate(), c.wantRate);
        EXPECT_EQ(frmconfig::addr(), c.wantAddr);
        EXPECT_TRUE(frmconfig::UseInfrared());
    }
}

TEST_F(Options, SerialPageShowsTheSettingsAndOkStoresThem)
{
    WriteConfig("Serial", "Serialport", "2");
    WriteConfig("Serial", "Baudrate", "14400");
    WriteConfig("Serial", "Addr", "5");
    ASSERT_TRUE(frmconfig::definemode(0));
    frmconfig dialog;
    // The dialog is never shown, so isVisible() would be false for every control. isVisibleTo()
    // tells whether the control would appear along with the dialog.
    EXPECT_TRUE(control<QGroupBox>(&dialog, "fraconf", 0)->isVisibleTo(&dialog));
    EXPECT_FALSE(control<QGroupBox>(&dialog, "fraconf", 1)->isVisibleTo(&dialog));
    EXPECT_FALSE(control<QCheckBox>(&dialog, "chkinfrared")->isVisibleTo(&dialog)); // no "debug"
    // Rows count from 0 and ports from 1: port 2 is row 1, and row 5 chosen below is stored as
    // port 6.
    EXPECT_EQ(control<QListWidget>(&dialog, "lstport")->currentRow(), 1);
    // 14400 is not listed: the run uses the default.
    EXPECT_EQ(control<QComboBox>(&dialog, "cbobaud")->currentText(), "9600");
    EXPECT_EQ(control<NumberField>(&dialog, "TDBnumaddress")->value(), 5);

    control<QListWidget>(&dialog, "lstport")->setCurrentRow(5);
    control<NumberField>(&dialog, "TDBnumaddress")->setValue(300);
    dialog.TDBnumaddress_Change(); // the field's input event keeps it within 0..255
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The getters follow at once, without ForgetLinkSettings: OK updates the values in use as well
    // as the file.
    EXPECT_EQ(frmconfig::Serialport(), 6);
    EXPECT_EQ(frmconfig::BaudRate(), "9600");
    EXPECT_EQ(frmconfig::addr(), 255);
    EXPECT_EQ(config("General", "FileVersion"), GetAppVersion());
    EXPECT_EQ(config("Serial", "Serialport"), "6");
    EXPECT_EQ(config("Serial", "Baudrate"), "9600");
    EXPECT_EQ(config("Serial", "Addr"), "255");
}

// Types raw text into the field and presses OK without the change handler, so the check made by OK
// itself is what decides. Blanks around a number are accepted (" 7 " gives 7), blanks inside it
// are not.
TEST_F(Options, AddressThatIsNotAWholeNumberFrom0To255IsRefused)
{
    struct Case {
        const char *typed;
        int taken; // -1: refused
    } cases[] = {
        {"abc", -1}, {"12.7", -1}, {"", -1},  {"256", -1}, {"-1", -1},
        {"1 2", -1}, {"0x1F", -1}, {" 7 ", 7}, {"0", 0},    {"255", 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        WriteConfig("Serial", "Addr", "5");
        ForgetLinkSettings();
        frmconfig::definemode(0);
        frmconfig dialog;
        control<QListWidget>(&dialog, "lstport")->setCurrentRow(3);
        control<NumberField>(&dialog, "TDBnumaddress")->setText(c.typed);
        if (c.taken < 0)
            dialogs.expectMessage(platform::Answer::Ok,
                                  "The address must be a whole number from 0 to 255.");
        dialog.cmdOK_Click();
        if (c.taken < 0) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Exclamation);
            // Nothing of the page is taken or stored.
            EXPECT_EQ(frmconfig::addr(), 5);
            EXPECT_EQ(frmconfig::Serialport(), 1);
            EXPECT_EQ(config("Serial", "Addr"), "5");
            EXPECT_EQ(config("Serial", "Serialport"), "<none>");
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(frmconfig::addr(), c.taken);
            EXPECT_EQ(config("Serial", "Addr"), QString::number(c.taken));
        }
        // Messages pile up over the loop; clearing them makes value(0) the message of the current
        // row.
        dialogs.clear();
        // An accepted row stores port 4, which must not carry over into the next one.
        QFile::remove(folder.file("Config.ini"));
    }
}

TEST_F(Options, SerialPageLabelsTheAddressAndNamesTheDeviceOfEachPort)
{
    // An entry under [Ports] replaces the device of that port number only: COM3 takes this path,
    // while COM4 keeps /dev/ttyUSB1.
    WriteConfig("Ports", "3", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    frmconfig::definemode(0);
    frmconfig dialog;
    auto *ports = control<QListWidget>(&dialog, "lstport");
    // Stops the test here if rows are missing, because item() returns null past the end and the
    // lines below dereference it.
    ASSERT_EQ(ports->count(), 9);
    EXPECT_EQ(ports->item(0)->text(), "COM1 (/dev/ttyS0)");
    EXPECT_EQ(ports->item(2)->text(), "COM3 (/dev/serial/by-id/usb-FTDI_FT232R-if00-port0)");
    EXPECT_EQ(ports->item(3)->text(), "COM4 (/dev/ttyUSB1)");
    EXPECT_EQ(ports->item(8)->text(), "COM9 (/dev/ttyACM2)");
    auto *label = control<QLabel>(&dialog, "lbladdress");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Address");
    EXPECT_EQ(label->buddy(), control<NumberField>(&dialog, "TDBnumaddress"));
    EXPECT_TRUE(label->isVisibleTo(&dialog));
    gLM->setLanguageIndex(1);
    TranslateForm(&dialog);
    EXPECT_EQ(label->text(), "Indirizzo");
    EXPECT_EQ(ports->item(0)->text(), "COM1 (/dev/ttyS0)"); // device names stay
}

TEST_F(Options, InfraredIsOfferedOnlyWithTheDebugTokenAndNeverStored)
{
    // Set before the dialog is constructed, as the visibility of the check box is read right
    // afterwards.
    gDebugMode = true;
    frmconfig::definemode(0);
    frmconfig dialog;
    auto *infrared = control<QCheckBox>(&dialog, "chkinfrared");
    EXPECT_TRUE(infrared->isVisibleTo(&dialog));
    EXPECT_TRUE(infrared->isChecked());
    infrared->setChecked(false);
    control<QComboBox>(&dialog, "cbobaud")->setCurrentIndex(0);
    dialog.cmdOK_Click();
    EXPECT_FALSE(frmconfig::UseInfrared());
    EXPECT_EQ(frmconfig::BaudRate(), "1200");
    // Drops the values in memory, so what follows comes from Config.ini: the rate of 1200
    // survives, while infrared is back to its default of on.
    ForgetLinkSettings(); // the next run
    EXPECT_TRUE(frmconfig::UseInfrared());
    EXPECT_EQ(frmconfig::BaudRate(), "1200");
}

// Row 4 would be port 5, so a Cancel that stored anything would show in the file or in the getter.
// OK on page 2 must not even write FileVersion, which OK on the other two pages does.
TEST_F(Options, CancelAndTheOptionsPageStoreNothing)
{
    frmconfig::definemode(0);
    {
        frmconfig dialog;
        control<QListWidget>(&dialog, "lstport")->setCurrentRow(4);
        dialog.cmdCancel_Click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(frmconfig::definemode(2));
    {
        frmconfig dialog;
        EXPECT_TRUE(control<QGroupBox>(&dialog, "fraconf", 2)->isVisibleTo(&dialog));
        dialog.cmdOK_Click();
    }
    EXPECT_EQ(config("Serial", "Serialport"), "<none>");
    EXPECT_EQ(config("General", "FileVersion"), "<none>");
    EXPECT_EQ(frmconfig::Serialport(), 1);
}

TEST_F(Options, LanguagePageNeedsAReadableLanguageDatabase)
{
    EXPECT_TRUE(frmconfig::definemode(1)); // the shipped Language.mdb
    {
        ScopedLanguageManager none(nullptr);
        EXPECT_FALSE(frmconfig::definemode(1));
    }
    folder.write("Broken.mdb", "not a database");
    dialogs.expectMessage(platform::Answer::Ok, "languages database");
    // Declared before the manager it creates, so that it is destroyed after it.
    std::unique_ptr<LanguageManagerHandler> handler(vqlm_create_handler());
    ScopedLanguageManager broken(handler->CreateLanguageManager(folder.file("Broken.mdb")));
    // Only the language page depends on the language database; the other two pages must still
    // open.
    EXPECT_FALSE(frmconfig::definemode(1));
    EXPECT_TRUE(frmconfig::definemode(0));
    EXPECT_TRUE(frmconfig::definemode(2));
}

TEST_F(Options, LanguagePageOkStoresWordingAndSwitchesGroupViewsOff)
{
    registerFake("frmMeasures", &calls);
    // Written before the frame is created, so that its menu item starts out checked and the test
    // can see it being switched off.
    platform::settings::write("Options", "GroupsItaShowed", "1");
    auto *frame = new frmMDI();
    Windows::load("frmMeasures");
    ASSERT_TRUE(frame->menuItem("mnuShowGroups")->isChecked());
    ASSERT_TRUE(frame->menuItem("mnuShowGroupsIta")->isChecked());
    // Forgets what loading the windows recorded; from here on the list holds only the effects of
    // OK.
    calls.clear();

    frmconfig::definemode(1);
    frmconfig dialog;
    EXPECT_TRUE(control<QRadioButton>(&dialog, "optClientType", 0)->isChecked());
    EXPECT_EQ(control<QListWidget>(&dialog, "lstlang")->count(), 3);
    EXPECT_EQ(control<QListWidget>(&dialog, "lstlang")->currentRow(), 0);
    control<QListWidget>(&dialog, "lstlang")->setCurrentRow(2);
    control<QRadioButton>(&dialog, "optClientType", 1)->setChecked(true);
    dialog.cmdOK_Click();

    EXPECT_EQ(gClientType, 1);
    EXPECT_EQ(platform::settings::read("Options", "ClientType", ""), "1");
    EXPECT_EQ(config("Language", "LanguageIndex"), "2");
    EXPECT_EQ(gLM->LanguageIndex(), 2);
    EXPECT_EQ(frame->menuItem("mnuconfigure")->text(), "&Param\u00e8tres"); // every window again
    QDialogButtonBox buttons(QDialogButtonBox::Cancel); // and Qt's own texts
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Annuler");
    EXPECT_EQ(config("General", "FileVersion"), GetAppVersion());
    // Industry: the groups grid goes; a language other than Italian: the Italian grid too.
    EXPECT_EQ(gGroupsXShowed, 0);
    EXPECT_EQ(platform::settings::read("Options", "GroupsXShowed", ""), "0");
    EXPECT_FALSE(frame->menuItem("mnuShowGroups")->isChecked());
    EXPECT_EQ(gGroupsItaShowed, 0);
    EXPECT_EQ(platform::settings::read("Options", "GroupsItaShowed", ""), "0");
    EXPECT_FALSE(frame->menuItem("mnuShowGroupsIta")->isChecked());
    // Two view flags change, and the fake window answers each notice with the same pair of
    // entries, hence four.
    EXPECT_EQ(calls, (QStringList{"frmMeasures.ShowGoups", "frmMeasures.ShowGoupsIta",
                                  "frmMeasures.ShowGoups", "frmMeasures.ShowGoupsIta"}));
}

// Settings > Language while a transfer or a live acquisition stores what it
// got: their database worker words its errors on its own thread all the
// while (here every job meets an empty file where its database should be).
// Each error keeps the whole text of one language, and the language chosen
// last holds.
TEST_F(Options, ALanguageChangedWhileTheDatabaseWorkerWordsItsErrorsIsSafe)
{
    const QString empty = folder.write("Other.mdb", QByteArray());
    QStringList whole;
    for (int language : {0, 1, 2}) {
        gLM->setLanguageIndex(language);
        whole << T("err_DatabaseEmpty",
                   "%1% is empty: it holds no database. Copy a backup of the database in its "
                   "place, or install the program again",
                   {"Other.mdb"});
    }
    gLM->setLanguageIndex(0);
    // If two languages shared one text, a wrong or mixed wording could pass unnoticed.
    ASSERT_EQ(QSet<QString>(whole.begin(), whole.end()).size(), 3);

    QObject context;
    int answered = 0;
    QStringList wrong;
    // Declared after the context, the counter and the list that its callbacks use, so it is
    // destroyed before them.
    DatabaseWorker worker(empty);
    // Tops the queue up to 200 jobs, so the worker is still wording errors while the language
    // changes. The job body is empty because opening the file already fails. Text mixed from two
    // languages equals none of the three collected above and lands in the list of wrong answers.
    const auto keepBusy = [&] {
        while (worker.pending() < 200)
            worker.post([](Database &) {}, &context,
                        [&](const platform::Error &e) {
                            ++answered;
                            if (e.number() != kErrNotADatabase || !whole.contains(e.description()))
                                wrong << QString::number(e.number()) + ' ' + e.description();
                        });
    };
    keepBusy();
    frmconfig::definemode(1);
    // The row cycles through 1, 2, 0. As 300 is divisible by 3, the last change selects row 0,
    // which the check of the language after the loop relies on.
    for (int change = 1; change <= 300; ++change) {
        frmconfig dialog;
        control<QListWidget>(&dialog, "lstlang")->setCurrentRow(change % 3);
        control<QPushButton>(&dialog, "cmdOK")->click();
        keepBusy();
        QCoreApplication::processEvents();
    }
    worker.waitForIdle();
    // Idle means that the jobs are done, but their answers may still be queued for this thread;
    // they are delivered here, before the counts are checked.
    QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);

    EXPECT_EQ(gLM->LanguageIndex(), 0);
    // The first fill brings only 200 answers, so 600 can be reached only if the worker kept going
    // during the changes.
    EXPECT_GE(answered, 300 * 2);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// The counterpart of the test that switches the views off: client type 0 keeps the groups grid,
// and Italian, row 1, keeps the Italian one.
TEST_F(Options, HvacAndItalianKeepTheGroupViews)
{
    platform::settings::write("Options", "GroupsItaShowed", "1");
    auto *frame = new frmMDI();
    frmconfig::definemode(1);
    frmconfig dialog;
    control<QRadioButton>(&dialog, "optClientType", 0)->setChecked(true);
    control<QListWidget>(&dialog, "lstlang")->setCurrentRow(1);
    dialog.cmdOK_Click();
    EXPECT_EQ(gClientType, 0);
    EXPECT_EQ(platform::settings::read("Options", "ClientType", ""), "0");
    EXPECT_EQ(config("Language", "LanguageIndex"), "1");
    EXPECT_TRUE(frame->menuItem("mnuShowGroups")->isChecked());
    EXPECT_TRUE(frame->menuItem("mnuShowGroupsIta")->isChecked());
    EXPECT_EQ(platform::settings::read("Options", "GroupsItaShowed", ""), "1");
    EXPECT_EQ(gGroupsXShowed, 1);
    gLM->setLanguageIndex(0);
}

// ---- clear all data -------------------------------------------------------------

TEST_F(Options, ClearAllAnsweredNoDeletesNothing)
{
    addData();
    dialogs.expectMessage(platform::Answer::No, "This action will delete all records");
    RunClearAllCommand(ClearAllCommand::Options);
    // No is also the preselected answer, so confirming without reading deletes nothing.
    EXPECT_EQ(dialogs.messages().value(0).defaultAnswer, platform::Answer::No);
    EXPECT_EQ(tableCount("tabPlants"), 1);
    EXPECT_EQ(tableCount("tabOperators"), 1);
}

// Fuels go only in debug mode, and only then does the fuels window hear of it. The selected window
// listens to two notices but must be refreshed once, so a second entry for it would fail the
// comparison.
TEST_F(Options, ClearAllEmptiesTheDataAndRefreshesTheWindows)
{
    struct Case {
        ClearAllCommand command;
        bool debug;
        const char *question;
        QStringList calls;
        int fuelsLeft;
    } cases[] = {
        {ClearAllCommand::Options, false, "! WARNING! This action",
         {"frmAnalysisSel.resync", "frmSelected.resync", "frmMeasures.resync"}, 1},
        // One key serves both questions: its translation is the options dialog's text.
        // (The selector's resync leaves its tree empty with the tables.)
        {ClearAllCommand::About, false, "This action will delete all records",
         {"frmAnalysisSel.resync", "frmSelected.resync", "frmMeasures.resync"}, 1},
        {ClearAllCommand::Options, true, "! WARNING! This action",
         {"frmAnalysisSel.resync", "frmSelected.resync", "frmMeasures.resync",
          "frmfuels.getfuelscount"}, 0},
    };
    // Top-level windows need no frame. They are shown because the fake measures window records a
    // resync only while it is visible.
    for (const char *name : {"frmAnalysisSel", "frmSelected", "frmMeasures", "frmfuels"})
        registerFake(name, &calls, WindowKind::TopLevel);
    for (const char *name : {"frmAnalysisSel", "frmSelected", "frmMeasures", "frmfuels"})
        Windows::show(name);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        // Without debug mode the fuel of the previous row is still there, and adding another would
        // spoil the expected count of 1.
        gDB.exec("DELETE FROM tabFuels");
        addData();
        gDebugMode = c.debug;
        calls.clear();
        // Queued in the order they appear: the question is message 0 and the closing notice
        // message 1, whose icon is checked below.
        dialogs.expectMessage(platform::Answer::Yes, c.question);
        dialogs.expectMessage(platform::Answer::Ok, "Operation terminated");
        RunClearAllCommand(c.command);
        for (const char *t : {"tabPlants", "tabGenerators", "tabGroups", "tabMeasures",
                              "tabOperators"})
            EXPECT_EQ(tableCount(t), 0) << t;
        EXPECT_EQ(tableCount("tabFuels"), c.fuelsLeft);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(dialogs.messages().value(1).icon, platform::Icon::Information);
        dialogs.clear();
    }
}

TEST_F(Options, ClearAllIsOneTransaction)
{
    addData();
    // Fuels are deleted only in debug mode; without it the trigger below would never fire.
    gDebugMode = true;
    // The fuels cannot be deleted: nothing else may be deleted either.
    gDB.exec("CREATE TEMP TRIGGER keepFuels BEFORE DELETE ON tabFuels "
             "BEGIN SELECT RAISE(ABORT, 'fuels are locked'); END");
    frmconfig::definemode(2);
    frmconfig dialog;
    dialogs.expectMessage(platform::Answer::Yes, "This action will delete all records");
    dialogs.expectMessage(platform::Answer::Ok, "fuels are locked");
    dialog.cmdclearall_Click();
    EXPECT_EQ(dialogs.messages().value(1).icon, platform::Icon::Critical);
    EXPECT_EQ(tableCount("tabPlants"), 1);
    EXPECT_EQ(tableCount("tabMeasures"), 1);
    EXPECT_EQ(tableCount("tabOperators"), 1);
    // The failure has been reported to the user and must not stay behind in the global error
    // state.
    EXPECT_EQ(gErr.Number, 0);
}

// ---- About box ---------------------------------------------------------------

TEST_F(Options, AboutBoxShowsTitleVersionAndNotice)
{
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Cindral");
    EXPECT_EQ(control<QLabel>(&about, "lblTitle")->text(), "Cindral");
    EXPECT_EQ(control<QLabel>(&about, "lblversioncode")->text(), GetAppVersion());
    EXPECT_EQ(control<QLabel>(&about, "lblVersion")->text(), "Version");
    EXPECT_FALSE(control<QLabel>(&about, "lblCompany")->text().isEmpty());
    EXPECT_FALSE(control<QLabel>(&about, "lbBuildDate")->text().isEmpty());
    // Line1 is a control array, so the index picks the element; the check is only that it exists.
    EXPECT_NE(control<QFrame>(&about, "Line1", 1), nullptr);
    about.cmdOK_Click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}
