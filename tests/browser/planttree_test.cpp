#include "browser/planttree.h"
#include "core/handover.h"
#include "core/notices.h"
#include "tests/browser/selector_fixture.h"
#include "tests/support/event_wait.h"

#include <QDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

namespace {

// IDs that once made two nodes share one key: plant "P_1" with boiler "B"
// against plant "P" with boiler "1_B", and two analyses of one boiler on the
// same date.
class Tree : public Selector {
protected:
    void SetUp() override
    {
        Selector::SetUp();
        addPlant("P", "Rossi");
        addPlant("P_1");
        addPlant("Empty", "No boilers");
        addBoiler("P", "1_B", "Cellar");
        addBoiler("P", "A");
        addBoiler("P_1", "B");
        late = addGroup("P", "1_B", "2023-05-01T09:00:00");
        same1 = addGroup("P", "1_B", "2023-04-01T09:00:00");
        same2 = addGroup("P", "1_B", "2023-04-01T09:00:00");
        other = addGroup("P_1", "B", "2023-04-01T09:00:00");
    }
    static QStringList texts(const QAbstractItemModel &m, const QModelIndex &parent = {})
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(parent); ++r)
            out << m.index(r, 0, parent).data().toString();
        return out;
    }
    // The analyses of a node in the tree's order, by their Group ID.
    static QList<qint64> groupsOf(PlantTreeModel &m, const QModelIndex &boiler)
    {
        m.fetchMore(boiler);
        QList<qint64> out;
        for (int r = 0; r < m.rowCount(boiler); ++r)
            out << m.index(r, 0, boiler).data(PlantTreeModel::GroupIdRole).toLongLong();
        return out;
    }
    // The selector shown and made the active window, for the keys and the
    // focus.
    frmAnalysisSel &openActive()
    {
        frmAnalysisSel &w = open();
        w.resize(1200, 700);
        w.show();
        w.activateWindow();
        return w;
    }
    qint64 late = 0, same1 = 0, same2 = 0, other = 0;
};

TEST_F(Tree, NodesShowIdsWithNamesAndCarryTheirIdentity)
{
    PlantTreeModel m;
    m.rebuild();
    EXPECT_EQ(texts(m), QStringList({"P - Rossi", "P_1", "Empty - No boilers"}));
    // Children are read when a node is opened, not before.
    EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
    EXPECT_TRUE(m.hasChildren(m.index(0, 0)));
    EXPECT_FALSE(m.hasChildren(m.index(2, 0)));
    ASSERT_TRUE(m.canFetchMore(m.index(0, 0)));
    m.fetchMore(m.index(0, 0));
    EXPECT_EQ(texts(m, m.index(0, 0)), QStringList({"1_B - Cellar", "A"}));

    const QModelIndex b = m.boilerIndex("P", "1_B");
    const QModelIndex b2 = m.boilerIndex("P_1", "B");
    EXPECT_NE(b, b2);
    EXPECT_EQ(b2.parent(), m.plantIndex("P_1"));
    const QString date = QLocale().toString(QDateTime(QDate(2023, 4, 1), QTime(9, 0)),
                                            QLocale::ShortFormat);
    m.fetchMore(b);
    EXPECT_EQ(texts(m, b).mid(0, 2), QStringList({date, date}));
    // Two analyses of one date are two nodes, each with its own analysis.
    const QModelIndex a1 = m.analysisIndex("P", "1_B", same1);
    const QModelIndex a2 = m.analysisIndex("P", "1_B", same2);
    ASSERT_TRUE(a1.isValid() && a2.isValid());
    EXPECT_NE(a1, a2);
    EXPECT_EQ(a1.data(PlantTreeModel::GroupIdRole).toLongLong(), same1);
    EXPECT_EQ(a2.data(PlantTreeModel::GroupIdRole).toLongLong(), same2);
    EXPECT_EQ(a2.data(PlantTreeModel::KindRole).toInt(), PlantTreeModel::AnalysisNode);
    EXPECT_EQ(a2.data(PlantTreeModel::BoilerIdRole).toString(), "1_B");
    EXPECT_EQ(m.analysisIndex("P", "1_B", late).row(), 2); // ordered by date
}

