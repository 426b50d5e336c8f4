/*
 * Drives the main frame as a user does, by triggering menu items looked up by name, and checks
 * what follows. Child windows are fakes that write the calls they receive into a list. Fakes and
 * the functions in frameCommands() are registered before the frame opens, because opening it loads
 * the selector and settles which items are enabled. A message box is announced with
 * expectMessage() before the step that raises it and read back from dialogs afterwards. Stored
 * settings, the loaded windows and globals such as gGraphColumn carry state from one step to the
 * next.
 */
#include "core/appstate.h"
#include "core/settings.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"
#include "tests/ui/fixture.h"
#include "ui/datagrid.h"
#include "ui/eventtrap.h"
#include "ui/framecommands.h"
#include "ui/frmMDI.h"
#include "ui/measuresview.h"
#include "ui/startup.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>

namespace {

class Frame : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base fixture prepares the program folder before gasPath() is used, and the database
        // is open before a frame exists, since opening the frame may already read from it.
        ProgramFolderTest::SetUp();
        gDB.open(gasPath());
    }
    frmMDI *open()
    {
        frame = new frmMDI();
        frame->show();
        return frame;
    }
    QAction *item(const char *name) { return frame->menuItem(QString::fromLatin1(name)); }

    // Closing leads to a deferred delete of the frame. A QPointer turns null then, which lets a
    // test see that the window is really gone.
    QPointer<frmMDI> frame;
    QStringList calls;
};

// A measures window with a measures grid of n parameter columns.
class MeasuresStandIn : public FakeWindow {
public:
    // The base class gets the list in which the fake notes its calls. Column 0 is bound to
    // param:1, column 1 to param:2 and so on, so the grid passes for one showing measured
    // parameters. The object name GrdMeasures matters, as it is part of the key under which the
    // layout is stored.
    MeasuresStandIn(int columns, QStringList *calls)
        : FakeWindow(QStringLiteral("frmMeasures"), calls), model(1, columns)
    {
        grid = new DataGrid(this);
        grid->setObjectName(QStringLiteral("GrdMeasures"));
        grid->setSourceModel(&model);
        for (int c = 0; c < columns; ++c)
            grid->setDataField(c, QStringLiteral("param:%1").arg(c + 1));
    }
    QStandardItemModel model;
    DataGrid *grid;
};

} // namespace

TEST_F(Frame, MenusCarryTheirNamesCaptionsAndCommands)
{
    open();
    struct Case {
        const char *menu;
        const char *item;
        const char *caption;
    } cases[] = {
        {"mnuTools", "mnuAnalysis", "&Analysis"},
        {"mnuTools", "mnuGetFuel", "&Get Fuel"},
        {"mnuTools", "mnuImportClient", "Import Client"},
        {"mnuTools", "mnuExportClient", "Export Client"},
        {"mnuTools", "mnuExportSelected", "Export Selected Client"},
        {"mnuTools", "mnuMakeBackup", "Make Database Backup"},
        {"mnuTools", "mnuRestore", "Restore Database"},
        {"mnuconfigure", "mnuconfigureserial", "&Serial..."},
        {"mnuconfigure", "mnuconfigurelanguage", "&Language..."},
        {"mnuconfigure", "mnuconfigureoptions", "&Options..."},
        {"mnuconfigure", "mnuconfiguresetclock", "Set instrument &clock"},
        {"mnuconfigure", "SetUMs", "Set &Unit measures"},
        {"mnuconfigure", "mnuShowGroups", "Show/Hide Groups"},
        {"mnuconfigure", "mnuShowGroupsIta", "Show/Hide Groups Italy"},
        {"mnuconfigure", "mnuShowEmisspar", "Show/Hide Emission parameters"},
        {"mnuwindow", "mnuwindtilehorz", "Tile &horizontally"},
        {"mnuwindow", "mnuwindtilevert", "Tile &vertically"},
        {"mnuwindow", "mnuwindcascade", "&Cascade"},
        {"mnuwindow", "mnuwindarrange", "&Arrange icons"},
        {"mnuAbout", "OpenManuals", "Manual"},
        {"mnuAbout", "mnuTestComm", "Find USB serial adapter"},
        {"mnuAbout", "mnuAboutAbout", "&About Cindral..."},
        {"mnuselectcolumn", "mnuselectforgraph", "xxxx"},
        {"mnuselectcolumn", "mnudeselectall", "Deselect all"},
        {"mnuTreeView", "mnuExpandall", "Expand all"},
        {"mnuTreeView", "mnuCollapseall", "Collapse all"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *a = item(c.item);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), c.caption);
        EXPECT_TRUE(frame->menu(c.menu)->actions().contains(a));
    }
    const QStringList bar = [&] {
        QStringList names;
        for (QAction *a : frame->menuBar()->actions())
            names << a->objectName();
        return names;
    }();
    // The two pop-up menus are not in the menu bar.
    EXPECT_EQ(bar, (QStringList{"mnuTools", "mnuconfigure", "mnuwindow", "mnuAbout"}));
    EXPECT_EQ(item("mnuAbout")->text(), "&?");
    EXPECT_EQ(item("OpenManuals")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(item("mnuconfigureoptions")->isVisible());
    EXPECT_TRUE(item("mnuLinea")->isSeparator());
    EXPECT_EQ(frame->windowTitle(), "Cindral");
}

