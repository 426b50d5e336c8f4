#include "browser/browsertransfers.h"
#include "browser/frmanalysissel.h"
#include "browser/frmfuels.h"
#include "browser/frmimportstatus.h"
#include "browser/frmselected.h"
#include "browser/registerbrowser.h"
#include "browser/selectorlinks.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/backup.h"
#include "core/handover.h"
#include "core/instancelock.h"
#include "core/notices.h"
#include "tests/browser/browser_fixture.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"
#include "tests/support/key_audit.h"
#include "tests/support/saved_tables.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/datagrid.h"
#include "ui/frmMDI.h"
#include "ui/measuresview.h"
#include "ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// A measures window: records when it reloads, from the selector's View
// button and, while it is shown, from the notices.
class OtherWindow : public QWidget, public MeasuresView {
    Q_OBJECT
public:
    OtherWindow(const QString &name, QStringList *calls) : calls_(calls)
    {
        setObjectName(name);
        notices().analysesChanged.subscribe(this, [this] {
            if (isVisible())
                resync();
        });
    }
    void resync() override { *calls_ << objectName() + ".resync " + QString::number(gGroupID); }
    DataGrid *measuresGrid() const override { return nullptr; }
    int measuresRowCount() const override { return 0; }
    void setChartCommandEnabled(bool) override {}

private:
    QStringList *calls_;
};

class InFrame : public BrowserDb {
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        addPlant("P1", "First");
        addBoiler("P1", "B1");
        group = addGroup("P1", "B1", "2023-01-05T10:00:00");
        addFuel(0, "Natural gas");
        RegisterBrowserWindows();
    }
    void TearDown() override
    {
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        selectorLinks() = SelectorLinks();
        BrowserDb::TearDown();
    }
    void registerOther(const char *name, WindowKind kind = WindowKind::MdiChild)
    {
        const QString n = QString::fromLatin1(name);
        Windows::registerWindow(n, kind, [this, n] { return new OtherWindow(n, &calls); });
    }
    frmAnalysisSel *selector()
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded("frmAnalysisSel"));
    }
    QStringList calls;
    qint64 group = 0;
};

TEST_F(InFrame, FrameLoadShowsTheSelectorMaximisedWithItsMenusOn)
{
    auto *frame = new frmMDI;
    frame->show();
    frmAnalysisSel *w = selector();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(w->groupsGrid()->model()->rowCount(), 1);
    const char *entries[] = {"mnuImportClient", "mnuExportClient", "mnuExportSelected",
                             "mnuShowEmisspar"};
    for (const char *item : entries)
        EXPECT_TRUE(frame->menuItem(item)->isEnabled()) << item;

    // The frame's tree menu: shown on a right click, expand all through it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(50, 50),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->tree()->viewport(), &release);
    EXPECT_TRUE(frame->menu("mnuTreeView")->isVisible());
    frame->menu("mnuTreeView")->hide();
    frame->menuItem("mnuExpandall")->trigger();
    EXPECT_TRUE(w->tree()->isExpanded(w->treeModel().boilerIndex("P1", "B1")));

    sub->close();
    for (const char *item : entries)
        EXPECT_FALSE(frame->menuItem(item)->isEnabled()) << item;
}

// Gas.mdb damaged in part, so that the program starts but cannot read its
// plants: the selector says so once, with the way out that works while the
// program runs (Tools > Restore Database, which stays at hand), and does not
// read on in the damaged file.
TEST_F(InFrame, ADatabaseDamagedInPartIsToldOnceAtTheStart)
{
    for (int i = 0; i < 400; ++i)
        addPlant(QStringLiteral("X%1").arg(i), QString(200, QLatin1Char('n')));
    const int root =
        gDB.value("SELECT rootpage FROM sqlite_master WHERE name = 'tabPlants'").toInt();
    const int pageSize = gDB.value("PRAGMA page_size").toInt();
    const QString path = gDB.path();
    gDB.close();
    {
        // The first page of the plants written over, as a disk that failed does.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(root - 1) * pageSize));
        ASSERT_EQ(file.write(QByteArray(pageSize, '\xff')), pageSize);
    }
    gDB.open(path);

    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::Ok,
                          "Gas.mdb is damaged: part of the database in it cannot be read. "
                          "Restore a backup of it: Tools > Restore Database");
    auto *frame = new frmMDI;
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_NE(selector(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->menuItem("mnuRestore")->isEnabled());
    delete frame;
}

