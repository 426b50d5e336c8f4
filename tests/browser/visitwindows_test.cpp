// The windows of the next visits and the fuels window open from the
// selector's toolbar and the frame's menu, as the program registers them.
#include "browser/frmfuels.h"
#include "browser/frmselected.h"
#include "browser/registerbrowser.h"
#include "tests/browser/selector_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/event_wait.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/frmMDI.h"
#include "ui/windows.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

// Runs the selector inside a real frame, with one plant, one boiler, one group of analyses and one
// fuel. The tests look windows up by name in Windows, so they work on the ones the program itself
// opened.
class VisitWindows : public Selector {
protected:
    // The rows go in and the windows are registered before the frame is created, because the
    // selector comes up with the frame: the tests find it loaded without calling open().
    void SetUp() override
    {
        Selector::SetUp();
        addPlant(QStringLiteral("P1"), QStringLiteral("First"));
        addBoiler(QStringLiteral("P1"), QStringLiteral("B1"));
        addGroup(QStringLiteral("P1"), QStringLiteral("B1"), QStringLiteral("2020-01-05T10:00:00"));
        addFuel(0, QStringLiteral("Natural gas"));
        RegisterBrowserWindows();
        frame = new frmMDI;
        frame->show();
    }
    // The windows go first, while the database is still set up; waiting events then run before the
    // registrations are dropped, and the base fixture is taken down last.
    void TearDown() override
    {
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        Selector::TearDown();
    }
    // Looked up again at each call, so it gives null when the window is not loaded.
    frmAnalysisSel *selector() const
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    }

    frmMDI *frame = nullptr;
};

TEST_F(VisitWindows, TheButtonsAndTheMenuEntryOpenTheirWindowsInTheFrame)
{
    frmAnalysisSel *w = selector();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->button(QStringLiteral("btShowSelected"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("btSelecttoDo"))->isEnabled());
    EXPECT_TRUE(frame->menuItem(QStringLiteral("mnuGetFuel"))->isEnabled());

    w->button(QStringLiteral("btShowSelected"))->trigger();
    auto *selected = qobject_cast<frmSelected *>(Windows::loaded(QStringLiteral("frmSelected")));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isVisible());
    // A widget in an MDI area has its QMdiSubWindow as parent, and that is the one whose size must
    // match the area's viewport.
    auto *sub = qobject_cast<QMdiSubWindow *>(selected->parentWidget());
    ASSERT_NE(sub, nullptr); // over the inside of the frame
    EXPECT_EQ(sub->size(), sub->mdiArea()->viewport()->size());

    frame->menuItem(QStringLiteral("mnuGetFuel"))->trigger();
    auto *fuels = qobject_cast<frmfuels *>(Windows::loaded(QStringLiteral("frmfuels")));
    ASSERT_NE(fuels, nullptr);
    EXPECT_TRUE(fuels->isVisible());
    // SetUp added one fuel, so the window has something to show.
    EXPECT_FALSE(fuels->showsNoFuel());
    // Its Close takes its frame with it.
    fuels->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    // An object given to deleteLater() goes only when its DeferredDelete event is delivered. The
    // test runs no event loop of its own here, so it delivers these events for all objects before
    // it looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmfuels")), nullptr);
}

TEST_F(VisitWindows, SelectToDoMarksTheBoilersDueAndTheSelectedWindowShowsThem)
{
    // Opened before anything is marked, so the row that appears later proves that the open window
    // follows the marking.
    selector()->button(QStringLiteral("btShowSelected"))->trigger();
    auto *selected = qobject_cast<frmSelected *>(Windows::loaded(QStringLiteral("frmSelected")));
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->grid()->model()->rowCount(), 0);

    // "24" is preselected; the analysis of 2020 is older.
    whenModal([](QWidget *dialog) {
        // This runs while the dialog is open. It has to be arranged before the trigger below,
        // which does not return until the dialog has closed.
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmselectout"));
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("cbomonth"))->currentText(),
                  QStringLiteral("24"));
        dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    selector()->button(QStringLiteral("btSelecttoDo"))->trigger();

    EXPECT_EQ(selected->grid()->model()->rowCount(), 1);
    // The query is counted as well, so the marking is proved in the database and not just in the
    // grid.
    EXPECT_EQ(count(QStringLiteral("QuerySelecttoDownload")), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmselectout")), nullptr);
}

// The Selected window open behind the selector lists the boilers marked
// now: a mark changed in the selector's boilers grid at once, a mark another
// program wrote into Gas.mdb once Show Selected brings it forward.
TEST_F(VisitWindows, TheSelectedWindowListsTheBoilersMarkedNow)
{
    // Added after SetUp has brought up the selector. The edit below goes to row 0, which must be
    // B1.
    addBoiler(QStringLiteral("P1"), QStringLiteral("B2"));
    selector()->button(QStringLiteral("btShowSelected"))->trigger();
    auto *selected = qobject_cast<frmSelected *>(Windows::loaded(QStringLiteral("frmSelected")));
    ASSERT_NE(selected, nullptr);
    // Reads the grid anew at each call, so the same check serves before and after each mark.
    auto listed = [selected] { return columnValues(selected->grid(), "Boiler ID"); };
    ASSERT_EQ(listed(), QStringList());

    // Show Selected left the other window active; the selector comes forward again, as it would
    // for a user about to edit its grid.
    frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(selector()->parentWidget()));
    editCell(selector()->boilersGrid(), 0, "Select for download", 1);
    EXPECT_EQ(listed(), QStringList({"B1"}));

    // This change goes to the file past the program's own grids, so the list is not checked until
    // the button has been used.
    ASSERT_TRUE(AnotherProgramCopiesTheLogBack(
        folder.file(QStringLiteral("Gas.mdb")),
        {QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 1 "
                        "WHERE \"Boiler ID\" = 'B2'")}));
    // The pointer taken above is used again afterwards, so the button must bring back the open
    // window and not create a second one.
    selector()->button(QStringLiteral("btShowSelected"))->trigger();
    EXPECT_EQ(listed(), QStringList({"B1", "B2"}));
}

// A user's first run: the default fuels go in and the question offers the
// fuels window, which shows them.
class FirstRunInFrame : public Selector {
protected:
    // No fuel is added here, unlike in VisitWindows; the fuels have to come from the copied
    // Fuels.mdb, which must be in place before the frame starts.
    void SetUp() override
    {
        Selector::SetUp();
        folder.copyFromApp(QStringLiteral("Fuels.mdb"));
        RegisterBrowserWindows();
    }
    void TearDown() override
    {
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        Selector::TearDown();
    }
    ScriptedDialogs dialogs;
};

TEST_F(FirstRunInFrame, TheQuestionOffersTheFuelsWindow)
{
    // The answer is set up before the frame exists, because the question comes while events run in
    // the wait below.
    dialogs.expectMessage(platform::Answer::Yes, QStringLiteral("download the Fuels Now"));
    auto *frame = new frmMDI;
    frame->show();

    // Asked once the frame is on the screen.
    ASSERT_TRUE(
        runEventsUntil([] { return Windows::isVisible(QStringLiteral("frmfuels")); }, 5000));
    auto *fuels = qobject_cast<frmfuels *>(Windows::loaded(QStringLiteral("frmfuels")));
    ASSERT_NE(fuels, nullptr);
    EXPECT_TRUE(fuels->isVisible());
    EXPECT_EQ(fuels->tabs()->count(), int(count(QStringLiteral("tabFuels"))));
    // Guards the comparison above, which would also hold if no fuels had been copied and no tabs
    // made.
    EXPECT_GT(fuels->tabs()->count(), 1);
}
