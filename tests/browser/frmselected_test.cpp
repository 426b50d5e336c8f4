// The window of the boilers marked for the next visits: its grid, its
// operator list and its three buttons.
#include "browser/browsertransfers.h"
#include "browser/frmselected.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/notices.h"
#include "tests/browser/browser_fixture.h"
#include "tests/support/grid_texts.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Keeps the order of the box, so one comparison checks both its names and their sorting.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Starts each test with three boilers in two plants, of which P1/B2 and P2/B1 are marked. P1/B1
// stays unmarked, so a window that ignored the mark would show a row too many. Uploads are
// recorded in sent and notices counted in changed, which lets the tests check effects outside the
// window.
class Selected : public BrowserDb {
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        // Stands in for the upload and turns each call into one string, the operator and then
        // plant/boiler pairs in row order, as in "Anna: P1/B2 P2/B1". It is set before a window
        // opens, since Send is off without it.
        browserTransfers().sendtagselected = [this](QWidget *, const QString &op,
                                                    const QVector<DataRow> &rows) {
            QStringList ids;
            // Both plants and boilers have a Plant ID, so that key carries its table name; Boiler
            // ID needs none.
            for (const DataRow &r : rows)
                ids << r.value(QStringLiteral("tabPlants.Plant ID")).toString() + QLatin1Char('/')
                           + r.value(QStringLiteral("Boiler ID")).toString();
            sent << op + QStringLiteral(": ") + ids.join(QLatin1Char(' '));
        };
        // Counts the notices whoever sends them. The tests that read the count expect 0 after a
        // refusal and 1 after a finished action.
        notices().analysesChanged.subscribe(&observer, [this] { ++changed; });
        addPlant(QStringLiteral("P1"), QStringLiteral("Rossi"));
        addPlant(QStringLiteral("P2"), QStringLiteral("Bianchi"));
        addBoiler(QStringLiteral("P1"), QStringLiteral("B1"));
        addBoiler(QStringLiteral("P1"), QStringLiteral("B2"));
        addBoiler(QStringLiteral("P2"), QStringLiteral("B1"));
        mark(QStringLiteral("P1"), QStringLiteral("B2"));
        mark(QStringLiteral("P2"), QStringLiteral("B1"));
    }
    void TearDown() override
    {
        delete window.data();
        browserTransfers() = BrowserTransfers();
        // The column test changes these two globals, which outlive the fixture. Putting them back
        // here works even when that test stops at a failure.
        gEmissParShowed = 1;
        gClientType = 0;
        BrowserDb::TearDown();
    }
    // Both keys are needed, because a boiler ID is unique only within its plant: B1 exists in P1
    // and in P2. The mark goes straight to the table, so a window already open needs a notice to
    // see it.
    void mark(const QString &plant, const QString &boiler)
    {
        gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 1 "
                                "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                 {plant, boiler});
    }
    frmSelected &open()
    {
        window = new frmSelected;
        return *window;
    }
    // Reads the model by field name, so the result does not depend on the order of the columns.
    // EditRole gives the value itself and not its display form.
    QStringList shown(const char *field)
    {
        DataGrid *g = window->grid();
        const int c = g->columnOfField(QString::fromLatin1(field));
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->model()->index(r, c).data(Qt::EditRole).toString();
        return out;
    }
    // The user clicks into the operator box and types over what it shows:
    // the keys go to whatever widget then has the focus.
    void typeOperator(const QString &name)
    {
        QComboBox *box = window->operatorBox();
        // One test types several names into the same window, so it is shown only the first time.
        // The waits matter because a widget gets the keyboard focus only in an active window.
        if (!window->isVisible()) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }));
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The old text is cleared separately, which lets an empty name work too: keyClicks() then
        // sends nothing and the box stays blank.
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Delete);
        QTest::keyClicks(focused, name);
        // Case is ignored because the box may take over the spelling of a listed name, as when
        // "mario" is typed and "Mario" is in the list.
        ASSERT_EQ(box->currentText().compare(name, Qt::CaseInsensitive), 0);
    }
    // Relies on the focus that typeOperator() leaves in the operator box, so it is called right
    // after it.
    void pressEnter()
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Return);
    }
    // Sorted by name, so the result does not depend on the order of insertion and can be compared
    // with the box entry by entry.
    QStringList operators()
    {
        QStringList out;
        QSqlQuery q = gDB.exec(QStringLiteral("SELECT \"Name\" FROM tabOperators ORDER BY \"Name\""));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    ScriptedDialogs dialogs;
    // Turns null when the window deletes itself, which is how the tests see that it has closed.
    QPointer<frmSelected> window;
    QObject observer;
    QStringList sent;
    int changed = 0;
};

