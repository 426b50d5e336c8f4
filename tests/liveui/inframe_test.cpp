// The live window among the program's windows, as a technician uses it: the
// analysis selector on the second of three plants, its measures window open,
// the live window opened from the selector; demo acquisitions one after
// the other store under the boiler chosen, and neither moves the selector;
// another plant clicked in the selector meanwhile changes nothing of the
// live window's boiler. The focus going back to the plant tree (a click on
// it, the measures window closed, a switch of windows) and Back from the
// live window leave the selector on the boiler the user chose.
#include "browser/frmanalysissel.h"
#include "core/appstate.h"
#include "core/handover.h"
#include "core/language.h"
#include "core/qttranslations.h"
#include "langman/languagemanager.h"
#include "liveui/displaybar.h"
#include "liveui/runtimechart.h"
#include "liveui/runtimedisplays.h"
#include "liveui/runtimeoptions.h"
#include "measures/frmmeasures.h"
#include "program/registerwindows.h"
#include "runtime_fixture.h"
#include "tests/live/live_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/grid_texts.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/frmMDI.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <array>

using namespace live;

namespace {

class LiveInTheFrame : public RuntimeWindowTest {
protected:
    void SetUp() override
    {
        RuntimeWindowTest::SetUp();
        chooseParameters();
        // Three plants, a boiler of the demo's analyser type each; fuel 0.
        for (int n = 1; n <= 3; ++n) {
            gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)",
                     {QStringLiteral("P%1").arg(n), QStringLiteral("Plant %1").arg(n)});
            gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                     "\"InstrumentID\") VALUES (?, ?, 0, 13)",
                     {QStringLiteral("P%1").arg(n), QStringLiteral("B%1").arg(n)});
        }
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, 11.7, "
                 "0.238, 0.9, 0, 19, 9.59, 1, 1)");
        // An analysis of another day on every boiler.
        for (int n = 1; n <= 3; ++n)
            gDB.exec("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\") "
                     "VALUES (?, ?, '2024-01-15T10:00:00')",
                     {QStringLiteral("P%1").arg(n), QStringLiteral("B%1").arg(n)});
        RegisterProgramWindows();
    }

    static frmAnalysisSel *selector()
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    }
    static DataGrid *plants()
    {
        return selector()->findChild<DataGrid *>(QStringLiteral("grdPlants"));
    }
};

TEST_F(LiveInTheFrame, AcquisitionsStoreUnderTheBoilerOfTheWindowAndLeaveTheSelectorWhereItWas)
{
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    // The user clicks the second plant.
    DataGrid *grid = plants();
    int column = 0;
    while (!grid->isColumnVisible(column))
        ++column;
    auto click = [&](int row) { grid->setCurrentIndex(grid->model()->index(row, column)); };
    click(1);
    ASSERT_EQ(gPlantID, QStringLiteral("P2"));
    ASSERT_EQ(gBoilerID, QStringLiteral("B2"));
    QAction *view = selector()->button(QStringLiteral("btViewMeasures"));
    ASSERT_TRUE(view->isEnabled());
    view->trigger();
    ASSERT_NE(Windows::loaded(QStringLiteral("frmMeasures")), nullptr);
    selector()->button(QStringLiteral("btRuntimeMeasures"))->trigger();
    auto *live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->windowTitle().contains(QStringLiteral("P2"))) << live->windowTitle().toStdString();
    EXPECT_TRUE(live->windowTitle().contains(QStringLiteral("B2")));
    GraphOptions o = live->options()->options();
    o.acqType = atDemo;
    live->options()->setOptions(o);

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            // The selector on the third plant: the live window keeps its boiler.
            click(2);
            ASSERT_EQ(gPlantID, QStringLiteral("P3"));
        }
        live->iSwitch_StartStop(true);
        ASSERT_TRUE(live->switchIsOn());
        ASSERT_TRUE(runEventsUntil([&] { return live->session().storedCount() >= 1; }, 10000))
            << live->panelText(spStatus).toStdString();
        live->iSwitch_StartStop(false);
        ASSERT_FALSE(live->switchIsOn());
        QApplication::processEvents();
        // The selector stays on the plant the user chose.
        EXPECT_EQ(plants()->currentIndex().row(), run < 2 ? 1 : 2);
        EXPECT_EQ(gPlantID, run < 2 ? QStringLiteral("P2") : QStringLiteral("P3"));
    }
    EXPECT_TRUE(live->windowTitle().contains(QStringLiteral("B2")));
    live->session().storage().flush();
    const QList<QVariantMap> stored =
        dbRows("SELECT \"Plant ID\", \"Boiler ID\" FROM tabGroups WHERE \"Starting date\" > "
               "'2024-01-15T10:00:00' ORDER BY \"Group ID\"");
    ASSERT_EQ(stored.size(), 3);
    for (const QVariantMap &g : stored) {
        EXPECT_EQ(g.value("Plant ID").toString(), QStringLiteral("P2"));
        EXPECT_EQ(g.value("Boiler ID").toString(), QStringLiteral("B2"));
    }
    EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.texts().join(" | ").toStdString();
}

