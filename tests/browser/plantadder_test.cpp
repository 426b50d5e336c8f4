/*
 * Exercises the dialog that adds a plant with its first boiler, or one more boiler to a stored
 * plant, against a real test database. Most tests choose the mode with SetModify() (0 for a new
 * plant, 1 for a boiler), name the plant with SetPlantID() where needed, call load(), fill the
 * line edits found by object name, and add with cmdADD or Enter. They then compare the dialog's
 * result and messages with the rows of tabPlants and tabGenerators. The database gDB and the error
 * record gErr are globals that the tests share with the code they drive.
 */
#include "browser/frmaddmodifyplants.h"
#include "browser/plantadder.h"
#include "core/errors.h"
#include "tests/browser/selector_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class AddDialog : public Selector {
protected:
    // Two fuels let a test tell a chosen fuel from the default: picking index 1 stores 1, while an
    // untouched list stores 0.
    void SetUp() override
    {
        Selector::SetUp();
        addFuel(0, "Natural gas");
        addFuel(1, "Oil");
    }
    // The text is set directly, without key events. A failed ASSERT leaves only this helper, so
    // the calling test still runs on after a wrong field name.
    void type(const char *field, const QString &text)
    {
        auto *e = dialog.findChild<QLineEdit *>(field);
        ASSERT_NE(e, nullptr) << field;
        e->setText(text);
    }
    // The field must exist: the pointer found is used unchecked.
    QString text(const char *field) { return dialog.findChild<QLineEdit *>(field)->text(); }
    void clickAdd() { dialog.findChild<QPushButton *>("cmdADD")->click(); }
    // Reads the row by column position, so the expected lists depend on the column order of
    // tabGenerators: 0 is the plant, 1 the boiler, 3 the fuel. A missing row gives an empty list,
    // and a NULL column reads as an empty string.
    QStringList boilerRow(const QString &plant, const QString &boiler)
    {
        QSqlQuery q = gDB.exec("SELECT * FROM tabGenerators WHERE \"Plant ID\" = ? AND "
                               "\"Boiler ID\" = ?",
                               {plant, boiler});
        QStringList out;
        if (q.next())
            for (int i = 0; i < 17; ++i)
                out << q.value(i).toString();
        return out;
    }
    // gtest constructs the fixture, and this dialog with it, before SetUp() adds the fuels. The
    // tests therefore call load() themselves, once the tables hold what they need.
    frmAddModifyPlants dialog;
};

// The IDs carry an apostrophe, double quotes and a semicolon, which would break an SQL statement
// built by pasting the text in. The CAP keeps its leading zeros only if it is handled as text.
TEST_F(AddDialog, AddsThePlantWithItsFirstBoilerAsTyped)
{
    int added = 0;
    QObject::connect(&dialog, &frmAddModifyPlants::added, [&] { ++added; });
    dialog.SetModify(0);
    dialog.load();
    type("txtIDImpianto", "D'Angelo \"2\"; A");
    type("txtName", "Caffè dell'Orso");
    type("txtAdress", "Via Roma 1");
    type("TxtCAP", "00100");
    type("txtBoilerID", "B'1");
    type("txtDescription", "Cucina");
    dialog.findChild<QComboBox *>("cmbFuel")->setCurrentIndex(1);
    clickAdd();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QSqlQuery p = gDB.exec("SELECT * FROM tabPlants");
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value("Plant ID").toString(), "D'Angelo \"2\"; A");
    EXPECT_EQ(p.value("Name").toString(), "Caffè dell'Orso");
    EXPECT_EQ(p.value("CAP").toString(), "00100");
    EXPECT_EQ(p.value("Note").toString(), "");
    // toString() gives an empty string for NULL too, so only this check shows that a field left
    // blank is stored as empty text.
    EXPECT_FALSE(p.value("Note").isNull());
    // Seventeen columns: the two IDs, the description, fuel 1 from the index chosen above, twelve
    // zeros for values the dialog was not given, and an empty last column.
    EXPECT_EQ(boilerRow("D'Angelo \"2\"; A", "B'1"),
              QStringList({"D'Angelo \"2\"; A", "B'1", "Cucina", "1", "0", "0", "0", "0", "0",
                           "0", "0", "0", "0", "0", "0", "0", ""}));
}

