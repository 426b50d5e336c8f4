/*
 * Opens the analysis selection window on a small database and checks it from outside, through
 * clicks, cell edits, button triggers and notices. A choice runs downwards: a plant fills the
 * boilers grid, a boiler fills the analyses grid, and the IDs chosen end in globals such as
 * gPlantID, gBoilerID and gGroupID, which the tests compare with the grids. The client type, the
 * stack column flag, the language index and the default locale are shared state too, so a test
 * sets them before open() if the window is to start with them. Results are read back from the
 * grids, the tree, the database or the settings file, depending on where the effect must last.
 */
#include "browser/frmaddmodifyplants.h"
#include "browser/valuelists.h"
#include "core/appstate.h"
#include "core/handover.h"
#include "core/language.h"
#include "core/notices.h"
#include "core/settings.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"
#include "tests/browser/selector_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/event_wait.h"
#include "tests/support/grid_texts.h"
#include "ui/formutils.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMetaProperty>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>

namespace {

// The rows are uneven on purpose of the checks below: P1 has one boiler with one analysis, P2 has
// B2 with one analysis and B3 with two. Row 1 of the plants, row 1 of the boilers and row 1 of the
// analyses therefore lead to g4, a path that differs from the default at every level. Adding rows
// here shifts the row numbers and lists that the tests spell out.
class Window : public Selector {
protected:
    void SetUp() override
    {
        // GoogleTest calls the virtual SetUp() once, on the most derived class. The base part runs
        // because it is called here, and it comes before the first row is added.
        Selector::SetUp();
        addPlant("P1", "First");
        addPlant("P2", "Second");
        addBoiler("P1", "B1", "Kitchen");
        addBoiler("P2", "B2", "Cellar");
        addBoiler("P2", "B3", "Roof");
        g1 = addGroup("P1", "B1", "2023-01-05T10:00:00");
        g2 = addGroup("P2", "B2", "2023-02-05T10:00:00");
        g3 = addGroup("P2", "B3", "2023-03-05T10:00:00");
        g4 = addGroup("P2", "B3", "2023-04-05T10:00:00");
    }
    // The IDs come from addGroup(), so tests compare with these fields instead of fixed numbers.
    // GoogleTest builds a new fixture object for each test, so no ID is carried over from another
    // one.
    qint64 g1 = 0, g2 = 0, g3 = 0, g4 = 0;
};

TEST_F(Window, ClickingGridRowsNarrowsTheGridsBelowAndHandsTheAnalysisOver)
{
    frmAnalysisSel &w = open();
    // No click has been made yet. Opening alone must choose the first plant and fill the two grids
    // below it, here with B1 and g1.
    EXPECT_EQ(w.plantsGrid()->currentIndex().row(), 0);
    EXPECT_EQ(columnValues(w.boilersGrid(), "Boiler ID"), QStringList({"B1"}));
    EXPECT_EQ(columnValues(w.groupsGrid(), "Group ID"), QStringList({QString::number(g1)}));

    // One click has to work down two levels. P2 brings B2 and B3, the boilers grid settles on its
    // row 0, B2, and so the analyses grid holds g2 and gGroupID changes without a click on an
    // analysis.
    clickRow(w.plantsGrid(), 1);
    EXPECT_EQ(columnValues(w.boilersGrid(), "Boiler ID"), QStringList({"B2", "B3"}));
    EXPECT_EQ(w.boilersGrid()->currentIndex().row(), 0);
    EXPECT_EQ(columnValues(w.groupsGrid(), "Group ID"), QStringList({QString::number(g2)}));
    EXPECT_EQ(gGroupID, g2);

    clickRow(w.boilersGrid(), 1);
    EXPECT_EQ(columnValues(w.groupsGrid(), "Group ID"),
              QStringList({QString::number(g3), QString::number(g4)}));
    EXPECT_EQ(gBoilerID, "B3");
    // Row 1 of B3's analyses is g4, since g3 stands in row 0. The two record getters are read
    // afterwards to show that they follow the current rows of their grids: "Roof" is the
    // description of B3.
    clickRow(w.groupsGrid(), 1);
    EXPECT_EQ(gGroupID, g4);
    EXPECT_EQ(w.currentBoilerRecord().value("Description").toString(), "Roof");
    EXPECT_EQ(w.currentGroupRecord().value("Group ID").toLongLong(), g4);
}

TEST_F(Window, BoilerColumnRulesHoldAfterEveryRequery)
{
    const QStringList alwaysHidden = {"Plant ID", "InstrumentID", "Leak test - Plant type",
                                      "Leak test - Length", "Leak test - Diameter"};
    const QStringList stack = {"Tipo_Camino", "Lunghezza_Camino", "Larghezza_Camino",
                               "Diametro_Camino", "Co2_to_use", "K_Vel", "bws"};
    for (quint8 flag : {quint8(0), quint8(1)}) {
        SCOPED_TRACE(int(flag));
        // Set ahead of open(), so that the window comes up with this state of the flag; switching
        // it while the window is open is the subject of
        // StackColumnsFollowTheSwitchWithinTheSession.
        gEmissParShowed = flag;
        frmAnalysisSel &w = open();
        // Pass 0 looks at the grid as opened, pass 1 at the same grid after the click that ends
        // pass 0 has moved it to the boilers of P2. A rule applied just once, at opening, would
        // fail in pass 1.
        for (int pass = 0; pass < 2; ++pass) {
            const QStringList shown = shownFields(w.boilersGrid());
            for (const QString &f : alwaysHidden)
                EXPECT_FALSE(shown.contains(f)) << f.toStdString();
            for (const QString &f : stack)
                EXPECT_EQ(shown.contains(f), flag == 1) << f.toStdString();
            EXPECT_TRUE(shown.contains("Boiler ID"));
            EXPECT_TRUE(shown.contains("Fuel"));
            clickRow(w.plantsGrid(), 1); // the boilers view is requeried
        }
    }
}

TEST_F(Window, AnalysesGridShowsDateOperatorAndNoteOnly)
{
    frmAnalysisSel &w = open();
    // As with the boilers, the second pass repeats the checks after the analyses have been read
    // again for another plant. Both the hidden columns and the locks have to survive that.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(shownFields(w.groupsGrid()), QStringList({"Starting date", "Operator", "Note"}));
        DataGrid *g = w.groupsGrid();
        EXPECT_TRUE(g->isLocked(g->columnOfField("Starting date")));
        EXPECT_TRUE(g->isLocked(g->columnOfField("Operator")));
        EXPECT_FALSE(g->isLocked(g->columnOfField("Note")));
        clickRow(w.plantsGrid(), 1);
    }
}