// The live window at the size it opens with in the main frame, in English,
// Italian and French, a demo running with four parameters on the chart and
// every statistic in the legend: no panel of the status bar and no entry
// of the chart's legend is cut.
TEST_F(LiveInTheFrame, NothingIsCutAtTheSizeTheWindowOpensWith)
{
    for (const char *key : {"PAR2VIS", "PAR5VIS", "PAR60VIS"})
        WriteIniString(settingsIniPath(), QStringLiteral("States"), QLatin1String(key),
                       QStringLiteral("True"));
    struct English {
        ~English() { gLM->setLanguageIndex(0); }
    } english;
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    selector()->parentWidget()->showNormal(); // the live window opens at its own size
    DataGrid *grid = plants();
    grid->setCurrentIndex(grid->model()->index(1, grid->columnOfField("Plant ID")));
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        gLM->setLanguageIndex(language);
        TranslateAllForms();
        selector()->button(QStringLiteral("btRuntimeMeasures"))->trigger();
        auto *live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
        ASSERT_NE(live, nullptr);
        ASSERT_FALSE(live->parentWidget()->isMaximized());
        GraphOptions o = live->options()->options();
        o.acqType = atDemo;
        o.showActual = true;
        live->options()->setOptions(o);
        live->cmdApply_Click();
        live->iSwitch_StartStop(true);
        ASSERT_TRUE(runEventsUntil(
            [&] {
                return !live->panelText(spElapsed).isEmpty()
                       && live->displays()->chart()->legendText(3).contains(
                           StatisticCaption(Statistic::Mean));
            },
            20000));
        live->displays()->chart()->drawNow();
        QApplication::processEvents();
        std::vector<QLabel *> labels{live->displays()->legend()};
        for (int p = spStatus; p <= spElapsed; ++p)
            labels.push_back(live->panel(p));
        for (QLabel *label : labels) {
            ASSERT_TRUE(label->isVisible());
            QString why;
            EXPECT_TRUE(ShowsWholeText(*label, why))
                << "\"" << label->text().toStdString() << "\": " << why.toStdString();
        }
        live->iSwitch_StartStop(false);
        Windows::unload(live);
        QApplication::processEvents();
    }
}

// ---- the choice holds whatever the windows do ---------------------------

// Three plants in table order P1, P2, P3, each with boilers B1 and B2 of the
// demo's analyser type and an analysis of another day on each boiler.
class ChoiceInTheFrame : public RuntimeWindowTest {
protected:
    void SetUp() override
    {
        RuntimeWindowTest::SetUp();
        chooseParameters();
        for (int n = 1; n <= 3; ++n) {
            const QString plant = QStringLiteral("P%1").arg(n);
            gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)",
                     {plant, QStringLiteral("Plant %1").arg(n)});
            for (const char *boiler : {"B1", "B2"}) {
                gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                         "\"InstrumentID\") VALUES (?, ?, 0, 13)",
                         {plant, QString::fromLatin1(boiler)});
                gDB.exec("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\") "
                         "VALUES (?, ?, '2024-01-15T10:00:00')",
                         {plant, QString::fromLatin1(boiler)});
            }
        }
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, 11.7, "
                 "0.238, 0.9, 0, 19, 9.59, 1, 1)");
        RegisterProgramWindows();
    }

    static frmAnalysisSel *selector()
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    }
    static QMdiSubWindow *subWindowOf(QWidget *w)
    {
        return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    }
    // A left click in the middle of a rectangle of a view.
    static void click(QAbstractItemView *view, const QRect &rect)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    static void clickRow(DataGrid *grid, int row)
    {
        int column = 0;
        while (!grid->isColumnVisible(column))
            ++column;
        click(grid, grid->visualRect(grid->model()->index(row, column)));
    }
    static int rowOf(DataView *view, const char *field, const QString &id)
    {
        view->fetchAll();
        for (int r = 0; r < view->rowCount(); ++r)
            if (view->field(r, QString::fromLatin1(field)).toString() == id)
                return r;
        return -1;
    }
    // The selector shows the plant and boiler: its grids' highlighted rows,
    // its choice and the hand-over.
    static void expectShown(const QString &plant, const QString &boiler)
    {
        frmAnalysisSel *s = selector();
        ASSERT_NE(s, nullptr);
        SelectionChain &chain = s->chain();
        EXPECT_EQ(chain.plantId().toStdString(), plant.toStdString());
        EXPECT_EQ(chain.boilerId().toStdString(), boiler.toStdString());
        EXPECT_EQ(s->plantsGrid()->currentIndex().row(), chain.plantRow());
        EXPECT_EQ(s->boilersGrid()->currentIndex().row(), chain.boilerRow());
        EXPECT_EQ(gPlantID.toStdString(), plant.toStdString());
        EXPECT_EQ(gBoilerID.toStdString(), boiler.toStdString());
    }
};