// The dialog's refusals: each shows its critical message, writes
// nothing and leaves the dialog open with the user's input.
TEST_F(AddDialog, RefusalsShowTheirMessageAndWriteNothing)
{
    addPlant("P1");
    addBoiler("P1", "B1");
    struct Case {
        const char *name;
        quint8 mode;
        const char *plant;
        const char *boiler;
        const char *message;
    };
    // The taken IDs are typed as p1 and b1 while P1 and B1 are stored, so a comparison that minds
    // letter case would let them through. The last case has a valid new plant, P9, which must not
    // be stored when its boiler is refused.
    const QList<Case> cases = {
        {"empty plant ID", 0, "", "B9", "Insert Plant ID"},
        {"plant ID taken", 0, "p1", "B9", "Plant ID already exist, please change ID."},
        {"boiler ID taken", 1, "P1", "b1", "Boiler ID already exist, please change ID."},
        {"plant ID of blanks", 0, "   ", "B9", "Insert Plant ID"},
        {"boiler ID of blanks", 1, "P1", "  ", "The Boiler ID cannot be made of blanks only."},
        {"first boiler ID of blanks", 0, "P9", " ", "The Boiler ID cannot be made of blanks only."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps the result and input of one refusal out of the next.
        frmAddModifyPlants d;
        d.SetModify(c.mode);
        d.SetPlantID(QString::fromUtf8(c.plant));
        d.load();
        // In boiler mode the plant comes from SetPlantID() alone.
        if (c.mode == 0)
            d.findChild<QLineEdit *>("txtIDImpianto")->setText(QString::fromUtf8(c.plant));
        d.findChild<QLineEdit *>("txtBoilerID")->setText(QString::fromUtf8(c.boiler));
        ScriptedDialogs dialogs;
        dialogs.expectMessage(platform::Answer::Ok, QString::fromUtf8(c.message));
        d.findChild<QPushButton *>("cmdADD")->click();
        // Stops here when no message came, since at(0) below needs one.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().at(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.messages().at(0).icon, platform::Icon::Critical);
        EXPECT_NE(d.result(), QDialog::Accepted);
        // The blanks must still be there too: a refusal does not trim what the user typed.
        EXPECT_EQ(d.findChild<QLineEdit *>("txtBoilerID")->text(), QString::fromUtf8(c.boiler));
        EXPECT_EQ(count("tabPlants"), 1);
        EXPECT_EQ(count("tabGenerators"), 1);
    }
}

// Typed into the dialog: an ID that differs from a stored one only in the
// case of a letter, an accented one too, is taken, as a download would store
// under the stored one. "Bär" and "BÄR" are one ID stored twice (a file of an
// older version may hold such a pair): neither takes a third spelling, and
// each keeps its own boilers.
TEST_F(AddDialog, AnIdInAnotherLetterCaseIsTakenAccentedLettersToo)
{
    addPlant("Caffè");
    addBoiler("Caffè", "Chaudière");
    addPlant("Bär");
    addPlant("BÄR");
    addBoiler("Bär", "Öl");
    struct Case {
        const char *name;
        quint8 mode;
        const char *plant;
        const char *boiler;
        const char *message; // empty: added
    };
    const Case cases[] = {
        {"plant", 0, "CAFFÈ", "B1", "Plant ID already exist, please change ID."},
        {"boiler", 1, "Caffè", "CHAUDIÈRE", "Boiler ID already exist, please change ID."},
        {"plant of a pair", 0, "bÄR", "B1", "Plant ID already exist, please change ID."},
        {"boiler of the plant of a pair that has it", 1, "Bär", "öL",
         "Boiler ID already exist, please change ID."},
        {"boiler of the other plant of a pair", 1, "BÄR", "öL", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each case, because an accepted case adds a boiler.
        const qint64 plants = count("tabPlants");
        const qint64 boilers = count("tabGenerators");
        frmAddModifyPlants d;
        d.SetModify(c.mode);
        d.SetPlantID(QString::fromUtf8(c.plant));
        d.load();
        d.show();
        d.activateWindow();
        // Keystrokes go to the focus widget, and QApplication has one only while a window of the
        // program is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Focus gained by Tab makes a QLineEdit select its whole text, so the typing replaces what
        // load() put there. The ASSERT inside leaves the lambda, not the test.
        auto typeInto = [&d](const char *field, const char *text) {
            d.findChild<QLineEdit *>(field)->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), d.findChild<QLineEdit *>(field));
            typeText(QString::fromUtf8(text));
        };
        if (c.mode == 0)
            typeInto("txtIDImpianto", c.plant);
        typeInto("txtBoilerID", c.boiler);
        // Confirms that the accented letters arrived as typed before the outcome is judged.
        ASSERT_EQ(d.findChild<QLineEdit *>("txtBoilerID")->text(), QString::fromUtf8(c.boiler));
        ScriptedDialogs dialogs;
        // An empty message has the terminating zero as its first character, so no message is
        // scripted and the add must succeed.
        if (*c.message)
            dialogs.expectMessage(platform::Answer::Ok, QString::fromUtf8(c.message));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (*c.message) {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().at(0).text, QString::fromUtf8(c.message));
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(count("tabPlants"), plants);
            EXPECT_EQ(count("tabGenerators"), boilers);
        } else {
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
            EXPECT_EQ(d.result(), QDialog::Accepted);
            // value(1) is the boiler ID in the spelling typed. It gives an empty string when the
            // row is missing, so the check fails without an index out of range.
            EXPECT_EQ(boilerRow(QString::fromUtf8(c.plant), QString::fromUtf8(c.boiler)).value(1),
                      QString::fromUtf8(c.boiler));
        }
    }
}