TEST_F(Selected, TheGridListsTheMarkedBoilersWithTheirPlants)
{
    frmSelected &w = open();
    // The three lists describe the same two rows: P1/B2 with Rossi, then P2/B1 with Bianchi.
    EXPECT_EQ(shown("tabGenerators.Plant ID"), (QStringList{"P1", "P2"}));
    EXPECT_EQ(shown("Boiler ID"), (QStringList{"B2", "B1"}));
    EXPECT_EQ(shown("Name"), (QStringList{"Rossi", "Bianchi"}));
    EXPECT_TRUE(w.button(QStringLiteral("Send"))->isEnabled());

    // The marks are cleared behind the open window, so the grid empties only on the notice below,
    // and Send goes off with its last row.
    gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 0"));
    notices().analysesChanged.notify();
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    EXPECT_FALSE(w.button(QStringLiteral("Send"))->isEnabled());
}

TEST_F(Selected, ColumnsFollowTheirRulesTheStackFlagAndTheWording)
{
    struct Case {
        quint8 emissPar;
        int clientType;
        const char *plantCaption;
    };
    for (const Case c : {Case{0, 0, "Client"}, Case{1, 1, "Plant"}}) {
        // The globals are set before the window is opened, and each case gets a new window, so
        // nothing of the case before carries over.
        gEmissParShowed = c.emissPar;
        gClientType = c.clientType;
        delete window.data();
        frmSelected &w = open();
        DataGrid *g = w.grid();
        auto visible = [g](const char *f) { return g->isColumnVisible(g->columnOfField(QString::fromLatin1(f))); };
        for (const char *f : {"tabPlants.Plant ID", "InstrumentID", "Leak Test - Plant type",
                              "Leak Test - Length", "Leak Test - Diameter", "Select for download",
                              "tabGenerators.Note", "tabPlants.Note", "Tipo_Camino"})
            EXPECT_FALSE(visible(f)) << f;
        // Only these six columns follow the stack flag, hidden at 0 and shown at 1. The lists
        // before and after them hold in both cases.
        for (const char *f : {"Lunghezza_Camino", "Larghezza_Camino", "Diametro_Camino",
                              "Co2_to_use", "K_Vel", "bws"})
            EXPECT_EQ(visible(f), c.emissPar == 1) << f;
        for (const char *f : {"Boiler ID", "Description", "Fuel", "Name", "Short City"})
            EXPECT_TRUE(visible(f)) << f;
        const int plant = g->columnOfField(QStringLiteral("tabGenerators.Plant ID"));
        // The plant and boiler IDs together identify the row, so they are locked while the
        // description stays editable.
        EXPECT_TRUE(g->isLocked(plant));
        EXPECT_TRUE(g->isLocked(g->columnOfField(QStringLiteral("Boiler ID"))));
        EXPECT_FALSE(g->isLocked(g->columnOfField(QStringLiteral("Description"))));
        EXPECT_EQ(g->caption(plant), QString::fromLatin1(c.plantCaption));
    }
}

// In every language, also after a run of the window in another one, the
// grid cuts no heading and no value.
TEST_F(Selected, NoHeadingOrValueIsCutInAnyLanguage)
{
    ASSERT_NE(gLM, nullptr);
    // The last 0 repeats the first, this time after runs in languages 1 and 2, so that anything an
    // earlier window leaves behind is tested as well.
    for (int language : {0, 1, 2, 0}) {
        SCOPED_TRACE(language);
        gLM->setLanguageIndex(language);
        delete window.data();
        frmSelected &w = open();
        const QStringList cut = CutGridTexts(*w.grid(), w.grid()->model()->rowCount());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        w.close();
    }
    gLM->setLanguageIndex(0);
}

TEST_F(Selected, EditsReachThePlantAndTheBoilerAndFillTheEmptyShortTwin)
{
    frmSelected &w = open();
    DataGrid *g = w.grid();
    const int name = g->columnOfField(QStringLiteral("Name"));
    // Row 1 is P2/B1. The cell is made current before it is written, as it would be when a user
    // edits it.
    g->setCurrentIndex(g->model()->index(1, name));
    g->model()->setData(g->model()->index(1, name), QStringLiteral("Bianchi & Figli di Giovanni"),
                        Qt::EditRole);
    const int description = g->columnOfField(QStringLiteral("Description"));
    g->setCurrentIndex(g->model()->index(0, description));
    g->model()->setData(g->model()->index(0, description), QStringLiteral("Caldaia nuova"), Qt::EditRole);

    // The short name takes the first 16 characters of the long one, here including the space after
    // "Figli"; the full name is stored uncut.
    EXPECT_EQ(gDB.value(QStringLiteral("SELECT \"Short Name\" FROM tabPlants WHERE \"Plant ID\" = 'P2'")),
              QStringLiteral("Bianchi & Figli "));
    EXPECT_EQ(gDB.value(QStringLiteral("SELECT \"Name\" FROM tabPlants WHERE \"Plant ID\" = 'P2'")),
              QStringLiteral("Bianchi & Figli di Giovanni"));
    // One grid row writes to two tables: the name went to tabPlants, the description goes to
    // tabGenerators.
    EXPECT_EQ(gDB.value(QStringLiteral("SELECT \"Description\" FROM tabGenerators "
                                       "WHERE \"Plant ID\" = 'P1' AND \"Boiler ID\" = 'B2'")),
              QStringLiteral("Caldaia nuova"));
}