TEST_F(Frame, ViewFlagsComeFromTheSettingsStore)
{
    // Null pointers mean that nothing is stored yet: groups and emission parameters then start
    // shown and the Italian groups hidden. That row has to come first, because values written for
    // the second stay in the store.
    struct Case {
        const char *groups;
        const char *ita;
        const char *emiss;
        bool groupsChecked;
        bool itaChecked;
        bool emissChecked;
    } cases[] = {
        {nullptr, nullptr, nullptr, true, false, true}, // first run
        {"0", "1", "0", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.groups ? "stored" : "first run");
        if (c.groups) {
            platform::settings::write("Options", "GroupsXShowed", c.groups);
            platform::settings::write("Options", "GroupsItaShowed", c.ita);
            platform::settings::write("Options", "EmissParShowed", c.emiss);
        }
        open();
        EXPECT_EQ(item("mnuShowGroups")->isChecked(), c.groupsChecked);
        EXPECT_EQ(item("mnuShowGroupsIta")->isChecked(), c.itaChecked);
        EXPECT_EQ(item("mnuShowEmisspar")->isChecked(), c.emissChecked);
        // The frame reads the flags as it opens, so it is unloaded here and the next row gets a
        // new one.
        Windows::unload(frame);
    }
}

TEST_F(Frame, ViewTogglesStoreTheirFlagAndTellTheWindows)
{
    Windows::registerWindow("frmMeasures", WindowKind::MdiChild,
                            [this] { return new FakeWindow("frmMeasures", &calls); });
    registerFake("frmAnalysisSel", &calls);
    open();
    Windows::load("frmMeasures");
    // Forgets what loading the windows recorded, so that the list compared below holds the toggles
    // alone.
    calls.clear();

    // From the first-run state of shown, hidden, shown the three toggles lead to 0, 1, 0. Each
    // value has to reach the store, or the next start would bring back the old view.
    item("mnuShowGroups")->trigger();
    EXPECT_EQ(gGroupsXShowed, 0);
    EXPECT_EQ(platform::settings::read("Options", "GroupsXShowed", ""), "0");
    item("mnuShowGroupsIta")->trigger();
    EXPECT_EQ(gGroupsItaShowed, 1);
    EXPECT_EQ(platform::settings::read("Options", "GroupsItaShowed", ""), "1");
    // A disabled action ignores trigger(), so without this line the toggle would do nothing.
    item("mnuShowEmisspar")->setEnabled(true); // as the selector does when it loads
    item("mnuShowEmisspar")->trigger();
    EXPECT_EQ(platform::settings::read("Options", "EmissParShowed", ""), "0");
    EXPECT_EQ(calls, (QStringList{"frmMeasures.ShowGoups", "frmMeasures.ShowGoupsIta",
                                  "frmMeasures.ShowGoups", "frmMeasures.ShowGoupsIta",
                                  "frmAnalysisSel.resync"}));
}