TEST_F(Window, TranslateSetsCaptionsInClientOrPlantWording)
{
    struct Case {
        quint8 clientType;
        const char *idCaption;
        const char *title;
        const char *addButton;
    };
    for (const Case &c : {Case{0, "#ID Client", "Client", "New Client"},
                          Case{1, "#ID Plant", "Plant", "New Plant"}}) {
        SCOPED_TRACE(int(c.clientType));
        gClientType = c.clientType;
        // Index 1 stands for " [cm]" in getUMString(), as the UnitSuffix test spells out, and the
        // stack diameter caption expected below ends in that unit. It is written before open() so
        // that the captions are made with it.
        platform::settings::write("Options", "UMCamino", "1");
        frmAnalysisSel &w = open();
        DataGrid *p = w.plantsGrid();
        EXPECT_EQ(p->caption(p->columnOfField("Plant ID")), c.idCaption);
        EXPECT_EQ(p->caption(p->columnOfField("Name")), "#Name");
        EXPECT_EQ(p->caption(p->columnOfField("Short City")), "Short City");
        EXPECT_EQ(w.findChild<QLabel *>("lblPlants")->text(), c.title);
        EXPECT_EQ(w.button("btAddNewPlant")->text(), c.addButton);
        DataGrid *b = w.boilersGrid();
        EXPECT_EQ(b->caption(b->columnOfField("Boiler ID")), "#Boiler ID");
        EXPECT_EQ(b->caption(b->columnOfField("bws")), "Water vapour [%]");
        EXPECT_EQ(b->caption(b->columnOfField("Diametro_Camino")), "Stack diameter [cm]");
        DataGrid *g = w.groupsGrid();
        // The same field has its caption without the leading "#" in this grid: mid(1) turns "#ID
        // Client" into "ID Client". The client or plant wording must still agree with the plants
        // grid.
        EXPECT_EQ(g->caption(g->columnOfField("Plant ID")), QString(c.idCaption).mid(1));
        EXPECT_EQ(g->caption(g->columnOfField("Starting date")), "Starting date");
    }
}

TEST_F(Window, ValueListsAreRebuiltOnEveryTranslation)
{
    addFuel(0, "Natural gas");
    frmAnalysisSel &w = open();
    DataGrid *b = w.boilersGrid();
    const int fuel = b->columnOfField("Fuel");
    for (const char *field : {"Fuel", "Leak test - Length", "Leak test - Diameter",
                              "Leak test - Plant type", "Tipo_Camino", "Co2_to_use",
                              "Select for download"})
        EXPECT_NE(ColumnValueList(b, b->columnOfField(field)), nullptr) << field;
    EXPECT_EQ(ColumnValueList(b, fuel)->displayText(0), "Natural gas");
    // Kept for comparing addresses and not to be followed later, since translate() puts another
    // delegate in its place.
    const QAbstractItemDelegate *before = b->itemDelegateForColumn(fuel);

    // The fuel is renamed by SQL, past the window. "Methane" can appear in the list below only if
    // translate() reads the fuels from the table again; translating the texts it already holds
    // would leave "Natural gas".
    gDB.exec("UPDATE tabFuels SET \"Fuel name\" = 'Methane'");
    w.translate();
    EXPECT_NE(b->itemDelegateForColumn(fuel), before);
    EXPECT_EQ(ColumnValueList(b, fuel)->displayText(0), "Methane");
}

TEST_F(Window, ChangeOfLanguageTranslatesListsCaptionsAndButtons)
{
    frmAnalysisSel &w = open();
    DataGrid *b = w.boilersGrid();
    const int plantType = b->columnOfField("Leak test - Plant type");
    EXPECT_EQ(ColumnValueList(b, plantType)->displayText(0), "Under track");
    ASSERT_NE(gLM, nullptr);
    gLM->setLanguageIndex(1);
    TranslateForm(&w);
    // The index goes back before the checks. The window must keep the Italian texts that
    // TranslateForm() gave it, so the expectations below also show that lists, captions and
    // buttons hold their texts and do not look them up when read.
    gLM->setLanguageIndex(0);
    EXPECT_EQ(ColumnValueList(b, plantType)->displayText(0), "Sotto traccia");
    EXPECT_EQ(ColumnValueList(b, b->columnOfField("Select for download"))->displayText(1), "Sì");
    EXPECT_EQ(b->caption(b->columnOfField("Lunghezza_Camino")), "Lunghezza camino [m]");
    EXPECT_EQ(w.button("btGetNewMeasures")->text(), "Scarica");
    EXPECT_EQ(w.button("btAddNewPlant")->text(), "Nuovo cliente");
    EXPECT_EQ(w.windowTitle(), "Selezione analisi");
}