TEST_F(AddDialog, RefusedFirstBoilerLeavesNoPlantBehind)
{
    // A file of an older installation may hold a boiler whose plant is gone.
    gDB.exec("PRAGMA foreign_keys = OFF");
    // Foreign key checks are off for this insert only, as no plant GONE exists; the add below runs
    // with them on again.
    addBoiler("GONE", "B1");
    gDB.exec("PRAGMA foreign_keys = ON");
    NewPlant plant;
    plant.id = "GONE";
    NewBoiler boiler;
    boiler.boilerId = "B1";
    // The plant ID is free but the pair GONE and B1 is taken, so the refusal comes from the
    // boiler. The plant must not stay stored without it.
    EXPECT_EQ(AddPlantWithBoiler(plant, boiler), AddOutcome::DuplicateBoiler);
    EXPECT_EQ(count("tabPlants"), 0);
}

// A boiler ID has to be unique only within its plant: B1 of P1 does not stop B1 of P2.
TEST_F(AddDialog, BoilerModeShowsThePlantAndAcceptsABoilerIdOfAnotherPlant)
{
    // The values go in by column position; SA and SC, the eighth and ninth, are the short address
    // and short city checked below.
    gDB.exec("INSERT INTO tabPlants VALUES ('P2', 'Name', 'Addr', 'City', 'Tel', 'Fax', "
             "'SN', 'SA', 'SC', 'note', 'cap', 'pv')");
    addPlant("P1");
    addBoiler("P1", "B1");
    dialog.SetModify(1);
    dialog.SetPlantID("P2");
    dialog.load();
    EXPECT_EQ(text("txtIDImpianto"), "P2");
    EXPECT_EQ(text("txtShortAddress"), "SA");
    EXPECT_EQ(text("txtShortCity"), "SC");
    // The plant is only shown in this mode, so its fields and the short name button are disabled.
    EXPECT_FALSE(dialog.findChild<QGroupBox *>("frmPlants")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton *>("cmdCreateShort")->isEnabled());
    EXPECT_EQ(gErr.Number, 0);
    type("txtBoilerID", "B1");
    clickAdd();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boilerRow("P2", "B1").value(3), "0"); // first fuel
}

TEST_F(AddDialog, BoilerModeForAMissingPlantRecordsTheError)
{
    dialog.SetModify(1);
    dialog.SetPlantID("NOPE");
    dialog.load();
    EXPECT_EQ(gErr.Number, 100);
    EXPECT_EQ(gErr.Description, "err_NoPlantIDSelected");
    EXPECT_EQ(text("txtIDImpianto"), "");
    // The record is global, so it is cleared to keep this expected error from reaching later code.
    gErr = ErrRecord();
}

// The cut counts spaces and apostrophes: "Ristorante" is 10 characters, " Al" makes 13 and " Ve"
// 16. "Via Po" is shorter and is copied whole, replacing the "old" already there.
TEST_F(AddDialog, CreateShortNameTakesSixteenCharacters)
{
    dialog.SetModify(0);
    dialog.load();
    type("txtName", "Ristorante Al Vecchio");
    type("txtAdress", "Via Po");
    type("txtCity", "Reggio nell'Emilia");
    type("txtShortAddress", "old");
    dialog.findChild<QPushButton *>("cmdCreateShort")->click();
    EXPECT_EQ(text("txtShortName"), "Ristorante Al Ve");
    EXPECT_EQ(text("txtShortAddress"), "Via Po");
    EXPECT_EQ(text("txtShortCity"), "Reggio nell'Emil");
}

TEST_F(AddDialog, EnterAddsAndKeepsTheShortTextsTyped)
{
    dialog.SetModify(0);
    dialog.load();
    dialog.show();
    type("txtIDImpianto", "P1");
    type("txtName", "Ristorante Al Vecchio Mulino");
    type("txtShortName", "Mulino");
    type("txtBoilerID", "B1");
    // Enter in a QDialog can press its default button. Were that cmdCreateShort, "Mulino" would
    // become "Ristorante Al Ve".
    QTest::keyClick(dialog.findChild<QLineEdit *>("txtShortName"), Qt::Key_Return);
    EXPECT_EQ(text("txtShortName"), "Mulino");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gDB.value("SELECT \"Short Name\" FROM tabPlants WHERE \"Plant ID\" = 'P1'")
                  .toString(),
              "Mulino");
}