enum class FocusBack { TreeClicked, MeasuresClosed, WindowSwitched };

struct ChoiceCase {
    const char *name;
    const char *plant;
    bool inTheTree; // chosen by clicks on the tree's nodes, else on the grids' rows
    FocusBack back;
};

class ChoiceHolds : public ChoiceInTheFrame, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceHolds, LiveAnalysesGoToTheBoilerChosenAndTheSelectorStaysOnIt)
{
    const ChoiceCase c = GetParam();
    const QString plant = QString::fromLatin1(c.plant);
    const QString boiler = QStringLiteral("B2");
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_TRUE(desktop::makeActive(frame));
    frmAnalysisSel *s = selector();
    ASSERT_NE(s, nullptr);
    QTreeView *tree = s->tree();
    PlantTreeModel &nodes = s->treeModel();

    // The windows side by side (Window > Tile vertically).
    frame->menuItem(QStringLiteral("mnuwindtilevert"))->trigger();
    // The user chooses the plant and its second boiler.
    if (c.inTheTree) {
        click(tree, tree->visualRect(nodes.plantIndex(plant)));
        tree->expand(nodes.plantIndex(plant));
        click(tree, tree->visualRect(nodes.boilerIndex(plant, boiler)));
    } else {
        clickRow(s->plantsGrid(), rowOf(s->chain().plants(), "Plant ID", plant));
        clickRow(s->boilersGrid(), rowOf(s->chain().boilers(), "Boiler ID", boiler));
    }
    expectShown(plant, boiler);

    auto clickBelowTheNodes = [&] {
        const QRect last = tree->visualRect(nodes.index(nodes.rowCount() - 1, 0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(last.left() + 5, tree->viewport()->height() - 5));
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The tree last had the focus in the selector.
        clickBelowTheNodes();
        ASSERT_TRUE(tree->hasFocus());
        s->button(QStringLiteral("btViewMeasures"))->trigger();
        QWidget *measures = Windows::loaded(QStringLiteral("frmMeasures"));
        ASSERT_NE(measures, nullptr);
        ASSERT_TRUE(runEventsUntil([&] { return measures->isVisible(); }, 5000));

        // The focus goes back to the plant tree.
        switch (c.back) {
        case FocusBack::TreeClicked:
            clickBelowTheNodes();
            break;
        case FocusBack::MeasuresClosed:
            subWindowOf(measures)->close();
            break;
        case FocusBack::WindowSwitched:
            frame->mdiArea()->setActiveSubWindow(subWindowOf(s));
            break;
        }
        ASSERT_TRUE(runEventsUntil([&] { return tree->hasFocus(); }, 5000))
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("no focus"));
        expectShown(plant, boiler);

        // Tools > Runtime Measures, Demo, Start/Stop twice.
        frame->menuItem(QStringLiteral("mnuRuntime"))->trigger();
        auto *live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
        ASSERT_NE(live, nullptr);
        EXPECT_TRUE(
            live->windowTitle().endsWith(plant + QStringLiteral(" - Boiler ID : ") + boiler))
            << live->windowTitle().toStdString();
        GraphOptions o = live->options()->options();
        o.acqType = atDemo;
        live->options()->setOptions(o);
        const qint64 before = gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong();
        for (int run = 0; run < 2; ++run) {
            live->iSwitch_StartStop(true);
            ASSERT_TRUE(live->switchIsOn());
            ASSERT_TRUE(runEventsUntil([&] { return live->session().storedCount() >= 1; }, 10000))
                << live->panelText(spStatus).toStdString();
            live->iSwitch_StartStop(false);
        }
        live->session().storage().flush();
        const QList<QVariantMap> stored = dbRows(
            "SELECT \"Plant ID\", \"Boiler ID\" FROM tabGroups WHERE \"Group ID\" > ?", {before});
        ASSERT_EQ(stored.size(), 2);
        for (const QVariantMap &g : stored) {
            EXPECT_EQ(g.value("Plant ID").toString().toStdString(), plant.toStdString());
            EXPECT_EQ(g.value("Boiler ID").toString().toStdString(), boiler.toStdString());
        }
        expectShown(plant, boiler);

        // Back: the selector reads everything again and stays where it was,
        // also once the focus is back in it.
        live->cmdBack_Click();
        ASSERT_TRUE(runEventsUntil(
            [] { return Windows::loaded(QStringLiteral("frmRuntime")) == nullptr; }, 5000));
        frame->mdiArea()->setActiveSubWindow(subWindowOf(s));
        QApplication::processEvents();
        expectShown(plant, boiler);
    }
    EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Frame, ChoiceHolds,
    ::testing::Values(ChoiceCase{"GridsThenTreeClicked", "P2", false, FocusBack::TreeClicked},
                      ChoiceCase{"TreeThenMeasuresClosed", "P3", true, FocusBack::MeasuresClosed},
                      ChoiceCase{"TreeThenWindowSwitched", "P2", true, FocusBack::WindowSwitched}),
    [](const auto &info) { return std::string(info.param.name); });