// Captions made for one wording are whole phrases, so that every language
// agrees in gender; one field has one name in the grid and in the dialog.
TEST_F(Window, WordingPhrasesAgreeInEveryLanguage)
{
    struct Case {
        int language;
        quint8 clientType;
        const char *addButton;
        const char *dialogTitle;
    };
    // Three languages times two client types. The pairs show why a phrase cannot be put together
    // from "New" and a noun: French has "Nouveau client" but "Nouvelle installation", so the
    // adjective changes with the wording.
    const Case cases[] = {
        {0, 0, "New Client", "Clients and boilers"},
        {0, 1, "New Plant", "Plants and boilers"},
        {1, 0, "Nuovo cliente", "Clienti e caldaie"},
        {1, 1, "Nuovo impianto", "Impianti e caldaie"},
        {2, 0, "Nouveau client", "Clients et chaudières"},
        {2, 1, "Nouvelle installation", "Installations et chaudières"},
    };
    ASSERT_NE(gLM, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.clientType));
        gLM->setLanguageIndex(c.language);
        gClientType = c.clientType;
        frmAnalysisSel &w = open();
        EXPECT_EQ(w.button("btAddNewPlant")->text(), QString::fromUtf8(c.addButton));
        // Made inside the loop, after the language and the client type are set, so each case has a
        // dialog of its own. SetModify() comes before load(), and the title is read after load().
        frmAddModifyPlants dialog;
        dialog.SetModify(0);
        dialog.load();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.dialogTitle));
        DataGrid *p = w.plantsGrid();
        EXPECT_EQ(dialog.findChild<QLabel *>("lblShortAddress")->text(),
                  p->caption(p->columnOfField("Short Address")));
    }
    // Both are globals that outlive the window and the dialog, so they are put back to the values
    // the other tests start from.
    gLM->setLanguageIndex(0);
    gClientType = 0;
}

TEST_F(Window, ButtonsOfWindowsNotLinkedStayDisabled)
{
    frmAnalysisSel &w = open();
    // No link is set at this point, so these buttons have nothing to call and must be disabled.
    // The two add buttons checked next have to work without any link.
    for (const char *key : {"btShowSelected", "btSelecttoDo", "btGetNewMeasures",
                            "btViewMeasures", "btSettings", "btRuntimeMeasures"})
        EXPECT_FALSE(w.button(key)->isEnabled()) << key;
    EXPECT_TRUE(w.button("btAddNewPlant")->isEnabled());
    EXPECT_TRUE(w.button("btAddNewGenerator")->isEnabled());

    int shown = 0;
    // The links change while the window is open, hence the explicit refreshToolbar(). For
    // showMeasures an empty function is enough: that it is set is what enables the button,
    // together with analyses to show.
    selectorLinks().showRuntime = [&] { ++shown; };
    selectorLinks().showMeasures = [&] {};
    w.refreshToolbar();
    EXPECT_TRUE(w.button("btRuntimeMeasures")->isEnabled());
    EXPECT_TRUE(w.button("btViewMeasures")->isEnabled());
    // QAction::trigger() does nothing on a disabled action, so the count of 1 also confirms that
    // the button was enabled when triggered.
    w.button("btRuntimeMeasures")->trigger();
    EXPECT_EQ(shown, 1);

    // View Analysis needs analyses to show.
    gDB.exec("DELETE FROM tabGroups");
    // The analyses were deleted by SQL, so the window has to read its data again before the button
    // can change. The showMeasures link is still set, which leaves the empty analyses grid as the
    // reason for the disabled button.
    w.resync();
    EXPECT_FALSE(w.button("btViewMeasures")->isEnabled());
}

TEST_F(Window, DownloadRunsTheTransferThenReadsEverythingAgain)
{
    QWidget frame;
    QWidget *caller = nullptr;
    selectorLinks().mainFrame = [&] { return &frame; };
    // Stands in for the transfer: it notes the widget it was called with, which must be the one
    // mainFrame() returns, and adds a plant the way a download would bring one.
    selectorLinks().getresults = [&](QWidget *c) {
        caller = c;
        addPlant("P0", "Downloaded");
    };
    frmAnalysisSel &w = open();
    // P2 is chosen because row 0 is the default. With P1, a reload that forgot the choice and fell
    // back to the first row would look right.
    clickRow(w.plantsGrid(), 1);
    ASSERT_TRUE(w.button("btGetNewMeasures")->isEnabled());
    w.button("btGetNewMeasures")->trigger();
    EXPECT_EQ(caller, &frame);
    // "P0" comes before "P1" as text but is expected last, in the order the plants were added. The
    // new row thus leaves P2 in row 1.
    EXPECT_EQ(columnValues(w.plantsGrid(), "Plant ID"), QStringList({"P1", "P2", "P0"}));
    // The plant chosen before the download stays chosen.
    EXPECT_EQ(w.plantsGrid()->currentIndex().row(), 1);
    EXPECT_EQ(gPlantID, "P2");
    EXPECT_EQ(w.treeModel().rowCount(), 3);
}