// Escape (or the close box) drops typed data only when the user agrees;
// Cancel is the user's own choice and asks nothing.
TEST_F(AddDialog, EscapeAsksBeforeDroppingTypedData)
{
    struct Case {
        const char *name;
        quint8 mode;
        const char *typedBoiler; // nullptr: nothing typed
        bool escape;             // else Cancel
        const char *answer;      // the question's answer; nullptr: no question
        bool closed;
    };
    // In boiler mode load() fills in the plant's data by itself, which must not count as typed:
    // Escape then closes without a question.
    const Case cases[] = {
        {"nothing typed", 0, nullptr, true, nullptr, true},
        {"nothing typed, boiler mode", 1, nullptr, true, nullptr, true},
        {"typed, kept", 0, "B1", true, "No", false},
        {"typed, dropped", 0, "B1", true, "Yes", true},
        {"typed, boiler mode, kept", 1, "B1", true, "No", false},
        {"typed, Cancel", 0, "B1", false, nullptr, true},
    };
    addPlant("P1", "Rossi");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmAddModifyPlants d;
        d.SetModify(c.mode);
        d.SetPlantID("P1");
        d.load();
        // Shown first, because isVisible() is what tells below whether the dialog closed.
        d.show();
        // setText() emits textChanged but not textEdited, so this text counts as typed only if the
        // dialog does not rely on textEdited.
        if (c.typedBoiler)
            d.findChild<QLineEdit *>("txtBoilerID")->setText(c.typedBoiler);
        ScriptedDialogs dialogs;
        if (c.answer)
            dialogs.expectMessage(QString(c.answer) == "Yes" ? platform::Answer::Yes
                                                             : platform::Answer::No,
                                  "The data you typed will be lost");
        if (c.escape)
            QTest::keyClick(d.findChild<QLineEdit *>("txtBoilerID"), Qt::Key_Escape);
        else
            d.findChild<QPushButton *>("cmdCancel")->click();
        // With no answer scripted the count must be 0, so an unwanted question fails the case as
        // well.
        EXPECT_EQ(dialogs.messages().size(), c.answer ? 1 : 0);
        EXPECT_EQ(d.isVisible(), !c.closed);
        if (c.typedBoiler) {
            EXPECT_EQ(d.findChild<QLineEdit *>("txtBoilerID")->text(), c.typedBoiler);
        }
        EXPECT_EQ(count("tabGenerators"), 0);
    }
}

// An empty combo box has the current index -1; the boiler must be stored with fuel 0 instead.
TEST_F(AddDialog, EmptyFuelTableStillOpensAndStoresFuelZero)
{
    gDB.exec("DELETE FROM tabFuels");
    dialog.SetModify(0);
    dialog.load();
    EXPECT_EQ(dialog.findChild<QComboBox *>("cmbFuel")->count(), 0);
    type("txtIDImpianto", "P1");
    type("txtBoilerID", "B1");
    clickAdd();
    EXPECT_EQ(boilerRow("P1", "B1").value(3), "0");
}

TEST_F(AddDialog, ToolbarAddRefreshesTheSelector)
{
    frmAnalysisSel &w = open();
    // Set up before the trigger, because the dialog has to be filled and closed while the toolbar
    // action is still running.
    whenModal([](QWidget *m) {
        m->findChild<QLineEdit *>("txtIDImpianto")->setText("NEW");
        m->findChild<QLineEdit *>("txtBoilerID")->setText("B1");
        m->findChild<QPushButton *>("cmdADD")->click();
    });
    w.button("btAddNewPlant")->trigger();
    EXPECT_EQ(columnValues(w.plantsGrid(), "Plant ID"), QStringList({"NEW"}));
    EXPECT_EQ(columnValues(w.boilersGrid(), "Boiler ID"), QStringList({"B1"}));
    EXPECT_EQ(w.treeModel().rowCount(), 1);

    // Nothing types the plant ID this time: NEW has to come from the selector, which shows that
    // the plant just added became its current one.
    whenModal([](QWidget *m) {
        EXPECT_EQ(m->findChild<QLineEdit *>("txtIDImpianto")->text(), "NEW");
        m->findChild<QLineEdit *>("txtBoilerID")->setText("B2");
        m->findChild<QPushButton *>("cmdADD")->click();
    });
    w.button("btAddNewGenerator")->trigger();
    EXPECT_EQ(columnValues(w.boilersGrid(), "Boiler ID"), QStringList({"B1", "B2"}));
}

} // namespace
