// The fuels window: its tabs, its fields and their limits, and the download
// of the analyser's fuels it starts.
#include "browser/browsertransfers.h"
#include "browser/frmfuels.h"
#include "core/notices.h"
#include "tests/browser/browser_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/numberfield.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

// Drives the fuels window against rows the tests add to tabFuels, and checks both what the widgets
// show and what the table holds. A test adds its fuels, opens the window, acts on its tabs, fields
// or buttons, and reads the result back with stored(), which goes past the window straight to the
// database. Rows changed while the window is open reach it through the fuelsChanged notice. The
// download hook sits in the shared browserTransfers(), so TearDown resets it before the next test.
class Fuels : public BrowserDb {
protected:
    void TearDown() override
    {
        // The window goes first, while the hooks and the database it works on are still there. A
        // test may already have deleted it; the QPointer is then null and the delete does nothing.
        delete window.data();
        browserTransfers() = BrowserTransfers();
        BrowserDb::TearDown();
    }
    frmfuels &open()
    {
        // This only overwrites the pointer, so a test that opens a second window deletes the first
        // one beforehand.
        window = new frmfuels;
        return *window;
    }
    QStringList tabTexts() const
    {
        QStringList out;
        for (int i = 0; i < window->tabs()->count(); ++i)
            out << window->tabs()->tabText(i);
        return out;
    }
    QVariant stored(int fuel, const char *column) const
    {
        // A column name cannot be bound as an SQL parameter, so it is quoted and put into the
        // text; the fuel number is bound.
        return gDB.value(QStringLiteral("SELECT %1 FROM tabFuels WHERE \"Fuel number\" = ?")
                             .arg(sqlName(QString::fromLatin1(column))),
                         {fuel});
    }
    // Types into a field and ends the edit as the user does.
    static void type(NumberField *f, const QString &text)
    {
        f->setText(text);
        // In a Qt line edit setText() clears the modified flag, so the flag is raised after it. In
        // the other order the field would look untouched by the user.
        f->setModified(true);
        Q_EMIT f->valueChecked();
    }

    ScriptedDialogs dialogs;
    QPointer<frmfuels> window;
};

TEST_F(Fuels, OneTabPerFuelUpToTen)
{
    struct Case {
        QList<int> numbers;
        QStringList tabs;
    };
    // The highest fuel number decides the count of tabs, up to ten: 0, 1 and 3 give four tabs, 0
    // to 11 give ten.
    const Case cases[] = {
        {{0, 1, 2}, {"#1", "#2", "#3"}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {"#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9", "#10"}},
        {{0, 1, 3}, {"#1", "#2", "#3", "#4"}}, // a gap: fuel 3 is not lost
    };
    for (const Case &c : cases) {
        gDB.exec(QStringLiteral("DELETE FROM tabFuels"));
        for (int n : c.numbers)
            addFuel(n, QStringLiteral("Fuel %1").arg(n));
        delete window.data();
        open();
        EXPECT_EQ(tabTexts(), c.tabs);
        EXPECT_FALSE(window->showsNoFuel());
        EXPECT_EQ(window->shownFuel(), 0);
        EXPECT_EQ(window->nameField()->text(), QStringLiteral("Fuel 0"));
    }
    // The tab of the missing number shows nothing to edit.
    window->tabs()->setCurrentIndex(2);
    // The loop leaves its last case open, fuels 0, 1 and 3, so index 2, captioned #3, stands for
    // fuel 2, which has no row.
    EXPECT_EQ(window->shownFuel(), -1);
    EXPECT_EQ(window->nameField()->text(), QString());
}

