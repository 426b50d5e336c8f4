/*
 * Checks what deleting a plant, boiler or analysis removes, first through the delete functions on
 * the database alone, then through the selection window. In the window, deleteCurrentRow asks a
 * question that ScriptedDialogs answers, and the tests then compare table counts, grids, tree and
 * global selection. Each answer has to be scripted before the call that asks for it. The fixture's
 * rows are the baseline for all the counts: 2 plants, 3 boilers, 3 analyses and 6 measures.
 */
#include "browser/deletes.h"
#include "core/appstate.h"
#include "core/handover.h"
#include "core/language.h"
#include "core/notices.h"
#include "tests/browser/selector_fixture.h"

#include <QKeyEvent>

namespace {

// Two plants with a boiler each, a second boiler on the first plant, and an
// analysis with two measures under every boiler. The first plant's ID holds
// an apostrophe.
class Deletes : public Selector {
protected:
    void SetUp() override
    {
        // The base class comes first, since the rows below need the database to be open.
        Selector::SetUp();
        addPlant("L'Aquila", "First");
        addPlant("P2", "Second");
        addBoiler("L'Aquila", "B1");
        addBoiler("L'Aquila", "B2");
        addBoiler("P2", "B1");
        // The order fixes the indexes in groups: 0 is L'Aquila / B1, 1 is L'Aquila / B2 and 2 is
        // P2 / B1. B1 exists under both plants, so a delete that matched the boiler ID alone would
        // take too much.
        for (auto [plant, boiler] : {std::pair{"L'Aquila", "B1"}, std::pair{"L'Aquila", "B2"},
                                      std::pair{"P2", "B1"}}) {
            const qint64 g = addGroup(plant, boiler, "2023-01-05T10:00:00");
            addMeasure(g, 1);
            addMeasure(g, 2);
            groups << g;
        }
    }
    qint64 rows(const QString &sql, const QVariantList &values = {})
    {
        return gDB.value(sql, values).toLongLong();
    }
    QList<qint64> groups;
};

// Deleting L'Aquila takes 2 boilers, 2 analyses and 4 measures with it, which leaves 1, 1, 1 and 2
// rows. The function still returns 1: it counts the rows of its own level, not those below.
TEST_F(Deletes, EachDeleteTakesEverythingBelowItAndNothingElse)
{
    struct Case {
        const char *name;
        std::function<int(const QList<qint64> &)> run;
        int deleted;
        // Rows left in each table after the delete, not rows removed.
        qint64 plants, boilers, analyses, measures;
    };
    const QList<Case> cases = {
        {"plant", [](auto &) { return DeletePlantRow("L'Aquila"); }, 1, 1, 1, 1, 2},
        {"boiler", [](auto &) { return DeleteBoilerRow("L'Aquila", "B2"); }, 1, 2, 2, 2, 4},
        {"analysis", [](auto &g) { return DeleteGroupRow(g.at(2), "P2", "B1"); }, 1, 2, 3, 2, 4},
        // An analysis is deleted only when its plant and boiler match too.
        {"analysis of another boiler",
         [](auto &g) { return DeleteGroupRow(g.at(2), "L'Aquila", "B1"); }, 0, 2, 3, 3, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in a transaction that is rolled back, so the next one starts from the
        // full set of rows and the cases don't depend on their order.
        gDB.begin();
        EXPECT_EQ(c.run(groups), c.deleted);
        EXPECT_EQ(count("tabPlants"), c.plants);
        EXPECT_EQ(count("tabGenerators"), c.boilers);
        EXPECT_EQ(count("tabGroups"), c.analyses);
        EXPECT_EQ(count("tabMeasures"), c.measures);
        gDB.rollback();
    }
}

// A stray Enter must not delete anything, so the default answer is checked as well as the outcome
// of No.
TEST_F(Deletes, QuestionDefaultsToNoAndNoKeepsTheRow)
{
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    // Scripted before the delete, because deleteCurrentRow asks and acts on the answer before it
    // returns.
    dialogs.expectMessage(platform::Answer::No, "! WARNING! This action will delete this record "
                                                "and its related data (including analysis).");
    w.deleteCurrentRow(w.plantsGrid());
    const platform::MessageRequest &q = dialogs.messages().at(0);
    EXPECT_EQ(q.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(q.defaultAnswer, platform::Answer::No);
    EXPECT_TRUE(q.text.endsWith("Are you sure ?"));
    EXPECT_EQ(count("tabPlants"), 2);
    EXPECT_EQ(w.plantsGrid()->model()->rowCount(), 2);
}

// The question names the plant or the boiler it deletes, in the user's
// wording and language; No deletes nothing.
TEST_F(Deletes, TheQuestionNamesThePlantOrBoilerItDeletes)
{
    struct Case {
        int language;
        quint8 clientType;
        bool boiler;       // the boilers grid, else the plants grid
        const char *first; // the question's first line
    };
    const Case cases[] = {
        {0, 0, false, "Client to delete: L'Aquila"},
        {0, 1, false, "Plant to delete: L'Aquila"},
        {0, 0, true, "Boiler to delete: B2 of client L'Aquila"},
        {0, 1, true, "Boiler to delete: B2 of plant L'Aquila"},
        {1, 0, false, "Cliente da cancellare: L'Aquila"},
        {1, 1, true, "Caldaia da cancellare: B2 dell'impianto L'Aquila"},
        {2, 1, false, "Installation à supprimer : L'Aquila"},
        {2, 0, true, "Chaudière à supprimer : B2 du client L'Aquila"},
    };
    // The loop uses gLM without further checks, so a missing language manager has to end the test
    // here.
    ASSERT_NE(gLM, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        // Language and client type are set before open(), so the window is opened with them
        // already in force.
        gLM->setLanguageIndex(c.language);
        gClientType = c.clientType;
        frmAnalysisSel &w = open();
        // The boiler is selected even in the plant cases. The plant's question must then name
        // L'Aquila alone, without B2.
        clickRow(w.boilersGrid(), 1); // L'Aquila / B2
        ScriptedDialogs dialogs;
        dialogs.expectMessage(platform::Answer::No);
        w.deleteCurrentRow(c.boiler ? w.boilersGrid() : w.plantsGrid());
        ASSERT_EQ(dialogs.messages().size(), 1);
        const QStringList lines = dialogs.messages().at(0).text.split("\r\n");
        EXPECT_EQ(lines.value(0), QString::fromUtf8(c.first));
        // Then the warning as it always read.
        EXPECT_TRUE(lines.value(1).startsWith("!")) << lines.value(1).toStdString();
        EXPECT_EQ(count("tabPlants"), 2);
        EXPECT_EQ(count("tabGenerators"), 3);
    }
    // The language manager is shared with the other tests, and some of them compare English texts.
    gLM->setLanguageIndex(0);
    gClientType = 0;
}

// One confirmed delete has to reach the grids, the tree, the subscribers and the global selection
// without the window being opened again.
TEST_F(Deletes, ConfirmedPlantDeleteRefreshesGridsTreeAndSelectionWindow)
{
    int selectedRefreshed = 0;
    QObject selectedWindow;
    // Counts the notices. Two boilers go with the plant, yet exactly one notice is expected for
    // the whole delete.
    notices().boilersDeleted.subscribe(&selectedWindow, [&] { ++selectedRefreshed; });
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::Yes);
    w.deleteCurrentRow(w.plantsGrid());
    EXPECT_EQ(columnValues(w.plantsGrid(), "Plant ID"), QStringList({"P2"}));
    // P2 moves up to row 0 and becomes current, so the boilers grid and gPlantID must follow it.
    EXPECT_EQ(w.plantsGrid()->currentIndex().row(), 0);
    EXPECT_EQ(columnValues(w.boilersGrid(), "Plant ID"), QStringList({"P2"}));
    EXPECT_EQ(w.treeModel().rowCount(), 1);
    EXPECT_EQ(count("tabMeasures"), 2);
    EXPECT_EQ(selectedRefreshed, 1);
    EXPECT_EQ(gPlantID, "P2");
}

// The second delete depends on the first: once B2 is gone, the selection falls to B1 and the
// analyses grid shows B1's only analysis.
TEST_F(Deletes, ConfirmedBoilerAndAnalysisDeletesKeepTheRowsAbove)
{
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    clickRow(w.boilersGrid(), 1); // L'Aquila / B2
    dialogs.expectMessage(platform::Answer::Yes);
    w.deleteCurrentRow(w.boilersGrid());
    EXPECT_EQ(columnValues(w.boilersGrid(), "Boiler ID"), QStringList({"B1"}));
    EXPECT_EQ(count("tabPlants"), 2);

    dialogs.expectMessage(platform::Answer::Yes);
    w.deleteCurrentRow(w.groupsGrid()); // L'Aquila / B1's analysis
    EXPECT_EQ(w.groupsGrid()->model()->rowCount(), 0);
    // Of three analyses, one went with B2 and one was deleted by itself, so P2's remains. Its
    // boiler row B1 stays, which leaves 2 of 3 boilers.
    EXPECT_EQ(count("tabGroups"), 1);
    EXPECT_EQ(count("tabGenerators"), 2);
    // With no analysis left in the grid, the global selection is -1, not the number of the deleted
    // one.
    EXPECT_EQ(gGroupID, -1);
}

TEST_F(Deletes, LastPlantDeletedLeavesEmptyGridsAndTree)
{
    // Removed directly in the database before the window opens, so that L'Aquila is the only plant
    // it loads.
    gDB.exec("DELETE FROM tabPlants WHERE \"Plant ID\" = 'P2'");
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::Yes);
    w.deleteCurrentRow(w.plantsGrid());
    EXPECT_EQ(w.plantsGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.boilersGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.groupsGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.treeModel().rowCount(), 0);
    // Nothing left: the key asks no question.
    w.deleteCurrentRow(w.plantsGrid());
}

TEST_F(Deletes, DeleteKeyOnAGridAsksFirst)
{
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::No);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key straight to the grid, whichever widget has the focus, and returns
    // after the question has been answered. The counts can therefore be checked at once.
    QApplication::sendEvent(w.groupsGrid(), &press);
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(count("tabGroups"), 3);
}

} // namespace