TEST_F(Frame, CommandsOfWindowsThatDoNotExistAreDisabled)
{
    // Nothing is registered here, so the items that depend on a registered window or command are
    // disabled, while those in the last loop need none and stay usable.
    open();
    for (const char *name : {"mnuAnalysis", "mnuGetFuel", "mnuconfiguresetclock", "SetUMs",
                             "mnuTestComm", "mnuImportClient", "mnuExportClient",
                             "mnuExportSelected", "mnuShowEmisspar"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(item(name)->isEnabled());
    }
    EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty()); // no child window
    for (const char *name : {"mnuMakeBackup", "mnuRestore", "mnuconfigureserial",
                             "mnuconfigurelanguage", "OpenManuals", "mnuAboutAbout"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
}

TEST_F(Frame, RegisteredSelectorOpensMaximisedInsideTheFrame)
{
    registerFake("frmAnalysisSel", &calls);
    registerFake("frmfuels", &calls);
    // The frame calls this while it opens, after which the list holds one refresh and nothing
    // else.
    frameCommands().refreshAnalyses = [this] { calls << "frmAnalysisSel.refreshGroupsView"; };
    open();
    ASSERT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *sub = frame->mdiArea()->subWindowList().first();
    EXPECT_EQ(sub->widget()->objectName(), "frmAnalysisSel");
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(calls, QStringList{"frmAnalysisSel.refreshGroupsView"});
    EXPECT_TRUE(item("mnuAnalysis")->isEnabled());
    EXPECT_TRUE(item("mnuGetFuel")->isEnabled());

    // The first trigger adds the fuels window to the selector, making two; the second finds it
    // loaded and keeps the count at two.
    item("mnuGetFuel")->trigger();
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 2);
    item("mnuGetFuel")->trigger(); // one window per name
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 2);
}