TEST_F(Selected, OperatorsAreAddedOnEnterOnceAndDeletedByName)
{
    frmSelected &w = open();
    struct Step {
        const char *typed;
        bool enter; // else "&Delete"
        QStringList table;
    };
    // The steps build on each other, so their order matters: each expected table includes what the
    // earlier ones left. The apostrophe in D'Angelo would break a statement that pasted the name
    // into its text, and it is tried for both adding and deleting. Deleting an unknown name
    // changes nothing.
    const Step steps[] = {
        {"Mario", true, {"Mario"}},
        {"mario", true, {"Mario"}},         // already there, whatever the case
        {"", true, {"Mario"}},              // nothing typed
        {"D'Angelo", true, {"D'Angelo", "Mario"}},
        {"Nobody", false, {"D'Angelo", "Mario"}},
        {"D'Angelo", false, {"Mario"}},
    };
    for (const Step &s : steps) {
        typeOperator(QString::fromUtf8(s.typed));
        if (s.enter)
            pressEnter();
        else
            w.findChild<QPushButton *>(QStringLiteral("cmddeloper"))->click();
        EXPECT_EQ(operators(), s.table) << s.typed;
        EXPECT_EQ(items(w.operatorBox()), s.table) << s.typed;
        // The typed name stays (a name of the list in the list's spelling).
        EXPECT_EQ(w.operatorBox()->currentText().compare(QString::fromUtf8(s.typed), Qt::CaseInsensitive), 0)
            << s.typed;
    }
}

TEST_F(Selected, SendNeedsAnOperatorAndTheUsersYes)
{
    frmSelected &w = open();
    QAction *send = w.button(QStringLiteral("Send"));

    // The operator is asked for first: with the box empty the question about replacing data does
    // not come up, and nothing is sent.
    dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("Select an Operator name."));
    send->trigger();
    EXPECT_TRUE(sent.isEmpty());

    typeOperator(QStringLiteral("Anna"));
    dialogs.expectMessage(platform::Answer::No, QStringLiteral("Instrument data will be replaced"));
    send->trigger();
    EXPECT_TRUE(sent.isEmpty());

    dialogs.expectMessage(platform::Answer::Yes, QStringLiteral("Instrument data will be replaced"));
    send->trigger();
    // Anna was typed without Enter, so Send takes the current text of the box and not a name
    // picked from the list.
    EXPECT_EQ(sent, QStringList{"Anna: P1/B2 P2/B1"});
    // Message 0 asked for the operator, so 1 is the question answered with No. Its default button
    // is Yes all the same.
    EXPECT_EQ(dialogs.messages().at(1).defaultAnswer, platform::Answer::Yes);
}

TEST_F(Selected, UnselectAllClearsEveryMarkOnlyAfterYes)
{
    open();
    dialogs.expectMessage(platform::Answer::No, QStringLiteral("unselect all boilers"));
    window->button(QStringLiteral("UnselectAll"))->trigger();
    // After No both marks are still there, no notice has gone out and the window stays open.
    EXPECT_EQ(count(QStringLiteral("QuerySelecttoDownload")), 2);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(window.isNull());

    dialogs.expectMessage(platform::Answer::Yes, QStringLiteral("unselect all boilers"));
    window->show();
    window->button(QStringLiteral("UnselectAll"))->trigger();
    // The closed window is deleted through a posted event, and no event loop runs here to deliver
    // it. Without this call the pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabGenerators WHERE "
                                       "\"Select for download\" <> 0")).toInt(),
              0);
    EXPECT_EQ(changed, 1); // the selector reads its boilers again
    EXPECT_TRUE(window.isNull());
}

TEST_F(Selected, BackTellsTheSelectorAndCloses)
{
    open().show();
    window->button(QStringLiteral("Back"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Back sends its notice even though nothing was edited.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(window.isNull());
}

TEST_F(Selected, SendStaysOffWithoutTheUpload)
{
    // Replaces the hook from SetUp before the window opens. The two marked boilers would otherwise
    // be enough to enable Send, so only the missing upload can keep it off.
    browserTransfers().sendtagselected = nullptr;
    EXPECT_FALSE(open().button(QStringLiteral("Send"))->isEnabled());
}