TEST_F(InFrame, SelectorReopenedFromTheToolsMenuIsMaximised)
{
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    // Made smaller (or tiled) by the user, then closed.
    auto *before = qobject_cast<QMdiSubWindow *>(selector()->parentWidget());
    ASSERT_NE(before, nullptr);
    before->showNormal();
    before->close();
    QApplication::processEvents();
    frame->menuItem("mnuAnalysis")->trigger();
    ASSERT_NE(selector(), nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(selector()->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(sub->isMaximized());
}

// The fuels window opened on an empty fuel table is as small as "None fuel
// loaded." needs; once Get from instrument brings fuels, it grows to hold
// the whole fuel form.
TEST_F(InFrame, TheFuelsWindowGrowsToItsFormWhenFuelsCome)
{
    ScriptedDialogs dialogs; // no box is expected
    const auto restore = qScopeGuard([] { browserTransfers() = BrowserTransfers(); });
    browserTransfers().getfuels = [this](QWidget *) {
        addFuel(0, "Analyser gas");
        addFuel(1, "Oil");
        notices().fuelsChanged.notify();
    };
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    selector()->parentWidget()->close(); // the selector closed: no maximised window
    QApplication::processEvents();
    gDB.exec("DELETE FROM tabFuels");
    frame->menuItem("mnuGetFuel")->trigger();
    QApplication::processEvents();
    auto *fuels = qobject_cast<frmfuels *>(Windows::loaded("frmfuels"));
    ASSERT_NE(fuels, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(fuels->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_FALSE(sub->isMaximized());
    ASSERT_TRUE(fuels->showsNoFuel());
    const QSize small = sub->size();

    fuels->findChild<QPushButton *>("cmdgetfuels")->click();
    QApplication::processEvents();
    ASSERT_FALSE(fuels->showsNoFuel());
    EXPECT_GT(sub->height(), small.height());
    const QSize needed = fuels->minimumSizeHint();
    EXPECT_GE(fuels->width(), needed.width());
    EXPECT_GE(fuels->height(), needed.height());
    // Every field of the form and the buttons below it lie in the window.
    const QRect inside = fuels->rect();
    for (const char *name :
         {"frafuels", "txtfuelname", "TDBNumparQnet", "CmbFormula", "cmdClose"}) {
        auto *w = fuels->findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << name;
        const QRect at(w->mapTo(fuels, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(at)) << name;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
    }
}

// The frame's switch off and on again: the stack columns follow it as its
// check mark does.
TEST_F(InFrame, EmissionParameterSwitchShowsAndHidesTheStackColumns)
{
    auto *frame = new frmMDI;
    frame->show();
    frmAnalysisSel *w = selector();
    ASSERT_NE(w, nullptr);
    DataGrid *b = w->boilersGrid();
    QAction *item = frame->menuItem("mnuShowEmisspar");
    ASSERT_TRUE(item->isChecked());
    for (bool shown : {false, true, false, true}) {
        SCOPED_TRACE(shown);
        item->trigger();
        EXPECT_EQ(item->isChecked(), shown);
        for (const char *f : {"Tipo_Camino", "Lunghezza_Camino", "Larghezza_Camino",
                              "Diametro_Camino", "Co2_to_use", "K_Vel", "bws"})
            EXPECT_EQ(b->isColumnVisible(b->columnOfField(f)), shown) << f;
    }
}

TEST_F(InFrame, PlantListEntriesFollowTheWording)
{
    struct Case {
        quint8 clientType;
        const char *import, *exportAll, *exportSelected;
    };
    const Case cases[] = {{0, "Import Client", "Export Client", "Export Selected Client"},
                          {1, "Import Plant", "Export Plant", "Export Selected Plant"}};
    auto *frame = new frmMDI;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.clientType));
        gClientType = c.clientType;
        frame->translate();
        EXPECT_EQ(frame->menuItem("mnuImportClient")->text(), c.import);
        EXPECT_EQ(frame->menuItem("mnuExportClient")->text(), c.exportAll);
        EXPECT_EQ(frame->menuItem("mnuExportSelected")->text(), c.exportSelected);
    }
    gClientType = 0;
}

TEST_F(InFrame, ButtonsFollowTheWindowsRegisteredWhenTheSelectorLoads)
{
    registerOther("frmMeasures");
    // The program links the download to the transfer window, which tells
    // the windows that show analyses when it has stored them.
    selectorLinks().getresults = [this](QWidget *caller) {
        calls << "frmadvance.getresults " + (caller ? caller->objectName() : QString());
        notices().analysesChanged.notify();
    };
    auto *frame = new frmMDI;
    frame->show();
    frmAnalysisSel *w = selector();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->button("btViewMeasures")->isEnabled());
    EXPECT_TRUE(w->button("btGetNewMeasures")->isEnabled());
    EXPECT_FALSE(w->button("btRuntimeMeasures")->isEnabled());
    EXPECT_FALSE(w->button("btSettings")->isEnabled());

    w->button("btViewMeasures")->trigger();
    w->button("btGetNewMeasures")->trigger();
    // After the download the shown measures window is brought up to date.
    const QString resync = "frmMeasures.resync " + QString::number(group);
    EXPECT_EQ(calls, QStringList({resync, "frmadvance.getresults frmMDI", resync}));
    EXPECT_TRUE(Windows::isVisible("frmMeasures"));
}

// Tools > Import Client: a line whose ID differs from a stored plant's, or
// from an earlier line's, only in the case of a letter, an accented one too,
// is logged as already in the database, as a download would store under the
// stored one. "Bär" and "BÄR" are one ID stored twice (a file of an older
// version may hold such a pair): a third spelling is taken too.
TEST_F(InFrame, ImportClientTakesAnIdInAnotherLetterCaseAsTheSame)
{
    addPlant("Caffè");
    addPlant("Bär");
    addPlant("BÄR");
    const QString file = folder.write("plants.csv", QString("CAFFÈ;Bar Centrale;;;;;;;;;;\r\n"
                                                            "bÄr;Birreria;;;;;;;;;;\r\n"
                                                            "Città;Trattoria;;;;;;;;;;\r\n"
                                                            "CITTÀ;Osteria;;;;;;;;;;\r\n")
                                                        .toUtf8());
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_TRUE(desktop::makeActive(frame));
    ASSERT_NE(selector(), nullptr);
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile(file);
    QString log;
    whenModal([&log](QWidget *m) {
        if (auto *status = qobject_cast<frmImportStatus *>(m))
            log = status->log();
        m->close();
    });
    frame->menuItem("mnuImportClient")->trigger();
    EXPECT_EQ(log, "The file is read as UTF-8.\r\n"
                   "CAFFÈ     failed     The ID is already in the database\r\n"
                   "bÄr     failed     The ID is already in the database\r\n"
                   "Città     ok\r\n"
                   "CITTÀ     failed     The ID is already in the database\r\n");
    EXPECT_EQ(gDB.value("SELECT group_concat(id, ',') FROM (SELECT \"Plant ID\" AS id "
                        "FROM tabPlants ORDER BY rowid)")
                  .toString(),
              "P1,Caffè,Bär,BÄR,Città");
    EXPECT_EQ(gDB.value("SELECT \"Name\" FROM tabPlants WHERE \"Plant ID\" = 'Città'").toString(),
              "Trattoria");
}

// A technician's delete: the last of three plants (its ID sorts last) chosen
// with a click on its node, a download that reads the browser again, its
// measures window opened and closed, so that the focus comes back to the
// tree. The plant stays highlighted; the Delete key in the plants grid asks
// about that plant by its ID and deletes it, and nothing else.
TEST_F(InFrame, ADeleteAfterTheFocusCameBackDeletesThePlantHighlighted)
{
    for (const char *plant : {"P2", "P3"}) {
        addPlant(plant);
        addBoiler(plant, "B1");
        addGroup(plant, "B1", "2023-02-05T10:00:00");
    }
    registerOther("frmMeasures");
    selectorLinks().getresults = [](QWidget *) { notices().analysesChanged.notify(); };
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_TRUE(desktop::makeActive(frame));
    frame->menuItem("mnuwindtilevert")->trigger(); // the windows side by side
    frmAnalysisSel *w = selector();
    ASSERT_NE(w, nullptr);
    QTreeView *tree = w->tree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(w->treeModel().plantIndex("P3")).center());
    ASSERT_EQ(w->chain().plantId(), "P3");

    w->button("btGetNewMeasures")->trigger();
    w->button("btViewMeasures")->trigger();
    QWidget *measures = Windows::loaded("frmMeasures");
    ASSERT_NE(measures, nullptr);
    ASSERT_TRUE(runEventsUntil([&] { return !tree->hasFocus(); }, 5000));
    qobject_cast<QMdiSubWindow *>(measures->parentWidget())->close();
    ASSERT_TRUE(runEventsUntil([&] { return tree->hasFocus(); }, 5000));

    DataGrid *plants = w->plantsGrid();
    ASSERT_EQ(plants->currentIndex().row(), w->chain().plantRow());
    EXPECT_EQ(w->chain().plantId(), "P3");
    EXPECT_EQ(gPlantID, "P3");
    // Tab to the plants grid, Delete, Yes.
    plants->setFocus(Qt::TabFocusReason);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::Yes, "P3");
    desktop::typeKeys(QKeySequence(Qt::Key_Delete));
    ASSERT_TRUE(runEventsUntil([&] { return !dialogs.messages().isEmpty(); }, 5000));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).text.startsWith("Client to delete: P3\r\n! WARNING!"))
        << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(gDB.value("SELECT COUNT(*) FROM tabPlants WHERE \"Plant ID\" = 'P3'").toInt(), 0);
    EXPECT_EQ(count("tabPlants"), 2);
    EXPECT_EQ(count("tabGroups"), 2);
}