TEST_F(Window, MeasuresOpenOnlyWithFuelZero)
{
    int shown = 0;
    selectorLinks().showMeasures = [&] { ++shown; };
    frmAnalysisSel &w = open();
    {
        ScriptedDialogs dialogs;
        // An answer is queued ahead of each action, because the message box comes up inside the
        // call that opens the measures. Both ways in, the toolbar button and the double click,
        // must run into the same check of the fuel.
        dialogs.expectMessage(platform::Answer::Ok, "None fuel loaded");
        w.button("btViewMeasures")->trigger();
        dialogs.expectMessage(platform::Answer::Ok, "None fuel loaded");
        w.groupRowSelectorDoubleClick(0);
        EXPECT_EQ(dialogs.messages().at(0).icon, platform::Icon::Critical);
    }
    EXPECT_EQ(shown, 0);
    // The fuel is added while the window stays open, so its presence has to be looked up when the
    // measures are asked for and not remembered from the load.
    addFuel(0, "Natural gas");
    clickRow(w.plantsGrid(), 1);
    clickRow(w.boilersGrid(), 1);
    // The two clicks lead to P2 and B3, whose analyses are g3 and g4. The analyses grid itself is
    // not clicked, so gGroupID can reach g4 only through the row number given to this handler.
    w.groupRowSelectorDoubleClick(1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(gGroupID, g4); // the double-clicked row is handed over
}

TEST_F(Window, ShownMeasuresWindowFollowsTheAnalysis)
{
    // A measures window reloads itself while it is shown.
    bool visible = false;
    QList<qint64> reloaded;
    QObject measuresWindow;
    // The order within the window is what counts here: gGroupID must hold the new ID before the
    // notice goes out, because a subscriber may read the global instead of the argument.
    notices().analysisChosen.subscribe(&measuresWindow, [&](qint64 groupId) {
        EXPECT_EQ(groupId, gGroupID); // handed over before the notice
        if (visible)
            reloaded << groupId;
    });
    frmAnalysisSel &w = open();
    clickRow(w.plantsGrid(), 1);
    EXPECT_TRUE(reloaded.isEmpty()); // hidden: not reloaded
    visible = true;
    clickRow(w.boilersGrid(), 1);
    clickRow(w.groupsGrid(), 1);
    // The click on P2 happened while hidden and left no entry. The click on B3 then chose its
    // first analysis, g3, and the click on row 1 chose g4, which gives two reloads in that order,
    // without repeats.
    EXPECT_EQ(reloaded, QList<qint64>({g3, g4}));
}

TEST_F(Window, CellEditsAreWrittenAtOnce)
{
    frmAnalysisSel &w = open();
    // The text holds single quotes, double quotes and a semicolon, characters that would break an
    // UPDATE put together as plain text. The tree label, "B1 - " and the description, must follow
    // the edit without a resync.
    editCell(w.boilersGrid(), 0, "Description", "Caldaia d'\"angolo\"; nuova");
    EXPECT_EQ(gDB.value("SELECT Description FROM tabGenerators WHERE \"Boiler ID\" = 'B1'")
                  .toString(),
              "Caldaia d'\"angolo\"; nuova");
    EXPECT_EQ(w.treeModel().boilerIndex("P1", "B1").data().toString(),
              "B1 - Caldaia d'\"angolo\"; nuova");

    // Editing the address also writes the short one, cut to 16 characters: "Via Giuseppe " has 13
    // and "Gar" makes 16.
    editCell(w.plantsGrid(), 0, "Address", "Via Giuseppe Garibaldi 1234567");
    EXPECT_EQ(gDB.value("SELECT \"Short Address\" FROM tabPlants WHERE \"Plant ID\" = 'P1'")
                  .toString(),
              "Via Giuseppe Gar");
    editCell(w.groupsGrid(), 0, "Note", "first\nsecond");
    EXPECT_EQ(gDB.value("SELECT Note FROM tabGroups WHERE \"Group ID\" = ?", {g1}).toString(),
              "first\nsecond");
}

// A key the database would refuse, or that would leave a row nobody can
// delete, is told in words; the cell shows the file's value again.
TEST_F(Window, RefusedKeyEditsAreToldInWordsAndTheCellGoesBack)
{
    // These two are the rows with free keys: P3 is row 2 of the plants and has no boilers, B4 is
    // row 2 of P2's boilers and has no analyses. The cases that store a really different ID use
    // them.
    addPlant("P3", "No boilers");
    addBoiler("P2", "B4", "No analyses");
    struct Case {
        const char *name;
        quint8 clientType;
        bool boilers;    // the boilers grid of P2, else the plants grid
        int row;
        const char *field;
        const char *typed;
        const char *refusal; // empty: stored
    };
    // "p1" typed over P2 and "b3" typed over B2 are refused as taken, so letter case does not make
    // an ID new. "p2" over P2 is stored although P2 has boilers: the row does not clash with
    // itself, and its ID counts as unchanged.
    const Case cases[] = {
        {"plant ID taken", 0, false, 1, "Plant ID", "p1",
         "Plant ID already exist, please change ID."},
        {"plant ID cleared", 0, false, 1, "Plant ID", "", "Insert Plant ID"},
        {"plant ID of blanks", 0, false, 2, "Plant ID", "   ", "Insert Plant ID"},
        {"boiler ID of blanks", 0, true, 2, "Boiler ID", "  ",
         "The Boiler ID cannot be made of blanks only."},
        {"client with boilers", 0, false, 0, "Plant ID", "PX",
         "This client has boilers: its ID cannot change."},
        {"plant with boilers", 1, false, 0, "Plant ID", "PX",
         "This plant has boilers: its ID cannot change."},
        {"boiler ID taken", 0, true, 0, "Boiler ID", "b3",
         "Boiler ID already exist, please change ID."},
        {"boiler with analyses", 0, true, 1, "Boiler ID", "BX",
         "This boiler has analyses: its ID cannot change."},
        {"plant without boilers", 0, false, 2, "Plant ID", "P9", ""},
        {"letter case of a plant with boilers", 0, false, 1, "Plant ID", "p2", ""},
        {"boiler without analyses", 0, true, 2, "Boiler ID", "B5", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Chooses the wording of the refusal. The same edit, "PX" over P1, is told once as "This
        // client has boilers" and once as "This plant has boilers".
        gClientType = c.clientType;
        frmAnalysisSel &w = open();
        if (c.boilers)
            clickRow(w.plantsGrid(), 1);
        DataGrid *grid = c.boilers ? w.boilersGrid() : w.plantsGrid();
        const QString before = columnValues(grid, c.field).value(c.row);
        const QString table = c.boilers ? "tabGenerators" : "tabPlants";
        // COLLATE BINARY makes the count depend on the exact spelling. Under a comparison that
        // ignores case, "P2" would be counted for "p2" and the letter case edit would pass even if
        // nothing had been stored.
        const QString countSql =
            "SELECT COUNT(*) FROM " + table + " WHERE \"" + c.field + "\" = ? COLLATE BINARY";
        ScriptedDialogs dialogs;
        if (*c.refusal)
            dialogs.expectMessage(platform::Answer::Ok, c.refusal);
        editCell(grid, c.row, c.field, QString(c.typed));
        const QString expected = *c.refusal ? before : QString(c.typed);
        EXPECT_EQ(columnValues(grid, c.field).value(c.row), expected);
        EXPECT_EQ(gDB.value(countSql, {expected}).toLongLong(), 1);
        // Whether stored or refused, the edit must be finished in the recordset behind the grid. A
        // pending edit left after a refusal could still be written by a later step.
        EXPECT_FALSE(grid == w.plantsGrid() ? w.chain().plants()->hasPending()
                                            : w.chain().boilers()->hasPending());
        if (*c.refusal) {
            // Has to be an ASSERT, since at(0) on an empty list is not allowed.
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().at(0).text, c.refusal);
            EXPECT_EQ(dialogs.messages().at(0).icon, platform::Icon::Critical);
        }
        // Put back for the next case.
        if (!*c.refusal)
            gDB.exec("UPDATE " + table + " SET \"" + c.field + "\" = ? WHERE \"" + c.field
                         + "\" = ?",
                     {before, QString(c.typed)});
    }
    gClientType = 0;
}

// Key edits typed into a cell: an ID that differs from another row's only in
// the case of a letter, an accented one too, is taken, as the download and
// the add dialog take it. "Bär" and "BÄR" are one ID stored twice, as are
// the boilers "Öl" and "öl" of BÄR (a file of an older version may hold such
// pairs): a rename to a third spelling is refused, a rename to another ID
// parts them.
TEST_F(Window, KeyEditsTypedInACellTakeAnIdInAnotherLetterCaseAsTheSame)
{
    // Caffè has one boiler with an analysis and one without, Città has no boilers, and BÄR holds
    // both spellings of one boiler ID. These plants cover the reasons for a refusal and the
    // renames that go through.
    addPlant("Caffè");
    addBoiler("Caffè", "Chaudière");
    addBoiler("Caffè", "Kessel");
    addGroup("Caffè", "Chaudière", "2023-05-05T10:00:00");
    addPlant("Città");
    addPlant("Bär");
    addPlant("BÄR");
    addBoiler("BÄR", "Öl");
    addBoiler("BÄR", "öl");
    struct Case {
        const char *name;
        const char *plant; // the plant chosen
        bool boilers;      // a boiler of it renamed, else the plant
        const char *from;
        const char *typed;
        const char *refusal; // empty: stored
    };
    // Compare "CAFFÈ" over Caffè, refused because of its boilers, with "p2" over P2, which the
    // test before stores in spite of them. The accented letter makes the difference: SQLite's
    // NOCASE folds only the 26 ASCII letters, so È and è are different to it. "Öl" to "ÖL" is
    // refused because the other row, "öl", has that ID already, while "Öl 2" belongs to neither.
    const Case cases[] = {
        {"plant", "Città", false, "Città", "CAFFÈ", "Plant ID already exist, please change ID."},
        {"plant in its own other letter case", "Città", false, "Città", "CITTÀ", ""},
        {"plant with boilers in its own other letter case", "Caffè", false, "Caffè", "CAFFÈ",
         "This client has boilers: its ID cannot change."},
        {"plant of a pair", "Bär", false, "Bär", "bär",
         "Plant ID already exist, please change ID."},
        {"boiler", "Caffè", true, "Kessel", "CHAUDIÈRE",
         "Boiler ID already exist, please change ID."},
        {"boiler with analyses in its own other letter case", "Caffè", true, "Chaudière",
         "CHAUDIÈRE", "This boiler has analyses: its ID cannot change."},
        {"boiler of a pair", "BÄR", true, "Öl", "ÖL", "Boiler ID already exist, please change ID."},
        {"boiler of a pair to another ID", "BÄR", true, "Öl", "Öl 2", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmAnalysisSel &w = open();
        // Real key presses need a focused widget, and QApplication::focusWidget() gives one only
        // while a window of the program is active. Hence the window is shown, activated and waited
        // for before the grid takes the focus.
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const QString plant = QString::fromUtf8(c.plant);
        const QString from = QString::fromUtf8(c.from);
        const QString typed = QString::fromUtf8(c.typed);
        clickRow(w.plantsGrid(), int(columnValues(w.plantsGrid(), "Plant ID").indexOf(plant)));
        // indexOf() compares exactly, so it tells "Bär" from "BÄR". This stops the case if the
        // window has taken the other one of the pair, before a wrong row is edited.
        ASSERT_EQ(w.chain().plantId(), plant);
        DataGrid *grid = c.boilers ? w.boilersGrid() : w.plantsGrid();
        const char *field = c.boilers ? "Boiler ID" : "Plant ID";
        const int row = int(columnValues(grid, field).indexOf(from));
        ASSERT_GE(row, 0);
        const QString table = c.boilers ? "tabGenerators" : "tabPlants";
        const QString rowsSpelled =
            "SELECT COUNT(*) FROM " + table + " WHERE \"" + field + "\" = ? COLLATE BINARY";
        // Taken before the edit: a rename must neither add nor remove a row, whatever its outcome.
        const qint64 rows = count(table);
        ScriptedDialogs dialogs;
        if (*c.refusal)
            dialogs.expectMessage(platform::Answer::Ok, c.refusal);

        // F2 in the focused grid, the new text over the old one, Enter.
        const int column = grid->columnOfField(QString::fromLatin1(field));
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, column));
        ASSERT_EQ(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_F2);
        // F2 moves the focus from the grid to the cell editor, which is how the editor is found.
        // The check that follows fails if no editor opened and the focus stayed on the grid.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid ends the edit once the program idles.
        const QPointer<QWidget> editing(editor);
        // The view destroys its editor later, from the event loop, and the QPointer turns null
        // when that happens. Reading the cell or the messages sooner could catch the edit half
        // done.
        ASSERT_TRUE(runEventsUntil([&] { return !editing; }, 5000));

        const QString expected = *c.refusal ? from : typed;
        EXPECT_EQ(columnValues(grid, field).value(row), expected);
        EXPECT_EQ(gDB.value(rowsSpelled, {expected}).toLongLong(), 1);
        EXPECT_EQ(count(table), rows);
        if (*c.refusal) {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().at(0).text, c.refusal);
        } else {
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
            // Put back for the next case.
            gDB.exec("UPDATE " + table + " SET \"" + field + "\" = ? WHERE \"" + field
                         + "\" = ? COLLATE BINARY",
                     {from, typed});
        }
        // The row was put back by SQL, past the window. Dropping the window makes the next case
        // open a new one, which reads the restored rows; the reference w must not be used after
        // this.
        window.reset();
    }
}