TEST_F(Tree, ReadingEverythingGivesTheSameTree)
{
    PlantTreeModel lazy;
    lazy.rebuild();
    PlantTreeModel full;
    full.rebuild();
    full.fetchEverything();
    for (int p = 0; p < lazy.rowCount(); ++p) {
        const QModelIndex lp = lazy.index(p, 0);
        lazy.fetchMore(lp);
        const QModelIndex fp = full.index(p, 0);
        EXPECT_FALSE(full.canFetchMore(fp));
        ASSERT_EQ(texts(lazy, lp), texts(full, fp));
        for (int b = 0; b < lazy.rowCount(lp); ++b) {
            lazy.fetchMore(lazy.index(b, 0, lp));
            EXPECT_EQ(texts(lazy, lazy.index(b, 0, lp)), texts(full, full.index(b, 0, fp)));
        }
    }
}

TEST_F(Tree, NoPlantsEmptiesTheTreeAtOnce)
{
    frmAnalysisSel &w = open();
    EXPECT_EQ(w.treeModel().rowCount(), 3);
    gDB.exec("DELETE FROM tabPlants");
    w.resync();
    EXPECT_EQ(w.treeModel().rowCount(), 0);
    addPlant("X");
    w.fillTree();
    EXPECT_EQ(w.treeModel().rowCount(), 1);
    w.clearTree();
    EXPECT_EQ(w.treeModel().rowCount(), 0);
}

TEST_F(Tree, ClickingANodeMovesTheGridsToItsOwnRows)
{
    frmAnalysisSel &w = open();
    PlantTreeModel &m = w.treeModel();
    struct Case {
        const char *name;
        QModelIndex node;
        QString plant, boiler;
        qint64 group;
    };
    const QList<Case> cases = {
        {"boiler B of P_1", m.boilerIndex("P_1", "B"), "P_1", "B", other},
        // The first analysis by date (the analyses grid's order, as the tree's).
        {"boiler 1_B of P", m.boilerIndex("P", "1_B"), "P", "1_B", same1},
        {"second analysis of a date", m.analysisIndex("P", "1_B", same2), "P", "1_B", same2},
        {"first analysis of that date", m.analysisIndex("P", "1_B", same1), "P", "1_B", same1},
        {"plant P_1", m.plantIndex("P_1"), "P_1", "B", other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.node.isValid());
        w.nodeClick(c.node);
        const int plant = w.plantsGrid()->currentIndex().row();
        EXPECT_EQ(w.chain().plants()->field(plant, "Plant ID").toString(), c.plant);
        const int boiler = w.boilersGrid()->currentIndex().row();
        EXPECT_EQ(w.chain().boilers()->field(boiler, "Boiler ID").toString(), c.boiler);
        const int group = w.groupsGrid()->currentIndex().row();
        EXPECT_EQ(w.chain().groups()->field(group, "Group ID").toLongLong(), c.group);
        EXPECT_EQ(gGroupID, c.group);
    }
}