// ---- the tree's current node and the keys -------------------------------

// Four plants in table order: P1 (boiler B1, one analysis) from InFrame, P2
// without boilers, P3 (boiler B1, one analysis), P4 (boiler B1). The frame
// shown and active; the user works in the tree with the mouse and the keys.
class TreeInTheFrame : public InFrame {
protected:
    void SetUp() override
    {
        InFrame::SetUp();
        addPlant("P2", "No boilers");
        addPlant("P3", "Third");
        addBoiler("P3", "B1");
        g3 = addGroup("P3", "B1", "2023-03-05T10:00:00");
        addPlant("P4", "Fourth");
        addBoiler("P4", "B1");
        frame = new frmMDI;
        frame->show();
        ASSERT_TRUE(desktop::makeActive(frame));
        ASSERT_NE(selector(), nullptr);
        tree = selector()->tree();
        nodes = &selector()->treeModel();
    }
    void clickNode(const QModelIndex &node, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(node.isValid());
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), button, Qt::NoModifier,
                          tree->visualRect(node).center());
        QApplication::processEvents(); // the program idles before the user's next move
    }
    // A right click on a node, then an entry of the menu that pops up.
    void treeMenu(const QModelIndex &node, const char *item)
    {
        clickNode(node, Qt::RightButton);
        QMenu *menu = frame->menu("mnuTreeView");
        ASSERT_TRUE(runEventsUntil([menu] { return menu->isVisible(); }, 5000));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(frame->menuItem(item)).center());
        menuGone();
    }
    // The menu closed: the desktop makes the frame active again.
    void menuGone()
    {
        ASSERT_FALSE(frame->menu("mnuTreeView")->isVisible());
        ASSERT_TRUE(desktop::makeActive(frame));
    }
    // A key typed as a keyboard types it; it goes to the widget that has
    // the focus: the tree.
    void press(Qt::Key key)
    {
        ASSERT_TRUE(runEventsUntil([this] { return tree->hasFocus(); }, 5000))
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("no focus"));
        desktop::typeKeys(QKeySequence(key));
        QApplication::processEvents();
    }
    // The choice: the selector's, its grids' and the hand-over; the tree's
    // current node on it and the only one highlighted.
    void expectChosen(const QString &plant, const QString &boiler, const QModelIndex &node)
    {
        frmAnalysisSel *w = selector();
        EXPECT_EQ(w->chain().plantId(), plant);
        EXPECT_EQ(w->chain().boilerId(), boiler);
        EXPECT_EQ(w->plantsGrid()->currentIndex().row(), w->chain().plantRow());
        EXPECT_EQ(gPlantID, boiler.isEmpty() ? QString() : plant);
        EXPECT_EQ(gBoilerID, boiler);
        ASSERT_TRUE(runEventsUntil([&] { return tree->currentIndex() == node; }, 5000))
            << tree->currentIndex().data().toString().toStdString() << " of "
            << tree->currentIndex().data(PlantTreeModel::PlantIdRole).toString().toStdString();
        EXPECT_EQ(tree->selectionModel()->selectedIndexes(), QModelIndexList({node}));
    }

    frmMDI *frame = nullptr;
    QTreeView *tree = nullptr;
    PlantTreeModel *nodes = nullptr;
    qint64 g3 = 0;
};