// "Bär" and "BÄR", one ID stored twice (a file of an older version may hold
// such a pair), are two plants of the tree: the one chosen in the grid is
// the tree's current node, never the other.
TEST_F(Window, TheTreeShowsWhichPlantOfAPairIsChosen)
{
    addPlant("Bär");
    addPlant("BÄR");
    frmAnalysisSel &w = open();
    w.show();
    // The first plant comes round again at the end, so the tree has to move from Bär to BÄR and
    // back. A lookup that ignores case would stay on one node of the two.
    for (const QString plant : {"Bär", "BÄR", "Bär"}) {
        SCOPED_TRACE(plant.toStdString());
        clickRow(w.plantsGrid(), int(columnValues(w.plantsGrid(), "Plant ID").indexOf(plant)));
        ASSERT_EQ(w.chain().plantId(), plant);
        const QModelIndex node = w.treeModel().plantIndex(plant);
        ASSERT_EQ(node.data(PlantTreeModel::PlantIdRole).toString(), plant);
        // The tree may follow the grid a little later, so events are run until its current node is
        // the expected one. The text printed on failure is the node it stayed on.
        EXPECT_TRUE(runEventsUntil([&] { return w.tree()->currentIndex() == node; }, 5000))
            << w.tree()->currentIndex().data().toString().toStdString();
    }
}