TEST_F(Frame, AFailureAsTheFrameOpensIsShownAndTheFrameStays)
{
    // Another program holds Gas.mdb locked as the analyses grid is first read.
    gDB.exec("PRAGMA busy_timeout = 50");
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(gasPath());
    ASSERT_TRUE(other.open());
    // The query object is gone at the end of the line, but the transaction belongs to the
    // connection and holds the lock until the ROLLBACK below.
    ASSERT_TRUE(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
    registerFake("frmAnalysisSel", &calls);
    // Readers pass such a lock (write-ahead log); a write of the refresh does not.
    frameCommands().refreshAnalyses = [] { gDB.exec("DELETE FROM tabOperators"); };
    dialogs.expectMessage(platform::Answer::Ok, "Database busy");
    frame = StartupSequence::showMainFrame(); // the splash's tick
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    // value(0) yields a default entry if no box was shown, so the check fails without reading past
    // the list.
    EXPECT_TRUE(dialogs.messages().value(0).text.endsWith("In Procedure Private Sub MDIForm_Load()"));
    EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Critical);
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so the handle is
    // overwritten first.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");

    // Once the database is free, Tools > Analysis brings the selector.
    item("mnuAnalysis")->trigger();
    EXPECT_NE(Windows::loaded("frmAnalysisSel"), nullptr);
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(Frame, AnErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    QWidget window;
    window.setObjectName("frmAnalysisSel");
    auto *button = new QPushButton(&window);
    dialogs.expectMessage(platform::Answer::Ok,
                          "Invalid use of Null\r\nIn Procedure Event of frmAnalysisSel");
    // The thrown error ends in a box that names the window around the button, as the button has no
    // name itself. The return value true marks the event as handled, and gErr is cleared so that
    // later code does not meet an old error.
    EXPECT_TRUE(DeliverTrapped(button, []() -> bool {
        throw platform::Error(94, "Invalid use of Null", "Cindral");
    }));
    EXPECT_EQ(gErr.Number, 0);
    // An event handled without an error keeps its own answer.
    EXPECT_FALSE(DeliverTrapped(button, [] { return false; }));
    EXPECT_TRUE(DeliverTrapped(&window, [] { return true; }));
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(Frame, OpensMaximisedTheFirstTimeThenWhereTheUserLeftIt)
{
    // The old frame is deleted before the new one is built: close() leaves a deferred delete,
    // which sendPostedEvents() carries out. The new frame can then know the old position only from
    // what was stored.
    const auto closeAndReopen = [this] {
        dialogs.expectMessage(platform::Answer::Yes, "Exit from program");
        EXPECT_TRUE(frame->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame = new frmMDI();
        frame->showAtStart();
    };
    frame = new frmMDI();
    frame->showAtStart();
    EXPECT_TRUE(frame->isMaximized());

    // A maximised window has to return to normal first, so that the geometry set next is its real
    // one and can be compared after reopening.
    frame->showNormal();
    frame->setGeometry(40, 50, 640, 480);
    closeAndReopen();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 640, 480));

    frame->showMaximized();
    closeAndReopen();
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(Frame, PlantListCommandsGoToTheSelector)
{
    registerFake("frmAnalysisSel", &calls);
    // What the browser registers for its selector.
    frameCommands().importPlants = [this] { calls << "frmAnalysisSel.ImportClients"; };
    frameCommands().exportAllPlants = [this] { calls << "frmAnalysisSel.ExportAllClientToCSV"; };
    frameCommands().exportSelectedPlant = [this] { calls << "frmAnalysisSel.ExportClientToCSV"; };
    open();
    calls.clear();
    for (const char *name : {"mnuImportClient", "mnuExportClient", "mnuExportSelected"}) {
        item(name)->setEnabled(true);
        item(name)->trigger();
    }
    EXPECT_EQ(calls, (QStringList{"frmAnalysisSel.ImportClients",
                                  "frmAnalysisSel.ExportAllClientToCSV",
                                  "frmAnalysisSel.ExportClientToCSV"}));
}

TEST_F(Frame, SetClockAsksAndHandsTheFrameToTheTransferWindow)
{
    // What the program links to the transfer window.
    frameCommands().setClock = [this](QWidget *caller) {
        calls << QStringLiteral("frmadvance.setclock(%1)").arg(caller ? caller->objectName() : QString());
    };
    open();
    dialogs.expectMessage(platform::Answer::No, "Set instrument clock");
    // No must stop the command before the transfer window is reached, while Yes hands it the frame
    // as caller. The box offers Yes as its default.
    item("mnuconfiguresetclock")->trigger();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogs.messages().value(0).defaultAnswer, platform::Answer::Yes);
    dialogs.expectMessage(platform::Answer::Yes, "Set instrument clock");
    item("mnuconfiguresetclock")->trigger();
    EXPECT_EQ(calls, QStringList{"frmadvance.setclock(frmMDI)"});
}

TEST_F(Frame, CloseAnsweredNoKeepsEverythingYesUnloadsTheLastLoadedFirst)
{
    registerFake("frmAnalysisSel", &calls);
    registerFake("frmfuels", &calls);
    registerFake("frmMeasures", &calls);
    open();
    // The selector was loaded with the frame, then come fuels and measures; unloading after Yes
    // runs backwards through that order.
    Windows::show("frmfuels");
    Windows::show("frmMeasures");
    calls.clear();

    dialogs.expectMessage(platform::Answer::No, "Exit from program");
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(dialogs.messages().value(0).defaultAnswer, platform::Answer::Yes);
    EXPECT_TRUE(calls.isEmpty());

    dialogs.expectMessage(platform::Answer::Yes, "Exit from program");
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(calls, (QStringList{"frmMeasures.unload", "frmfuels.unload",
                                  "frmAnalysisSel.unload"}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
}

TEST_F(Frame, SystemShutdownClosesWithoutAQuestion)
{
    open();
    // With the flag set, close() must go through unasked, since a question could hold up the end
    // of the session.
    frame->setSystemShutdown(true);
    EXPECT_TRUE(frame->close()); // no box expected
}

TEST_F(Frame, ManualOpensTheTranslatedFileOfTheProgramFolder)
{
    RecordingDocuments documents;
    open();
    item("OpenManuals")->trigger();
    EXPECT_EQ(documents.opened, QStringList{folder.file("Cindral_manual_eng.pdf")});
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Frame, AManualThatCannotBeShownIsExplained)
{
    const struct {
        platform::OpenOutcome outcome;
        const char *says;
    } cases[] = {
        {platform::OpenOutcome::NoAssociatedProgram, "No program to show PDF files is installed"},
        {platform::OpenOutcome::Failed, "could not be opened"},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        // Each outcome gets a new recorder, while dialogs keeps its messages over both passes;
        // hence last() below and a total of two at the end.
        RecordingDocuments documents;
        documents.outcome = c.outcome;
        dialogs.expectMessage(platform::Answer::Ok, c.says);
        item("OpenManuals")->trigger();
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_TRUE(dialogs.messages().last().text.contains(folder.file("Cindral_manual_eng.pdf")));
    }
    EXPECT_EQ(dialogs.messages().size(), 2);
}

// A reference oxygen of the personal options that is no percentage reads as
// 0: the start says so once, naming the key, the text and the file; one
// written "3,5" by hand reads.
TEST_F(Frame, AnUnreadableReferenceOxygenIsToldAtTheStart)
{
    // The options are globals that outlive the test. The guard restores them even if an ASSERT
    // leaves early.
    const UnitOptions before = CurrentUnitOptions();
    const auto restore = qScopeGuard([&before] { SetUnitOptions(before); });
    folder.write("user-settings.ini", "[Options]\nrefO2forCO=3,5\nrefO2forOthers=15 %\n");
    dialogs.expectMessage(platform::Answer::Ok, "is not a percentage from 0 to 100");
    open();
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString text = dialogs.messages()[0].text;
    // Only the unreadable key is named: 15 % is refused and counts as 0, while 3,5 is read as 3.5
    // and goes unmentioned.
    EXPECT_TRUE(text.contains(QStringLiteral("refO2forOthers=15 %"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("refO2forCO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(platform::settings::location())) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Settings > Set Unit measures.")))
        << text.toStdString();
    EXPECT_FLOAT_EQ(gRefO2[0], 3.5f);
    EXPECT_EQ(gRefO2[1], 0.0f);
}

// The message names the manual's file and ends with one full stop, in every
// language.
TEST_F(Frame, TheManualsMessageEndsItsSentenceOnceInEveryLanguage)
{
    open();
    const QString manual = folder.file("Cindral_manual_eng.pdf");
    for (int language = 0; language < 3; ++language) {
        gLM->setLanguageIndex(language);
        // Three languages with two outcomes make six boxes. A text that brings its own full stop
        // must not gain a second one, and the file named stays the English manual throughout.
        for (platform::OpenOutcome outcome :
             {platform::OpenOutcome::NoAssociatedProgram, platform::OpenOutcome::Failed}) {
            SCOPED_TRACE(language);
            RecordingDocuments documents;
            documents.outcome = outcome;
            dialogs.expectMessage(platform::Answer::Ok, "");
            item("OpenManuals")->trigger();
            ASSERT_FALSE(dialogs.messages().isEmpty());
            const QString text = dialogs.messages().last().text;
            EXPECT_TRUE(text.contains(manual)) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
            EXPECT_FALSE(text.endsWith(QStringLiteral(".."))) << text.toStdString();
        }
    }
}

// F1 through the desktop's own opener on a machine with no program at all
// that opens documents (no xdg-utils, nothing else on the path): the hint
// that no PDF viewer is installed, naming the manual's file.
TEST_F(Frame, F1WithoutAnyProgramForDocumentsSaysNoPdfViewerIsInstalled)
{
    folder.write("Cindral_manual_eng.pdf", "%PDF-1.4\n");
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process; the guard puts it back even when one of the ASSERT lines
    // ends the test.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    qputenv("PATH", folder.file("no-programs-here").toLocal8Bit());
    open();
    frame->activateWindow();
    // The F1 shortcut of OpenManuals needs an active window, so the key press has to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    dialogs.expectMessage(platform::Answer::Ok, "No program to show PDF files is installed");
    QTest::keyClick(frame, Qt::Key_F1);

    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.contains(folder.file("Cindral_manual_eng.pdf")))
        << dialogs.messages()[0].text.toStdString();
    EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::Information);
}

TEST_F(Frame, ChartMarksStopAtEightAndDeselectAllClearsThem)
{
    auto *measures = new MeasuresStandIn(12, &calls);
    // Two measures and the averages row, which is enough for a chart; two rows are not, as the end
    // of the test shows.
    measures->rows = 3;
    // Hands out the window made above, so the test keeps a pointer to the grid that the frame's
    // commands change.
    Windows::registerWindow("frmMeasures", WindowKind::MdiChild, [measures] { return measures; });
    open();
    Windows::load("frmMeasures");
    DataGrid *grid = measures->grid;

    for (int c = 0; c < 8; ++c) {
        // The command takes its column from this global, not from an argument, so it is set before
        // each trigger.
        gGraphColumn = qint16(c);
        item("mnuselectforgraph")->trigger();
    }
    EXPECT_EQ(CountMarkedColumns(), 8);
    EXPECT_EQ(grid->headingColor(0), QColor(255, 0, 0));
    EXPECT_EQ(calls.last(), "frmMeasures.chart on");
    // The layout of the measures window keeps the marks.
    EXPECT_EQ(platform::readIniString(folder.file("Settings.ini"), "States",
                                      "frmMeasures!GrdMeasures#0ITA", ""),
              "True");

    // Columns 0 to 7 are marked, so column 9 would be the ninth mark. It is refused with a box and
    // its heading stays upright.
    gGraphColumn = 9;
    dialogs.expectMessage(platform::Answer::Ok,
                          "Too many parameters selected. Maximum number is 8");
    item("mnuselectforgraph")->trigger();
    EXPECT_FALSE(grid->headingItalic(9));

    gGraphColumn = 3; // unmarking still works
    item("mnuselectforgraph")->trigger();
    EXPECT_FALSE(grid->headingItalic(3));
    EXPECT_EQ(grid->headingColor(3), QColor(0, 0, 160));

    // Seven marks are left after column 3 was released. Clearing them restores the plain heading
    // colour and takes the chart away.
    item("mnudeselectall")->trigger();
    EXPECT_EQ(CountMarkedColumns(), 0);
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(grid->headingColor(c), QColor(0, 0, 160)) << c;
    EXPECT_EQ(calls.last(), "frmMeasures.chart off");

    // One measure and the averages row: a marked column makes no chart.
    measures->rows = 2;
    // The mark itself is accepted and shows in italics; only the chart is withheld.
    gGraphColumn = 0;
    item("mnuselectforgraph")->trigger();
    EXPECT_TRUE(grid->headingItalic(0));
    EXPECT_EQ(calls.last(), "frmMeasures.chart off");
}

TEST_F(Frame, TreeMenuExpandsAndCollapsesTheSelectorsTree)
{
    Windows::registerWindow("frmAnalysisSel", WindowKind::MdiChild, [] {
        auto *w = new FakeWindow("frmAnalysisSel");
        auto *tree = new QTreeWidget(w);
        tree->setObjectName("Tree");
        // The plant needs a child, as an item without one has nothing to expand.
        auto *plant = new QTreeWidgetItem(tree, {"plant"});
        new QTreeWidgetItem(plant, {"boiler"});
        return w;
    });
    open();
    auto *tree = Windows::loaded("frmAnalysisSel")->findChild<QTreeWidget *>("Tree");
    item("mnuExpandall")->trigger();
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    item("mnuCollapseall")->trigger();
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
}

TEST_F(Frame, WindowMenuListsAndArrangesTheChildren)
{
    registerFake("frmAnalysisSel", &calls);
    registerFake("frmfuels", &calls);
    open();
    frame->resize(800, 600);
    Windows::show("frmfuels");
    QList<QMdiSubWindow *> subs = frame->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    // The window menu lists titles, which the fakes are given here so that the entries can be told
    // apart.
    for (QMdiSubWindow *s : subs)
        s->setWindowTitle(s->widget()->objectName());

    // Vertical tiling puts the two side by side: full height, same y. Horizontal tiling stacks
    // them: full width, same x. Tiling also has to undo the maximised state the selector opened
    // in.
    item("mnuwindtilevert")->trigger();
    EXPECT_FALSE(subs[0]->isMaximized());
    EXPECT_EQ(subs[0]->height(), frame->mdiArea()->viewport()->height());
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    item("mnuwindtilehorz")->trigger();
    EXPECT_EQ(subs[0]->width(), frame->mdiArea()->viewport()->width());
    EXPECT_EQ(subs[0]->x(), subs[1]->x());

    QMenu *menu = frame->menu("mnuwindow");
    // The list of windows is filled in when the menu is about to show; sending the signal does
    // that without opening it.
    emit menu->aboutToShow();
    QStringList listed;
    // Fixed items carry names beginning with mnu, so what remains after them and the separators
    // are the window entries, numbered from 1.
    for (QAction *a : menu->actions())
        if (!a->objectName().startsWith("mnu") && !a->isSeparator())
            listed << a->text();
    EXPECT_EQ(listed, (QStringList{"&1 frmAnalysisSel", "&2 frmfuels"}));
}