// Expand all through the tree's menu: the node chosen stays current, and
// Down goes on to the node below it, the plant after the chosen one.
TEST_F(TreeInTheFrame, AfterExpandAllTheKeysGoOnFromTheChoice)
{
    clickNode(nodes->plantIndex("P2"));
    expectChosen("P2", "", nodes->plantIndex("P2"));
    treeMenu(nodes->plantIndex("P2"), "mnuExpandall");
    ASSERT_TRUE(tree->isExpanded(nodes->boilerIndex("P3", "B1")));
    expectChosen("P2", "", nodes->plantIndex("P2"));

    press(Qt::Key_Down);
    expectChosen("P3", "B1", nodes->plantIndex("P3"));
    press(Qt::Key_Down);
    expectChosen("P3", "B1", nodes->boilerIndex("P3", "B1"));
    EXPECT_EQ(gGroupID, g3);
}

// Collapse all, or the chosen analysis's plant closed by its arrow, hides
// the analysis chosen: its plant, the nearest node shown, becomes current,
// and the keys go on from there.
TEST_F(TreeInTheFrame, AfterCollapseAllTheKeysGoOnFromThePlantChosen)
{
    const std::function<void()> closings[] = {
        [this] { treeMenu(nodes->plantIndex("P1"), "mnuCollapseall"); },
        [this] {
            const QRect plant = tree->visualRect(nodes->plantIndex("P3"));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(plant.left() - tree->indentation() / 2, plant.center().y()));
        },
    };
    for (const auto &close : closings) {
        tree->expand(nodes->plantIndex("P3"));
        tree->expand(nodes->boilerIndex("P3", "B1"));
        clickNode(nodes->analysisIndex("P3", "B1", g3));
        expectChosen("P3", "B1", nodes->analysisIndex("P3", "B1", g3));
        close();
        EXPECT_FALSE(tree->isExpanded(nodes->plantIndex("P3")));
        expectChosen("P3", "B1", nodes->plantIndex("P3"));
        EXPECT_EQ(gGroupID, g3);

        press(Qt::Key_Down);
        expectChosen("P4", "B1", nodes->plantIndex("P4"));
    }
}