// Boiler numbers keep every digit typed in the user's locale, and opening
// and closing an editor changes nothing.
TEST_F(Window, DecimalCellsKeepEveryDigit)
{
    struct Case {
        const char *name;
        QLocale locale;
        const char *field;
        double stored;
        const char *typed; // nullptr: the editor is closed unchanged
        QVariant expected;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const Case cases[] = {
        {"typed, point", english, "bws", 0, "0.835", 0.835},
        {"typed, comma", italian, "Larghezza_Camino", 0, "0,835", 0.835},
        {"typed, many digits", english, "K_Vel", 0, "1.23456789", 1.23456789},
        {"kept unchanged", english, "Diametro_Camino", 0.8351234, nullptr, 0.8351234},
        {"kept unchanged, comma", italian, "Lunghezza_Camino", 12.125, nullptr, 12.125},
        {"cleared", english, "bws", 3.5, "", QVariant()},
    };
    const QLocale old;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window and the editor are made, because a QLocale built without arguments
        // copies the default of that moment.
        QLocale::setDefault(c.locale);
        // There is no WHERE, so each boiler gets the starting value. The cell edited is row 0 of
        // the first plant, B1, and that row is read back.
        gDB.exec(QString("UPDATE tabGenerators SET \"%1\" = ?").arg(c.field), {c.stored});
        frmAnalysisSel &w = open();
        DataGrid *b = w.boilersGrid();
        const QModelIndex cell = b->model()->index(0, b->columnOfField(c.field));
        b->setCurrentIndex(cell);
        QAbstractItemDelegate *delegate = b->itemDelegateForIndex(cell);
        // The delegate is driven by hand in the order a view uses: create the editor, fill it,
        // change it, store it. The pointer owns the editor although the viewport is its parent, so
        // the editor has to go before the window does.
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(b->viewport(), QStyleOptionViewItem(), cell));
        ASSERT_NE(editor, nullptr);
        delegate->setEditorData(editor.get(), cell);
        if (c.typed) // what the user types replaces the editor's value
            editor->setProperty(editor->metaObject()->userProperty().name(), QString(c.typed));
        // Called for the unchanged cells too. An editor that showed 0.8351234 with two decimals
        // would write back 0.84 here, though nobody had typed anything.
        delegate->setModelData(editor.get(), b->model(), cell);
        const QVariant stored = gDB.value(
            QString("SELECT \"%1\" FROM tabGenerators WHERE \"Boiler ID\" = 'B1'").arg(c.field));
        // An emptied cell must become NULL and not 0. The case starts from 3.5, so a value left as
        // it was would be noticed.
        if (c.expected.isNull()) {
            EXPECT_TRUE(stored.isNull());
        } else {
            // Compared exactly and without a tolerance: the number has to come through text and
            // database as the same double.
            EXPECT_EQ(stored.toDouble(), c.expected.toDouble());
            EXPECT_EQ(b->model()->index(0, cell.column()).data().toDouble(), c.expected.toDouble());
        }
        editor.reset(); // before the grid it lives in
        window.reset();
    }
    QLocale::setDefault(old);
}