// A read of Gas.mdb that fails while the selector reads everything again
// (here, Back from the live window) is told once; the live window goes, and
// the selector reads and answers again once the file can be read.
TEST_F(LiveInTheFrame, AFailedReadOfTheSelectorIsToldOnceAndLeavesItUsable)
{
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    selector()->button(QStringLiteral("btRuntimeMeasures"))->trigger();
    QPointer<frmRuntime> live =
        qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
    ASSERT_NE(live, nullptr);

    gDB.exec("ALTER TABLE tabGroups RENAME TO tabGroupsAway");
    dialogs.expectMessage(platform::Answer::Ok, "tabGroups");
    auto *back = live->findChild<QPushButton *>(QStringLiteral("cmdBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_NO_THROW(back->click());
    ASSERT_TRUE(runEventsUntil([&] { return live.isNull(); }, 10000));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().text.endsWith("Public Sub resync()"))
        << dialogs.messages().first().text.toStdString();

    gDB.exec("ALTER TABLE tabGroupsAway RENAME TO tabGroups");
    DataGrid *grid = plants();
    int column = 0;
    while (!grid->isColumnVisible(column))
        ++column;
    grid->setCurrentIndex(grid->model()->index(2, column));
    EXPECT_EQ(gPlantID, QStringLiteral("P3"));
    EXPECT_EQ(gBoilerID, QStringLiteral("B3"));
    EXPECT_EQ(selector()->findChild<DataGrid *>(QStringLiteral("GrdGroups"))->model()->rowCount(), 1);
    EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.texts().join(" | ").toStdString();
}

// ---- Runtime Measures again: the live window takes the boiler chosen now --

class RuntimeAgain : public ChoiceInTheFrame {
protected:
    void SetUp() override
    {
        ChoiceInTheFrame::SetUp();
        frame = new frmMDI;
        frame->show();
        ASSERT_TRUE(desktop::makeActive(frame));
        ASSERT_NE(selector(), nullptr);
        frame->menuItem(QStringLiteral("mnuwindtilevert"))->trigger();
        tree = selector()->tree();
        nodes = &selector()->treeModel();
    }
    // A click of the left button at a point of a widget, as the user makes
    // it: on the X server through the server.
    static void userClick(QWidget *widget, const QPoint &at)
    {
        if (desktop::onX11()) {
            const QWidget *top = widget->window();
            desktop::click(desktop::screenGeometry(top).topLeft() + widget->mapTo(top, at));
        } else {
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        }
    }
    // Back in the selector, a click on a plant's node: its first boiler.
    void choosePlant(const QString &plant)
    {
        frame->mdiArea()->setActiveSubWindow(subWindowOf(selector()));
        click(tree, tree->visualRect(nodes->plantIndex(plant)));
        QApplication::processEvents();
        expectShown(plant, QStringLiteral("B1"));
    }
    // Runtime Measures, by the selector's button or the Tools menu; the
    // window shown is the one the keys go to.
    frmRuntime *runtimeMeasures(bool fromTheMenu)
    {
        if (fromTheMenu)
            frame->menuItem(QStringLiteral("mnuRuntime"))->trigger();
        else
            selector()->button(QStringLiteral("btRuntimeMeasures"))->trigger();
        auto *live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
        if (live) {
            EXPECT_EQ(frame->mdiArea()->activeSubWindow(), subWindowOf(live));
        }
        return live;
    }
    static bool names(frmRuntime *live, const QString &plant)
    {
        return live->windowTitle().endsWith(plant + QStringLiteral(" - Boiler ID : B1"));
    }
    static void startDemo(frmRuntime *live)
    {
        GraphOptions o = live->options()->options();
        o.acqType = atDemo;
        live->options()->setOptions(o);
        live->iSwitch_StartStop(true);
        ASSERT_TRUE(live->switchIsOn());
        ASSERT_TRUE(runEventsUntil([&] { return live->session().storedCount() >= 1; }, 10000))
            << live->panelText(spStatus).toStdString();
    }
    static void stop(frmRuntime *live)
    {
        live->iSwitch_StartStop(false);
        ASSERT_FALSE(live->switchIsOn());
        live->session().storage().flush();
    }
    // One demo acquisition in a window whose title names the plant.
    static void acquireFor(frmRuntime *live, const QString &plant)
    {
        EXPECT_TRUE(names(live, plant)) << live->windowTitle().toStdString();
        startDemo(live);
        stop(live);
    }
    // The plants of the analyses stored since `after`, in order.
    static QStringList storedUnder(qint64 after)
    {
        QStringList out;
        for (const QVariantMap &g :
             dbRows("SELECT \"Plant ID\", \"Boiler ID\" FROM tabGroups WHERE \"Group ID\" > ? "
                    "ORDER BY \"Group ID\"",
                    {after}))
            out << g.value("Plant ID").toString() + "/" + g.value("Boiler ID").toString();
        return out;
    }

    frmMDI *frame = nullptr;
    QTreeView *tree = nullptr;
    PlantTreeModel *nodes = nullptr;
};

// The frame and its windows maximised, as the program opens them. The live
// window acquires on P1; the user chooses P2 in the tree, goes back to the
// live window (Runtime Measures), clicks Stop, and Back: the analysis is
// stored under P1, and the selector, read again, comes to the front. The
// keys go on in the tree from P2, never in the plants grid.
TEST_F(RuntimeAgain, AfterASessionStoredUnderAnotherBoilerTheKeysGoOnInTheTree)
{
    const qint64 before = gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong();
    frame->showMaximized();
    subWindowOf(selector())->showMaximized();
    choosePlant(QStringLiteral("P1"));
    frmRuntime *live = runtimeMeasures(true);
    ASSERT_NE(live, nullptr);
    startDemo(live);
    choosePlant(QStringLiteral("P2"));
    ASSERT_TRUE(runEventsUntil([&] { return tree->hasFocus(); }, 5000));

    ASSERT_EQ(runtimeMeasures(true), live);
    auto *onOff = live->findChild<QPushButton *>(QStringLiteral("iSwitch"));
    ASSERT_NE(onOff, nullptr);
    ASSERT_TRUE(runEventsUntil([&] { return onOff->isVisible(); }, 5000));
    userClick(onOff, onOff->rect().center());
    ASSERT_TRUE(runEventsUntil([&] { return !live->switchIsOn(); }, 5000));
    live->session().storage().flush();
    EXPECT_EQ(storedUnder(before), QStringList({"P1/B1"}));

    auto *back = live->findChild<QPushButton *>(QStringLiteral("cmdBack"));
    ASSERT_TRUE(runEventsUntil([&] { return back->isEnabled(); }, 5000));
    userClick(back, back->rect().center());
    ASSERT_TRUE(runEventsUntil(
        [&] { return Windows::loaded(QStringLiteral("frmRuntime")) == nullptr; }, 5000));
    ASSERT_TRUE(runEventsUntil([&] { return tree->hasFocus(); }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("no focus"));
    expectShown(QStringLiteral("P2"), QStringLiteral("B1"));
    ASSERT_EQ(tree->currentIndex(), nodes->boilerIndex(QStringLiteral("P2"), QStringLiteral("B1")));
    desktop::typeKeys(QKeySequence(Qt::Key_Down));
    QApplication::processEvents();
    expectShown(QStringLiteral("P2"), QStringLiteral("B2"));
    desktop::typeKeys(QKeySequence(Qt::Key_Up));
    QApplication::processEvents();
    expectShown(QStringLiteral("P2"), QStringLiteral("B1"));
    EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.texts().join(" | ").toStdString();
}

// The live window open and idle on P1; back in the selector P2 is chosen;
// Runtime Measures again (the button, then the Tools menu) brings the same
// window on P2: its title, and the analysis stored, name P2.
TEST_F(RuntimeAgain, AnIdleLiveWindowIsLoadedAgainOnTheBoilerChosenNow)
{
    const qint64 before = gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong();
    choosePlant(QStringLiteral("P1"));
    frmRuntime *live = runtimeMeasures(false);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(names(live, QStringLiteral("P1"))) << live->windowTitle().toStdString();
    for (bool fromTheMenu : {false, true}) {
        SCOPED_TRACE(fromTheMenu ? "Tools menu" : "selector's button");
        const QString plant = fromTheMenu ? QStringLiteral("P3") : QStringLiteral("P2");
        choosePlant(plant);
        ASSERT_EQ(runtimeMeasures(fromTheMenu), live);
        acquireFor(live, plant);
    }
    EXPECT_EQ(storedUnder(before), QStringList({"P2/B1", "P3/B1"}));
    EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.texts().join(" | ").toStdString();
}

// While it acquires, Runtime Measures brings the live window forward as it
// is: it goes on storing under its boiler, and says so until Stop; the next
// Runtime Measures takes the boiler chosen then.
TEST_F(RuntimeAgain, AnAcquiringLiveWindowKeepsItsBoilerUntilStop)
{
    const qint64 before = gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong();
    choosePlant(QStringLiteral("P1"));
    frmRuntime *live = runtimeMeasures(false);
    ASSERT_NE(live, nullptr);
    startDemo(live);
    choosePlant(QStringLiteral("P2"));
    ASSERT_EQ(runtimeMeasures(true), live);
    EXPECT_TRUE(live->switchIsOn());
    EXPECT_TRUE(names(live, QStringLiteral("P1"))) << live->windowTitle().toStdString();
    const QString note = QStringLiteral("Storing under Client : P1 - Boiler ID : B1 until Stop.");
    EXPECT_EQ(live->panelText(spStatus), note);
    // Still said after the next data sets.
    for (int set = 0; set < 2; ++set) {
        const QDateTime last = live->session().lastDataSet().stamp;
        ASSERT_TRUE(
            runEventsUntil([&] { return live->session().lastDataSet().stamp != last; }, 10000));
    }
    EXPECT_EQ(live->panelText(spStatus), note);
    stop(live);
    EXPECT_EQ(live->panelText(spStatus), QStringLiteral("Press on to start test"));

    ASSERT_EQ(runtimeMeasures(false), live);
    acquireFor(live, QStringLiteral("P2"));
    EXPECT_EQ(storedUnder(before), QStringList({"P1/B1", "P2/B1"}));
    EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.texts().join(" | ").toStdString();
}

// A right click on another plant's node chooses nothing: Runtime Measures
// then opens on the plant highlighted, and stores there.
TEST_F(RuntimeAgain, ARightClickedNodeIsNotWhereTheLiveWindowStores)
{
    const qint64 before = gDB.value("SELECT MAX(\"Group ID\") FROM tabGroups").toLongLong();
    choosePlant(QStringLiteral("P2"));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier,
                      tree->visualRect(nodes->plantIndex(QStringLiteral("P3"))).center());
    QMenu *menu = frame->menu(QStringLiteral("mnuTreeView"));
    ASSERT_TRUE(runEventsUntil([menu] { return menu->isVisible(); }, 5000));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_FALSE(menu->isVisible());
    ASSERT_TRUE(desktop::makeActive(frame));
    QApplication::processEvents();
    expectShown(QStringLiteral("P2"), QStringLiteral("B1"));
    EXPECT_EQ(tree->currentIndex(), nodes->plantIndex(QStringLiteral("P2")));
    EXPECT_EQ(tree->selectionModel()->selectedIndexes(),
              QModelIndexList({nodes->plantIndex(QStringLiteral("P2"))}));

    frmRuntime *live = runtimeMeasures(false);
    ASSERT_NE(live, nullptr);
    acquireFor(live, QStringLiteral("P2"));
    EXPECT_EQ(storedUnder(before), QStringList({"P2/B1"}));
}

// ---- on a desktop: a change of language, Back and the frame's room -------

constexpr qint64 kDesktopLimitMs = 10000;

// The frame maximised as the program shows it the first time, on the private
// X server, the second plant chosen; the user works with the mouse, through
// the frame's menus and the windows' buttons. The language, the wording and
// the view flags the options dialog sets are put back.
class LiveWindowOnX11 : public LiveInTheFrame {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        LiveInTheFrame::SetUp();
        saved_ = {gClientType, gGroupsXShowed, gGroupsItaShowed};
        frame = new frmMDI;
        frame->showMaximized();
        ASSERT_TRUE(
            runEventsUntil([&] { return desktop::isShownOnScreen(frame); }, kDesktopLimitMs));
        ASSERT_TRUE(desktop::makeActive(frame));
        ASSERT_NE(selector(), nullptr);
        DataGrid *grid = plants();
        grid->setCurrentIndex(grid->model()->index(1, grid->columnOfField("Plant ID")));
    }
    void TearDown() override
    {
        if (!desktop::onX11())
            return;
        LiveInTheFrame::TearDown();
        gLM->setLanguageIndex(0);
        InstallQtTranslations();
        gClientType = saved_[0];
        gGroupsXShowed = saved_[1];
        gGroupsItaShowed = saved_[2];
    }

    void choose(const char *menu, const char *item)
    {
        ASSERT_TRUE(desktop::chooseMenuItem(frame->menuBar(), frame->menu(QLatin1String(menu)),
                                            frame->menuItem(QLatin1String(item))))
            << menu << " did not open";
    }
    // Settings > Language..., the language clicked and OK.
    void chooseLanguage(int language)
    {
        desktop::DialogAnswerer answerer([language](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstlang"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"));
            if (!list || !ok || language >= list->count()) {
                ADD_FAILURE() << "no language list";
                dialog->close();
                return;
            }
            const QRect row = list->visualItemRect(list->item(language));
            desktop::click(desktop::screenGeometry(dialog).topLeft()
                           + list->viewport()->mapTo(dialog, row.center()));
            desktop::click(ok);
        });
        choose("mnuconfigure", "mnuconfigurelanguage");
        ASSERT_TRUE(runEventsUntil(
            [&] {
                return answerer.answered() == 1 && !QApplication::activeModalWidget()
                       && gLM->LanguageIndex() == language;
            },
            kDesktopLimitMs))
            << "language " << language << " not chosen";
    }
    static QMdiSubWindow *frameOf(QWidget *w)
    {
        return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    }
    // The child windows that are not wholly within the frame's inner area,
    // and the scroll bars a window past its edges brings.
    QString outside() const
    {
        QStringList out;
        QMdiArea *area = frame->mdiArea();
        const QRect room(QPoint(0, 0), area->viewport()->size());
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->isVisible() && !room.contains(sub->geometry()))
                out << QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                           .arg(sub->widget()->objectName())
                           .arg(sub->x())
                           .arg(sub->y())
                           .arg(sub->width())
                           .arg(sub->height())
                           .arg(room.width())
                           .arg(room.height());
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            out << QStringLiteral("scroll bars");
        return out.join(QStringLiteral("; "));
    }
    frmRuntime *openLive()
    {
        choose("mnuTools", "mnuRuntime");
        frmRuntime *live = nullptr;
        runEventsUntil(
            [&] {
                live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
                return live && live->isVisible();
            },
            kDesktopLimitMs);
        return live;
    }
    // The demo with four parameters on the chart and every statistic in the
    // legend, started with a click on the switch, until a row is stored and
    // the counts show.
    static void startDemo(frmRuntime *live)
    {
        GraphOptions o = live->options()->options();
        o.acqType = atDemo;
        o.showActual = true;
        live->options()->setOptions(o);
        live->cmdApply_Click();
        desktop::click(live->findChild<QPushButton *>(QStringLiteral("iSwitch")));
        ASSERT_TRUE(runEventsUntil(
            [&] {
                return live->session().storedCount() >= 1 && !live->panelText(spElapsed).isEmpty()
                       && !live->displays()->bar(0)->iLblDataAvg->text().isEmpty();
            },
            20000))
            << live->panelText(spStatus).toStdString();
    }
    static void stop(frmRuntime *live)
    {
        desktop::click(live->findChild<QPushButton *>(QStringLiteral("iSwitch")));
        ASSERT_TRUE(runEventsUntil([&] { return !live->engine().isRunning(); }, kDesktopLimitMs))
            << "the switch was not clicked";
    }
    static void chooseFourChartParameters()
    {
        for (const char *key : {"PAR2VIS", "PAR5VIS", "PAR60VIS"})
            WriteIniString(settingsIniPath(), QStringLiteral("States"), QLatin1String(key),
                           QStringLiteral("True"));
    }

    frmMDI *frame = nullptr;