// A right click (for the tree's menu) chooses nothing: the choice and its
// highlight stay where they were, and the keys go on from the choice.
TEST_F(TreeInTheFrame, ARightClickLeavesTheChoiceAndItsHighlight)
{
    clickNode(nodes->plantIndex("P3"));
    expectChosen("P3", "B1", nodes->plantIndex("P3"));
    clickNode(nodes->plantIndex("P1"), Qt::RightButton);
    QMenu *menu = frame->menu("mnuTreeView");
    ASSERT_TRUE(runEventsUntil([menu] { return menu->isVisible(); }, 5000));
    QTest::keyClick(menu, Qt::Key_Escape);
    menuGone();
    expectChosen("P3", "B1", nodes->plantIndex("P3"));

    press(Qt::Key_Up);
    expectChosen("P2", "", nodes->plantIndex("P2"));
}

// A resync reads the tree again: the boiler chosen is the current node, its
// plant opened, and the keys go on from it. Back from the Selected window,
// a download, a plant list import.
TEST_F(TreeInTheFrame, AfterAResyncTheTreeShowsTheBoilerChosenInItsOpenedPlant)
{
    ScriptedDialogs dialogs;
    selectorLinks().getresults = [](QWidget *) {}; // a download that brought nothing
    selector()->refreshToolbar();
    const QString csv = folder.write("plants.csv", QByteArray("P9;Ninth;;;;;;;;;;\r\n"));
    const struct {
        const char *name;
        std::function<void()> resync;
    } cases[] = {
        {"Back from Selected",
         [this] {
             selector()->button("btShowSelected")->trigger();
             auto *selected = qobject_cast<frmSelected *>(Windows::loaded("frmSelected"));
             ASSERT_NE(selected, nullptr);
             selected->button("Back")->trigger();
         }},
        {"Download", [this] { selector()->button("btGetNewMeasures")->trigger(); }},
        {"Import",
         [&] {
             dialogs.expectOpenFile(csv);
             // The import's log, closed when it shows.
             QTimer closer;
             closer.setInterval(5);
             QObject::connect(&closer, &QTimer::timeout, [] {
                 if (QWidget *m = QApplication::activeModalWidget())
                     m->close();
             });
             closer.start();
             frame->menuItem("mnuImportClient")->trigger();
             ASSERT_EQ(count("tabPlants"), 5);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frame->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(selector()->parentWidget()));
        tree->collapseAll();
        tree->expand(nodes->plantIndex("P3"));
        clickNode(nodes->boilerIndex("P3", "B1"));
        expectChosen("P3", "B1", nodes->boilerIndex("P3", "B1"));
        c.resync();
        // Back in the selector, the user tabs into the tree.
        ASSERT_TRUE(desktop::makeActive(frame));
        frame->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(selector()->parentWidget()));
        tree->setFocus(Qt::TabFocusReason);
        expectChosen("P3", "B1", nodes->boilerIndex("P3", "B1"));
        EXPECT_TRUE(tree->isExpanded(nodes->plantIndex("P3")));

        press(Qt::Key_Down);
        expectChosen("P4", "B1", nodes->plantIndex("P4"));
    }
}