TEST_F(Fuels, ATabShowsItsFuelAndEditsGoToIt)
{
    for (int n = 0; n < 3; ++n)
        addFuel(n, QStringLiteral("Fuel %1").arg(n));
    gDB.exec(QStringLiteral("UPDATE tabFuels SET \"Parkgross\" = 1.23456, \"Formula type\" = 1 "
                            "WHERE \"Fuel number\" = 2"));
    frmfuels &w = open();
    EXPECT_EQ(w.formulaList()->count(), 4);

    w.tabs()->setCurrentIndex(2);
    EXPECT_EQ(w.shownFuel(), 2);
    EXPECT_EQ(w.nameField()->text(), QStringLiteral("Fuel 2"));
    // Four decimals are shown, so 1.23456 reads 1.2346 while the row keeps the full value. Writing
    // the shown text back would therefore lose a digit.
    EXPECT_EQ(w.field(QStringLiteral("Parkgross"))->text(), QStringLiteral("1.2346"));
    EXPECT_EQ(w.formulaList()->currentIndex(), 1);

    // The formula chosen from the list, the name and a coefficient typed.
    Q_EMIT w.formulaList()->activated(3);
    w.nameField()->setText(QStringLiteral("Biogas"));
    w.nameField()->setModified(true);
    Q_EMIT w.nameField()->editingFinished();
    type(w.field(QStringLiteral("Parh")), QStringLiteral("12.34"));

    // A combo box emits activated() only for a user's choice, not for setCurrentIndex(), so the
    // test emitted it by hand.
    EXPECT_EQ(stored(2, "Formula type").toInt(), 3);
    EXPECT_EQ(stored(2, "Fuel name").toString(), QStringLiteral("Biogas"));
    EXPECT_DOUBLE_EQ(stored(2, "Parh").toDouble(), 12.3); // one decimal, as shown
    EXPECT_EQ(w.field(QStringLiteral("Parh"))->text(), QStringLiteral("12.3"));
    EXPECT_EQ(stored(1, "Fuel name").toString(), QStringLiteral("Fuel 1")); // the others untouched
    EXPECT_EQ(stored(2, "Parkgross").toDouble(), 1.23456); // not edited, not rewritten
}

TEST_F(Fuels, ValuesBeyondAFieldsLimitsAreBroughtBackWithAMessage)
{
    addFuel(0, QStringLiteral("Gas"));
    frmfuels &w = open();
    struct Case {
        const char *column;
        const char *typed;
        double kept;
        bool message;
    };
    // The limits differ by column, and a value outside comes back to the nearer one: 123456
    // becomes 99999.99, -100000 becomes -99999.9. Park1 accepts 99999.999, which would be too much
    // for ParQgross.
    const Case cases[] = {
        {"ParQgross", "123456", 99999.99, true},
        {"Parco2max", "-100000", -99999.9, true},
        {"Park1", "99999.999", 99999.999, false},
        {"Parknet", "-5.5", -5.5, false},
    };
    for (const Case &c : cases) {
        // The answer is scripted before type(), because the check and its message come while that
        // call emits its signal.
        if (c.message)
            dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("The value must lie between"));
        type(w.field(QString::fromLatin1(c.column)), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(stored(0, c.column).toDouble(), c.kept) << c.column;
        EXPECT_DOUBLE_EQ(w.field(QString::fromLatin1(c.column))->value(), c.kept) << c.column;
    }
    EXPECT_EQ(w.nameField()->maxLength(), 16);
}

TEST_F(Fuels, AnEmptyTableShowsNoneFuelLoadedUntilFuelsCome)
{
    frmfuels &w = open();
    EXPECT_TRUE(w.showsNoFuel());
    EXPECT_EQ(w.shownFuel(), -1);

    addFuel(0, QStringLiteral("Gas"));
    addFuel(1, QStringLiteral("Oil"));
    // The rows were written behind the open window; this notice makes it read them and build its
    // tabs.
    notices().fuelsChanged.notify();
    EXPECT_FALSE(w.showsNoFuel());
    EXPECT_EQ(tabTexts(), (QStringList{"#1", "#2"}));

    gDB.exec(QStringLiteral("DELETE FROM tabFuels"));
    notices().fuelsChanged.notify();
    EXPECT_TRUE(w.showsNoFuel());
}

TEST_F(Fuels, GetFromInstrumentStartsTheFuelDownload)
{
    QStringList calls;
    // Plays a whole download inside the click: it stores a fuel and sends the notice before
    // returning, so the name field can be checked right after click().
    browserTransfers().getfuels = [&](QWidget *caller) {
        calls << QStringLiteral("getfuels");
        EXPECT_NE(caller, nullptr);
        addFuel(0, QStringLiteral("Analyser gas"));
        notices().fuelsChanged.notify();
    };
    frmfuels &w = open();
    auto *get = w.findChild<QPushButton *>(QStringLiteral("cmdgetfuels"));
    ASSERT_TRUE(get->isEnabled());
    get->click();
    EXPECT_EQ(calls, QStringList{"getfuels"});
    EXPECT_EQ(w.nameField()->text(), QStringLiteral("Analyser gas"));
    EXPECT_TRUE(w.isVisible());

    browserTransfers().getfuels = nullptr;
    // Deleting the window leaves w and get dangling, so the last check looks the button up again
    // in a new window, opened without the hook.
    delete window.data();
    EXPECT_FALSE(open().findChild<QPushButton *>(QStringLiteral("cmdgetfuels"))->isEnabled());
}