private:
    std::array<quint8, 3> saved_{};
};

// Settings > Language during a demo and after it: the analyser's status, the
// counts and the time of the status bar, the legend's statistics and the
// display bars' statistic are in the language chosen, whole; after the stop
// each panel keeps what it said (the counts as they stood at the stop).
TEST_F(LiveWindowOnX11, ALanguageChangeRewritesTheStatusBarTheLegendAndTheBars)
{
    chooseFourChartParameters();
    frmRuntime *live = openLive();
    ASSERT_NE(live, nullptr);
    startDemo(live);
    // What follows " : " in a panel: a count or the time.
    auto figure = [&](int panel) {
        return live->panelText(panel).section(QStringLiteral(" : "), 1);
    };
    struct Language {
        int index;
        const char *status, *samples, *recorded, *elapsed, *mean;
    };
    auto expectIn = [&](const Language &l) {
        SCOPED_TRACE(l.index);
        EXPECT_EQ(live->panelText(spAnalyser).toStdString(), l.status);
        const struct {
            int panel;
            const char *caption;
        } counts[] = {
            {spChartSamples, l.samples}, {spRecorded, l.recorded}, {spElapsed, l.elapsed}};
        for (const auto &c : counts)
            EXPECT_TRUE(live->panelText(c.panel).startsWith(QString::fromUtf8(c.caption) + " : "))
                << live->panelText(c.panel).toStdString();
        const QString mean = QString::fromUtf8(l.mean);
        EXPECT_TRUE(live->displays()->chart()->legendText(0).contains("  " + mean + " "))
            << live->displays()->chart()->legendText(0).toStdString();
        EXPECT_TRUE(live->displays()->bar(0)->iLblDataAvg->text().startsWith(mean + " : "))
            << live->displays()->bar(0)->iLblDataAvg->text().toStdString();
        std::vector<QLabel *> labels{live->displays()->legend()};
        for (int p = spStatus; p <= spElapsed; ++p)
            labels.push_back(live->panel(p));
        for (QLabel *label : labels) {
            QString why;
            EXPECT_TRUE(ShowsWholeText(*label, why))
                << "\"" << label->text().toStdString() << "\": " << why.toStdString();
        }
    };

    chooseLanguage(1);
    expectIn({1, "Stato : Non disponibile", "Campioni grafico", "Campioni registrati",
              "Tempo trascorso", "Media"});

    stop(live);
    QApplication::processEvents();
    const QStringList atStop = {figure(spChartSamples), figure(spRecorded), figure(spElapsed)};
    chooseLanguage(2);
    expectIn({2, "\u00c9tat : Non disponible", "\u00c9chantillons du graphique",
              "\u00c9chantillons enregistr\u00e9s", "Temps \u00e9coul\u00e9", "Moy."});
    EXPECT_EQ(QStringList({figure(spChartSamples), figure(spRecorded), figure(spElapsed)})
                  .join(" | ")
                  .toStdString(),
              atStop.join(" | ").toStdString());
}