// The focus moves only when the user moves it, whatever happens to the
// windows meanwhile: chosen with a click on its node, the tree keeps the
// focus, and the keys go on from the choice, after another window came in
// front of the maximised selector and went (closed with Ctrl+W, or the
// selector chosen in the Window menu), after the selector was restored and
// maximised again, and after it was read again on a notice.
TEST_F(TreeInTheFrame, TheTreeKeepsTheFocusWhateverHappensToTheWindows)
{
    registerOther("frmMeasures");
    auto *sub = qobject_cast<QMdiSubWindow *>(selector()->parentWidget());
    ASSERT_TRUE(sub->isMaximized());
    auto otherInFront = [] {
        QWidget *other = Windows::show("frmMeasures");
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(runEventsUntil([other] { return other->isVisible(); }, 5000));
    };
    const struct {
        const char *name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"another window closed with Ctrl+W",
         [&] {
             otherInFront();
             desktop::typeKeys(QKeySequence(Qt::CTRL | Qt::Key_W));
             ASSERT_TRUE(runEventsUntil([] { return !Windows::loaded("frmMeasures"); }, 5000));
         }},
        {"the selector chosen in the Window menu",
         [&] {
             otherInFront();
             QMenu *windows = frame->menu("mnuwindow");
             Q_EMIT windows->aboutToShow();
             QAction *entry = nullptr;
             for (QAction *a : windows->actions())
                 if (a->text().endsWith(sub->windowTitle()))
                     entry = a;
             ASSERT_NE(entry, nullptr);
             entry->trigger();
             Windows::unload(Windows::loaded("frmMeasures")); // for the next case
         }},
        {"restored and maximised again",
         [&] {
             sub->showNormal();
             sub->showMaximized();
         }},
        {"read again on a notice", [] { notices().analysesChanged.notify(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sub->isMaximized());
        clickNode(nodes->plantIndex("P3"));
        expectChosen("P3", "B1", nodes->plantIndex("P3"));
        ASSERT_TRUE(tree->hasFocus());
        c.meanwhile();
        QApplication::processEvents(); // the program idles before the user's next move
        ASSERT_EQ(frame->mdiArea()->activeSubWindow(), sub);
        // The node below the choice (the plant's boiler when a read opened
        // the plant, else the next plant).
        const QModelIndex below = tree->indexBelow(tree->currentIndex());
        ASSERT_TRUE(below.isValid());
        press(Qt::Key_Down);
        expectChosen(below.data(PlantTreeModel::PlantIdRole).toString(), "B1", below);
        tree->collapseAll();
    }
}

// ---- the choice through a restore ----------------------------------------

// The program folder of a run (the translations, the parameter files, the
// language chosen), which a restore sets up again; what it sets up is put
// back afterwards.
class RestoreInTheFrame : public TreeInTheFrame {
protected:
    void SetUp() override
    {
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        for (const char *f :
             {"Language.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini", "GroupHollin.ini"})
            folder.copyFromApp(QString::fromLatin1(f));
        folder.write("Config.ini", "[Language]\nLanguageIndex=0\n");
        TreeInTheFrame::SetUp();
        backup = folder.file("Backup/saved.mdb");
        QDir().mkpath(folder.file("Backup"));
        ASSERT_TRUE(BackupDatabaseTo(backup));
    }
    void TearDown() override
    {
        TreeInTheFrame::TearDown();
        ProgramInstanceLock().release();
        reinstateAuditLanguageManager();
        tables.restore();
        setEndProgramHandler(nullptr);
    }
    // Tools > Restore Database of the backup, without the backup it offers.
    void restore()
    {
        dialogs.expectMessage(platform::Answer::No, "Make a backup copy");
        dialogs.expectOpenFile(backup);
        dialogs.expectMessage(platform::Answer::Ok, "Database restore successfully completed.");
        frame->menuItem("mnuRestore")->trigger();
        ASSERT_EQ(dialogs.messages().size(), 2) << dialogs.texts().join(" | ").toStdString();
        dialogs.clear();
        // The selector shown on the restored file, with its own tree.
        ASSERT_NE(selector(), nullptr);
        tree = selector()->tree();
        nodes = &selector()->treeModel();
        ASSERT_TRUE(desktop::makeActive(frame));
    }

    SavedParameterTables tables;
    ScriptedDialogs dialogs;
    QString backup;
};

// The plant, boiler and analysis chosen are chosen again after the restore
// where the restored file holds them (a plant without boilers too), its
// first plant where it does not.
TEST_F(RestoreInTheFrame, TheChoiceIsKeptWhereTheRestoredFileHoldsIt)
{
    tree->expand(nodes->plantIndex("P3"));
    tree->expand(nodes->boilerIndex("P3", "B1"));
    clickNode(nodes->analysisIndex("P3", "B1", g3));
    expectChosen("P3", "B1", nodes->analysisIndex("P3", "B1", g3));
    restore();
    expectChosen("P3", "B1", nodes->boilerIndex("P3", "B1"));
    EXPECT_EQ(gGroupID, g3);
    EXPECT_EQ(selector()->groupsGrid()->currentIndex().row(), selector()->chain().groupRow());

    clickNode(nodes->plantIndex("P2"));
    restore();
    expectChosen("P2", "", nodes->plantIndex("P2"));

    // A plant the backup does not hold.
    addPlant("P5");
    addBoiler("P5", "B1");
    notices().analysesChanged.notify();
    clickNode(nodes->plantIndex("P5"));
    expectChosen("P5", "B1", nodes->plantIndex("P5"));
    restore();
    expectChosen("P1", "B1", nodes->boilerIndex("P1", "B1"));
    EXPECT_EQ(gGroupID, group);
}

// A plant that the restored file spells in another letter case, an accented
// letter too, is found as every path finds it and chosen again; of "Bär" and
// "BÄR", one ID stored twice (a file of an older version may hold such a
// pair), the one chosen is chosen again.
TEST_F(RestoreInTheFrame, TheChoiceIsKeptWhereTheRestoredFileSpellsItInAnotherLetterCase)
{
    addPlant("Caffè");
    addPlant("Bär");
    addPlant("BÄR");
    ASSERT_TRUE(BackupDatabaseTo(backup));
    gDB.exec("UPDATE tabPlants SET \"Plant ID\" = 'CAFFÈ' WHERE \"Plant ID\" = 'Caffè'");
    notices().analysesChanged.notify();
    const struct {
        const char *chosen, *restored;
    } cases[] = {{"CAFFÈ", "Caffè"}, {"BÄR", "BÄR"}, {"Bär", "Bär"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        clickNode(nodes->plantIndex(QString::fromUtf8(c.chosen)));
        expectChosen(QString::fromUtf8(c.chosen), "",
                     nodes->plantIndex(QString::fromUtf8(c.chosen)));
        restore();
        expectChosen(QString::fromUtf8(c.restored), "",
                     nodes->plantIndex(QString::fromUtf8(c.restored)));
    }
}

} // namespace

#include "frame_test.moc"