// Every caption can be read at the default widths, in each language; a
// width the user stored still decides.
TEST_F(Window, HeadingsFitTheirColumnsInEveryLanguage)
{
    ASSERT_NE(gLM, nullptr);
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        // A window stores its layout when it is unloaded, as a later test shows. The file is
        // therefore removed in each round, or the widths fitted for one language would count as
        // stored for the next.
        QFile::remove(settingsIniPath()); // no stored layout: the default widths
        gLM->setLanguageIndex(language);
        frmAnalysisSel &w = open();
        for (DataGrid *grid : {w.plantsGrid(), w.boilersGrid(), w.groupsGrid()})
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (grid->isColumnVisible(c)) {
                    EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
                        << grid->objectName().toStdString() << " " << grid->caption(c).toStdString();
                }
            }
        window.reset();
    }
    gLM->setLanguageIndex(0);

    // The layout is stored by column number, so the key needs the place of bws in the table. The
    // ASSERT below catches a change of the columns, which would let the key point at another
    // field.
    const int bws = 14; // of tabGenerators
    platform::writeIniString(settingsIniPath(), "Settings",
                             "frmAnalysisSel!GrdGenerators#" + QString::number(bws) + "WDT", "40");
    frmAnalysisSel &w = open();
    ASSERT_EQ(w.boilersGrid()->dataField(bws), "bws");
    EXPECT_EQ(w.boilersGrid()->columnWidth(bws), 40);
    clickRow(w.plantsGrid(), 1); // requeried
    EXPECT_EQ(w.boilersGrid()->columnWidth(bws), 40);
}

// Each language fits its own texts: the grids of a window opened after a
// run in another language (the widths that run fitted were no layout of
// the user's) cut no heading and no value, and a date in a regional format
// that names the month names it in the user's language.
TEST_F(Window, NoHeadingOrDateIsCutAfterARunInAnotherLanguage)
{
    ASSERT_NE(gLM, nullptr);
    // December is used because its short name differs in the three languages: Dec, dic and déc.
    // All analyses get the date, so the row clicked later does not matter.
    gDB.exec("UPDATE tabGroups SET \"Starting date\" = '2023-12-05T10:00:00'");
    const QLocale regional = QLocale();
    QLocale::setDefault(QLocale::c()); // "5 Dec 2023 10:00:00"
    const struct {
        int language;
        const char *december;
    } cases[] = {{0, "Dec"}, {1, "dic"}, {2, "déc"}, {0, "Dec"}};
    // Language 0 comes first and last. The last round runs after French, so widths fitted for the
    // longer or shorter texts of another language must not have stayed behind.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        gLM->setLanguageIndex(c.language);
        frmAnalysisSel &w = open();
        clickRow(w.plantsGrid(), 1);
        const QStringList dates = columnValues(w.groupsGrid(), "Starting date");
        const int date = w.groupsGrid()->columnOfField("Starting date");
        EXPECT_TRUE(w.groupsGrid()->model()->index(0, date).data().toString().contains(
            QString::fromUtf8(c.december)));
        for (DataGrid *grid : {w.plantsGrid(), w.boilersGrid(), w.groupsGrid()}) {
            const QStringList cut = CutGridTexts(*grid, grid->model()->rowCount());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        }
        // Closing stores the layout, which gives the next round the file a real earlier run would
        // leave. The settings are not removed here, unlike in the test before.
        w.close();
        window.reset();
    }
    QLocale::setDefault(regional);
    gLM->setLanguageIndex(0);
}

TEST_F(Window, StackColumnsFollowTheSwitchWithinTheSession)
{
    frmAnalysisSel &w = open();
    DataGrid *b = w.boilersGrid();
    const QStringList stack = {"Tipo_Camino", "Lunghezza_Camino", "Larghezza_Camino",
                               "Diametro_Camino", "Co2_to_use", "K_Vel", "bws"};
    // One window goes through both directions twice. The global is set before the notice, which
    // carries just the kind of flag and not its value.
    for (quint8 flag : {quint8(0), quint8(1), quint8(0), quint8(1)}) {
        SCOPED_TRACE(int(flag));
        gEmissParShowed = flag;
        notices().viewFlagChanged.notify(ViewFlag::EmissPar);
        for (const QString &f : stack) {
            EXPECT_EQ(b->isColumnVisible(b->columnOfField(f)), flag == 1) << f.toStdString();
            if (flag == 1) {
                // A column can count as visible and still have no width, so the width is checked
                // as well.
                EXPECT_GT(b->columnWidth(b->columnOfField(f)), 0) << f.toStdString();
            }
        }
        EXPECT_FALSE(b->isColumnVisible(b->columnOfField("InstrumentID")));
    }
}

TEST_F(Window, ColumnLayoutIsKeptAcrossRequeriesAndWindows)
{
    {
        frmAnalysisSel &w = open();
        w.boilersGrid()->setColumnWidth(w.boilersGrid()->columnOfField("Description"), 222);
        // moveSection() takes the place on screen, not the column number, hence the step through
        // columnOrder(). Note ends in place 0, in front of the other columns.
        w.boilersGrid()->horizontalHeader()->moveSection(
            w.boilersGrid()->columnOrder(w.boilersGrid()->columnOfField("Note")), 0);
        w.close(); // saves the layout
        // The number in the key is the column's own and not its place on screen: Description stays
        // column 2 although Note has just been moved to the front.
        EXPECT_EQ(platform::readIniString(settingsIniPath(), "Settings",
                                          "frmAnalysisSel!GrdGenerators#2WDT", ""),
                  "222");
    }
    frmAnalysisSel &w = open();
    DataGrid *b = w.boilersGrid();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(b->columnWidth(b->columnOfField("Description")), 222);
        EXPECT_EQ(b->columnOrder(b->columnOfField("Note")), 0);
        clickRow(w.plantsGrid(), 1); // requery
    }
}

TEST_F(Window, LayoutIsKeptWhenTheWindowIsUnloadedWithoutAClose)
{
    // The width is changed and the window dropped with no close(), so the saving has to be part of
    // its destruction too. The next open() builds a new window, which must find 181.
    open().plantsGrid()->setColumnWidth(1, 181);
    window.reset(); // as the frame unloads every window at shutdown
    EXPECT_EQ(open().plantsGrid()->columnWidth(1), 181);
}