TEST_F(Tree, KeysMoveTheGridsAsAClickDoes)
{
    frmAnalysisSel &w = open();
    w.resize(1200, 700); // the whole toolbar shown: no overflow menu
    w.show();
    QTreeView *tree = w.tree();
    PlantTreeModel &m = w.treeModel();
    tree->expand(m.plantIndex("P"));
    tree->setCurrentIndex(m.plantIndex("P"));
    clickRow(w.plantsGrid(), 1); // the grids elsewhere: on P_1
    struct Step {
        Qt::Key key;
        const char *plant, *boiler;
    };
    const Step steps[] = {
        {Qt::Key_Down, "P", "1_B"},   {Qt::Key_Down, "P", "A"},    {Qt::Key_Down, "P_1", "B"},
        {Qt::Key_End, "Empty", ""},   {Qt::Key_Home, "P", "1_B"},  {Qt::Key_Up, "P", "1_B"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(int(s.key));
        QTest::keyClick(tree, s.key);
        EXPECT_EQ(w.chain().plantId(), s.plant);
        EXPECT_EQ(w.plantsGrid()->currentIndex().row(), w.chain().plantRow());
        EXPECT_EQ(w.chain().boilerId(), s.boiler);
    }
}

// The tree's current node shows the choice, whoever made it: a choice in
// the grids, or one kept through a resync, which reads the tree again. The
// keys then go on from the plant chosen, not from the tree's first.
TEST_F(Tree, TheTreeShowsTheChoiceAndTheKeysGoOnFromIt)
{
    frmAnalysisSel &w = openActive();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTreeView *tree = w.tree();
    PlantTreeModel &m = w.treeModel();

    clickRow(w.plantsGrid(), 2); // "Empty", the last plant
    ASSERT_EQ(w.chain().plantId(), "Empty");
    ASSERT_TRUE(runEventsUntil([&] { return tree->currentIndex() == m.plantIndex("Empty"); }, 5000));

    w.resync();
    ASSERT_EQ(w.chain().plantId(), "Empty");
    ASSERT_TRUE(runEventsUntil([&] { return tree->currentIndex() == m.plantIndex("Empty"); }, 5000));
    EXPECT_TRUE(tree->selectionModel()->isSelected(m.plantIndex("Empty")));

    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(runEventsUntil([&] { return tree->hasFocus(); }, 5000));
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(w.chain().plantId(), "P_1");
    EXPECT_EQ(gPlantID, "P_1");
    // A node the user reached stays current while the chain follows it.
    QApplication::processEvents();
    EXPECT_EQ(tree->currentIndex(), m.plantIndex("P_1"));
}

// The tree's current node moves by itself: a rebuild drops it, and the tree
// taking the focus without one takes its first node. Neither is the user's
// choice: the plant clicked before stays chosen, in the grids and the
// hand-over, whichever way the focus comes back.
TEST_F(Tree, TheFocusComingBackToTheTreeMovesNothing)
{
    struct Case {
        const char *name;
        std::function<void(frmAnalysisSel &)> rebuildAndRefocus;
    };
    const Case cases[] = {
        // Add New Plant, then Cancel: the tree is read again and the focus
        // goes back to it when the dialog has gone.
        {"a dialog cancelled",
         [](frmAnalysisSel &w) {
             whenModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
             w.button("btAddNewPlant")->trigger();
             // The desktop makes the window active again once the dialog is gone.
             w.activateWindow();
         }},
        // The tree read again while the user is in the grids, then the Tab
        // key back into it.
        {"tabbed back into",
         [](frmAnalysisSel &w) {
             w.plantsGrid()->setFocus(Qt::MouseFocusReason);
             w.fillTree();
             w.tree()->setFocus(Qt::TabFocusReason);
         }},
    };
    frmAnalysisSel &w = openActive();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTreeView *tree = w.tree();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlantTreeModel &m = w.treeModel();
        tree->expand(m.plantIndex("P_1"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualRect(m.boilerIndex("P_1", "B")).center());
        ASSERT_EQ(w.chain().plantId(), "P_1");
        ASSERT_TRUE(tree->hasFocus());

        c.rebuildAndRefocus(w);
        ASSERT_TRUE(runEventsUntil([&] { return tree->hasFocus(); }, 5000));
        EXPECT_EQ(w.chain().plantId(), "P_1");
        EXPECT_EQ(w.chain().boilerId(), "B");
        EXPECT_EQ(w.plantsGrid()->currentIndex().row(), w.chain().plantRow());
        EXPECT_EQ(gPlantID, "P_1");
        EXPECT_EQ(gBoilerID, "B");
        EXPECT_EQ(gGroupID, other);
        clickRow(w.plantsGrid(), 0); // back on the first plant for the next case
    }
}

TEST_F(Tree, CellEditsKeepTheTreeAsTheUserLeftIt)
{
    frmAnalysisSel &w = open();
    w.resize(1200, 700);
    w.show();
    QTreeView *tree = w.tree();
    PlantTreeModel &m = w.treeModel();
    tree->expand(m.plantIndex("P"));
    m.fetchMore(m.boilerIndex("P", "1_B"));
    tree->expand(m.boilerIndex("P", "1_B"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(m.analysisIndex("P", "1_B", same2)).center());
    ASSERT_EQ(gGroupID, same2);
    QList<qint64> chosen;
    QObject measuresWindow;
    notices().analysisChosen.subscribe(&measuresWindow, [&](qint64 id) { chosen << id; });

    editCell(w.boilersGrid(), w.chain().boilerRow(), "Description", "Boiler room");
    editCell(w.plantsGrid(), w.chain().plantRow(), "Name", "Rossi & figli");

    EXPECT_EQ(m.plantIndex("P").data().toString(), "P - Rossi & figli");
    EXPECT_EQ(m.boilerIndex("P", "1_B").data().toString(), "1_B - Boiler room");
    EXPECT_TRUE(tree->isExpanded(m.plantIndex("P")));
    EXPECT_TRUE(tree->isExpanded(m.boilerIndex("P", "1_B")));
    EXPECT_FALSE(tree->isExpanded(m.plantIndex("P_1")));
    EXPECT_EQ(tree->currentIndex(), m.analysisIndex("P", "1_B", same2));
    // The rebuild moved no grid and handed no analysis over again.
    EXPECT_EQ(gGroupID, same2);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(Tree, AnalysesGridListsTheAnalysesInTheTreesDateOrder)
{
    frmAnalysisSel &w = open();
    PlantTreeModel &m = w.treeModel();
    const QModelIndex boiler = m.boilerIndex("P", "1_B");
    const QList<qint64> byDate = {same1, same2, late};
    ASSERT_EQ(groupsOf(m, boiler), byDate);
    w.nodeClick(boiler);
    QList<qint64> grid;
    for (const QString &id : columnValues(w.groupsGrid(), "Group ID"))
        grid << id.toLongLong();
    EXPECT_EQ(grid, byDate);
    // The k-th date of the tree is the k-th row of the grid.
    for (int k = 0; k < byDate.size(); ++k) {
        w.nodeClick(m.index(k, 0, boiler));
        EXPECT_EQ(w.groupsGrid()->currentIndex().row(), k);
        EXPECT_EQ(gGroupID, byDate.at(k));
    }
}

TEST_F(Tree, ClickStillReachesItsPlantAfterTheGridWasSorted)
{
    frmAnalysisSel &w = open();
    w.plantsGrid()->horizontalHeader()->sectionClicked(
        w.plantsGrid()->columnOfField("Plant ID")); // "Empty", "P", "P_1"
    ASSERT_EQ(columnValues(w.plantsGrid(), "Plant ID"), QStringList({"Empty", "P", "P_1"}));
    w.nodeClick(w.treeModel().plantIndex("P_1"));
    EXPECT_EQ(w.plantsGrid()->currentIndex().row(), 2);
    EXPECT_EQ(gPlantID, "P_1");
}

TEST_F(Tree, DoubleClickOnADateOpensItsAnalysis)
{
    addFuel(0, "Natural gas");
    QList<qint64> opened;
    selectorLinks().showMeasures = [&] { opened << gGroupID; };
    frmAnalysisSel &w = open();
    w.nodeDoubleClick(w.treeModel().boilerIndex("P", "1_B")); // not a date: nothing
    w.nodeDoubleClick(w.treeModel().analysisIndex("P", "1_B", same2));
    EXPECT_EQ(opened, QList<qint64>({same2}));
}

TEST_F(Tree, ExpandAllShowsEveryNodeAndRightClickAsksTheFrameForItsMenu)
{
    QList<QPoint> popups;
    selectorLinks().popupTreeMenu = [&](const QPoint &at) { popups << at; };
    frmAnalysisSel &w = open();
    w.expandAllTree();
    EXPECT_TRUE(w.tree()->isExpanded(w.treeModel().boilerIndex("P", "1_B")));
    EXPECT_EQ(w.treeModel().rowCount(w.treeModel().boilerIndex("P", "1_B")), 3);
    w.collapseAllTree();
    EXPECT_FALSE(w.tree()->isExpanded(w.treeModel().plantIndex("P")));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(105, 205),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.tree()->viewport(), &release);
    EXPECT_EQ(popups, QList<QPoint>({QPoint(105, 205)}));
}

TEST_F(Tree, TreeViewsOwnExpandAllReadsTheNodesItOpens)
{
    frmAnalysisSel &w = open();
    w.tree()->expandAll();
    EXPECT_TRUE(w.tree()->isExpanded(w.treeModel().plantIndex("P")));
    EXPECT_EQ(w.treeModel().rowCount(w.treeModel().plantIndex("P")), 2);
    EXPECT_TRUE(w.tree()->isExpanded(w.treeModel().boilerIndex("P", "1_B")));
    EXPECT_EQ(w.treeModel().rowCount(w.treeModel().boilerIndex("P", "1_B")), 3);
}

} // namespace