// Back from the live window and from the measures window: the selector comes
// back maximised when the user left it maximised, at the place and size the
// user gave it otherwise, within the frame, every button of its toolbar on
// view.
struct BackCase {
    const char *name;
    const char *window; // "frmRuntime" or "frmMeasures"
    bool maximised;
};

class BackOnX11 : public LiveWindowOnX11, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackOnX11, TheSelectorComesBackAsTheUserLeftIt)
{
    const BackCase c = GetParam();
    QMdiSubWindow *sub = frameOf(selector());
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->isMaximized());
    if (!c.maximised) {
        sub->showNormal();
        sub->setGeometry(30, 20, 720, 600); // narrower than its captioned toolbar
    }
    const QRect before = sub->geometry();
    QToolBar *bar = selector()->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    ASSERT_NE(bar, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<QWidget> opened;
        if (QLatin1String(c.window) == QLatin1String("frmRuntime")) {
            opened = openLive();
            ASSERT_NE(opened, nullptr);
            desktop::click(opened->findChild<QPushButton *>(QStringLiteral("cmdBack")));
        } else {
            desktop::click(
                bar->widgetForAction(selector()->button(QStringLiteral("btViewMeasures"))));
            ASSERT_TRUE(runEventsUntil(
                [&] {
                    auto *measures =
                        qobject_cast<frmMeasures *>(Windows::loaded(QStringLiteral("frmMeasures")));
                    opened = measures;
                    return measures && measures->isVisible() && !measures->isFilling();
                },
                kDesktopLimitMs));
            QApplication::processEvents(); // laid out as it is shown
            auto *toolbar = opened->findChild<QToolBar *>(QStringLiteral("Toolbar"));
            ASSERT_NE(toolbar, nullptr);
            QAction *back = nullptr;
            for (QAction *a : toolbar->actions())
                if (a->text() == QLatin1String("Back"))
                    back = a;
            ASSERT_NE(back, nullptr);
            desktop::click(toolbar->widgetForAction(back));
        }
        ASSERT_TRUE(runEventsUntil([&] { return opened.isNull(); }, kDesktopLimitMs));
        runEventsUntil([&] { return sub->isMaximized() == c.maximised; }, 2000);
        EXPECT_EQ(sub->isMaximized(), c.maximised);
        if (!c.maximised) {
            EXPECT_EQ(sub->geometry(), before);
        }
        EXPECT_EQ(outside().toStdString(), "");
        EXPECT_TRUE(bar->widgetForAction(selector()->button(QStringLiteral("btRuntimeMeasures")))
                        ->isVisible())
            << "Runtime Measures only in the toolbar's overflow menu";
    }
}