TEST_F(Window, LinksAreLookedUpAtEveryLoad)
{
    bool runtimeThere = false;
    // Runs at each load and sets the link anew, first to null, so that a function found by an
    // earlier load does not linger. With runtimeThere false the button stays disabled.
    selectorLinks().resolve = [&](SelectorLinks &links) {
        links.showRuntime = nullptr;
        if (runtimeThere)
            links.showRuntime = [] {};
    };
    frmAnalysisSel &w = open();
    EXPECT_FALSE(w.button("btRuntimeMeasures")->isEnabled());
    w.close();
    runtimeThere = true;
    w.show(); // shown again: loaded again
    EXPECT_TRUE(w.button("btRuntimeMeasures")->isEnabled());
}

TEST_F(Window, StackColumnsShownAgainGetAWidth)
{
    gEmissParShowed = 0;
    {
        frmAnalysisSel &w = open();
        w.close(); // hidden columns are stored with no width
    }
    gEmissParShowed = 1;
    frmAnalysisSel &w = open();
    DataGrid *b = w.boilersGrid();
    // A stored width of 0 must not be taken at its word, or the column would be switched on and
    // still be impossible to see. Other stored widths, such as the 40 used above, do decide.
    EXPECT_GT(b->columnWidth(b->columnOfField("bws")), 0);
}

TEST_F(Window, WritesOfOtherWindowsAndTheFramesLoadAreReadAgain)
{
    frmAnalysisSel &w = open();
    // The frame's load reads the analyses of the current boiler again.
    const qint64 added = addGroup("P1", "B1", "2023-06-05T10:00:00");
    // The plant and boiler are not touched, so P1 and B1 stay current and the new analysis appears
    // after g1.
    w.refreshGroupsView();
    EXPECT_EQ(columnValues(w.groupsGrid(), "Group ID"),
              QStringList({QString::number(g1), QString::number(added)}));

    // A download or "Clear all data" elsewhere: everything again, the plant
    // chosen still chosen.
    clickRow(w.plantsGrid(), 1);
    addPlant("P0", "Downloaded");
    // Must have the same outcome as the download started from the toolbar: P0 is added at the end,
    // and P2, chosen in row 1, stays the current plant in grid and global.
    notices().analysesChanged.notify();
    EXPECT_EQ(columnValues(w.plantsGrid(), "Plant ID"), QStringList({"P1", "P2", "P0"}));
    EXPECT_EQ(w.plantsGrid()->currentIndex().row(), 1);
    EXPECT_EQ(gPlantID, "P2");
    EXPECT_EQ(w.treeModel().rowCount(), 3);

    // The stack columns switched on or off in the frame's menu.
    gEmissParShowed = 0;
    notices().viewFlagChanged.notify(ViewFlag::EmissPar);
    DataGrid *b = w.boilersGrid();
    EXPECT_FALSE(b->isColumnVisible(b->columnOfField("bws")));
    notices().viewFlagChanged.notify(ViewFlag::GroupsX); // not the selector's
    gEmissParShowed = 1;
}

TEST_F(Window, FrameMenusFollowTheWindow)
{
    QList<bool> states;
    // Set before open(), since the first call is expected while the window opens. Exactly two
    // calls are allowed: true for the opening and false for the close.
    selectorLinks().enableFrameMenus = [&](bool on) { states << on; };
    frmAnalysisSel &w = open();
    w.close();
    EXPECT_EQ(states, QList<bool>({true, false}));
}

TEST_F(Window, AddBoilerWithoutPlantsAsksForAPlantFirst)
{
    gDB.exec("DELETE FROM tabPlants");
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectMessage(platform::Answer::Ok,
                          "Please add at least one plant\\client before adding boiler.");
    w.button("btAddNewGenerator")->trigger();
    // value(0) gives a default message if none was shown, so the check fails without reading past
    // the end of the list.
    EXPECT_EQ(dialogs.messages().value(0).icon, platform::Icon::Critical);
}

TEST_F(Window, EmptyDatabaseOpensWithEmptyGrids)
{
    gDB.exec("DELETE FROM tabPlants");
    frmAnalysisSel &w = open();
    EXPECT_EQ(w.plantsGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.boilersGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.groupsGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.treeModel().rowCount(), 0);
    // -1 stands for no analysis chosen. An ID kept from before would let later steps work on an
    // analysis the window does not show.
    EXPECT_EQ(gGroupID, -1);
}

TEST(UnitSuffix, NamesTheFourLengthUnits)
{
    const QStringList expected = {"", " [m]", " [cm]", " [feet]", " [inch]", ""};
    // The list is shifted by one so that it can begin with the answer to -1: index 0 is " [m]", at
    // place 1. The indexes -1 and 4 lie outside the four units and must give an empty text.
    for (int i = -1; i <= 4; ++i)
        EXPECT_EQ(frmAnalysisSel::getUMString(i), expected.at(i + 1)) << i;
}

// The selector's grids read their rows whole: with more plants than one read
// of a grid brings, the window keeps no read of Gas.mdb open, and another
// program's writes are copied from the write-ahead log into the file.
TEST_F(Window, AListOfManyPlantsKeepsNoReadOfTheDatabaseOpen)
{
    {
        // One transaction holds the 600 inserts, and the block ends it before the window opens.
        // The IDs run from P0000 to P0599, padded to four digits, and so do not clash with P1 and
        // P2 of SetUp().
        Transaction t(gDB);
        for (int i = 0; i < 600; ++i)
            addPlant(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')));
        t.commit();
    }
    frmAnalysisSel &w = open();
    // With the two plants of SetUp() that makes 602 rows. A model that fetches in portions would
    // report just the rows read so far.
    EXPECT_EQ(w.plantsGrid()->model()->rowCount(), count("tabPlants"));
    QStringList writes;
    for (int n = 0; n < 300; ++n)
        writes << QStringLiteral("INSERT INTO tabOperators (Name) VALUES ('O%1')").arg(n);
    // The window stays open during this call, which is the point: in SQLite a read still open
    // holds back the copying of newer log pages into the database file. The 300 inserts, O0 to
    // O299, give the log something to copy.
    EXPECT_TRUE(AnotherProgramCopiesTheLogBack(gDB.path(), writes));
}

} // namespace