INSTANTIATE_TEST_SUITE_P(
    LiveWindowOnX11, BackOnX11,
    ::testing::Values(BackCase{"FromTheLiveWindowMaximised", "frmRuntime", true},
                      BackCase{"FromTheLiveWindowRestored", "frmRuntime", false},
                      BackCase{"FromTheMeasuresWindowMaximised", "frmMeasures", true},
                      BackCase{"FromTheMeasuresWindowRestored", "frmMeasures", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The selector at a size of the user's, the measures window over the whole
// inner area and the live window at its own size during a demo: whatever
// language the user chooses, every window keeps within the frame (the
// frame needs no scroll bars), the live window's switch stays where the
// user clicks it, and its status bar shows its texts whole.
TEST_F(LiveWindowOnX11, ALanguageChangeGrowsNoWindowPastTheFrame)
{
    chooseFourChartParameters();
    frameOf(selector())->showNormal();
    QToolBar *bar = selector()->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    desktop::click(bar->widgetForAction(selector()->button(QStringLiteral("btViewMeasures"))));
    ASSERT_TRUE(runEventsUntil([] { return Windows::isVisible(QStringLiteral("frmMeasures")); },
                               kDesktopLimitMs));
    frmRuntime *live = openLive();
    ASSERT_NE(live, nullptr);
    ASSERT_FALSE(frameOf(live)->isMaximized());
    startDemo(live);
    for (int language : {1, 0, 2, 0}) {
        SCOPED_TRACE(language);
        chooseLanguage(language);
        runEventsUntil([&] { return outside().isEmpty(); }, 2000);
        EXPECT_EQ(outside().toStdString(), "");
        for (int p = spStatus; p <= spElapsed; ++p) {
            QString why;
            EXPECT_TRUE(ShowsWholeText(*live->panel(p), why))
                << "\"" << live->panelText(p).toStdString() << "\": " << why.toStdString();
        }
    }
    stop(live);
}

} // namespace
