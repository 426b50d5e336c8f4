/*
 * Works the column dialog of the measures window against the fixture's small database and checks
 * three effects: the dialog's own items and boxes, the columns the grids then show, and what the
 * settings file holds. Most tests build the dialog directly on the window that open() returns, so
 * clicks act at once. Where the toolbar opens it, the call comes back only after the dialog has
 * closed, so a zero timer set beforehand has to answer it. Items are found and compared by their
 * text, in list order.
 */
#include "core/settings.h"
#include "measures/frmcolumns.h"
#include "platform/inifile.h"
#include "tests/measures/measures_fixture.h"
#include "ui/datagrid.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

using ColumnChooser = MeasuresTest;

// With checkedOnly, a partially checked item is left out too, as only Qt::Checked counts.
QStringList itemTexts(QListWidget *list, bool checkedOnly = false)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        if (!checkedOnly || list->item(r)->checkState() == Qt::Checked)
            out << list->item(r)->text();
    return out;
}

// Changes the item itself, so the list reports the change as it does for a user's tick. A failed
// assertion leaves only this helper; the calling test goes on.
void check(QListWidget *list, const QString &text, bool on)
{
    // The match has to be exact: a search for part of a text would find both "CO [ppm]" and "CO
    // [ppm] REF.".
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// A screen reader's toggle action on a box.
void accessibleToggle(QWidget *box)
{
    // Goes past the mouse and click(): Qt's toggle action on a button emits toggled() but not
    // clicked(), so a handler tied to clicks alone would miss it.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(iface && iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// The items in grid order, without the columns that have none. An item's row is therefore not its
// column number: with NO2 (column 6) left out, "Tgas [°C]" is item 6 but column 7.
const QStringList kMeasureItems{"N.", "Meas.", "Date", "O2 [%]", "CO [ppm]", "CO [ppm] REF.",
                                "Tgas [°C]", "Draugth [hPa]", "[Aux 1] - CO - ppm",
                                "[Aux 2] - Unknown - Unknown", "CO2 [%]", "E CO [Kg/h]"};

TEST_F(ColumnChooser, ListsTheColumnsTheAnalysisCanHave)
{
    frmMeasures &w = open();
    frmcolumns chooser(&w);
    // The columns tagged "NEVER" (NO2, which no cell measures; the values
    // of the other analysis grid) have no item.
    EXPECT_EQ(itemTexts(chooser.lowerList()), kMeasureItems);
    EXPECT_EQ(itemTexts(chooser.upperList()),
              (QStringList{"Value 1", "Leak test 1", "Smoke 1", "Oil traces"}));
    EXPECT_EQ(itemTexts(chooser.itaList()),
              (QStringList{"Check 1", "Fuel flow [m^3/h]", "Power [Kw]"}));
    // Nothing is hidden yet, so each item starts checked, and the three boxes with them.
    EXPECT_EQ(itemTexts(chooser.lowerList(), true), kMeasureItems);
    for (QCheckBox *box : {chooser.gasBox(), chooser.referredBox(), chooser.emissionBox()})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
}

TEST_F(ColumnChooser, TheGroupBoxesSwitchTheirColumnsAndFollowTheItems)
{
    frmMeasures &w = open();
    frmcolumns chooser(&w);
    QListWidget *list = chooser.lowerList();
    // The steps build on each other: each starts from the state the one before left, so their
    // order matters. The field unchecked lists all items off after the step, not just those it
    // changed.
    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList unchecked;
        bool gas, referred, emission;
    };
    // A box is on as soon as one of its items is. After "one gas by hand" the gas box is on again
    // though "O2 [%]" is still off. "CO2 [%]" does not belong to the gas box and stays checked
    // throughout.
    const std::vector<Step> steps{
        {"gases off", [&] { chooser.gasBox()->click(); }, {"O2 [%]", "CO [ppm]"}, false, true,
         true},
        {"referred off", [&] { chooser.referredBox()->click(); },
         {"O2 [%]", "CO [ppm]", "CO [ppm] REF."}, false, false, true},
        {"the emission item by hand", [&] { check(list, "E CO [Kg/h]", false); },
         {"O2 [%]", "CO [ppm]", "CO [ppm] REF.", "E CO [Kg/h]"}, false, false, false},
        {"one gas by hand", [&] { check(list, "CO [ppm]", true); },
         {"O2 [%]", "CO [ppm] REF.", "E CO [Kg/h]"}, true, false, false},
        {"emissions on", [&] { chooser.emissionBox()->click(); }, {"O2 [%]", "CO [ppm] REF."},
         true, false, true},
        // A screen reader's toggle turns a box as a click does.
        {"referred on by a screen reader", [&] { accessibleToggle(chooser.referredBox()); },
         {"O2 [%]"}, true, true, true},
        {"emissions off by a screen reader", [&] { accessibleToggle(chooser.emissionBox()); },
         {"O2 [%]", "E CO [Kg/h]"}, true, true, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        QStringList unchecked;
        // The unchecked items are the full list less the checked ones, which works because no two
        // items share a text.
        for (const QString &t : itemTexts(list))
            if (!itemTexts(list, true).contains(t))
                unchecked << t;
        EXPECT_EQ(unchecked, s.unchecked);
        EXPECT_EQ(chooser.gasBox()->isChecked(), s.gas);
        EXPECT_EQ(chooser.referredBox()->isChecked(), s.referred);
        EXPECT_EQ(chooser.emissionBox()->isChecked(), s.emission);
    }
}

TEST_F(ColumnChooser, OkShowsStoresAndKeepsTheChoiceAcrossReloads)
{
    frmMeasures &w = open();
    {
        // The dialog lives in this inner block so that it is gone before window.reset() destroys
        // the window it was built on.
        frmcolumns chooser(&w);
        check(chooser.lowerList(), "CO [ppm]", false);
        check(chooser.lowerList(), "Date", false);
        check(chooser.upperList(), "Smoke 1", false);
        check(chooser.itaList(), "Power [Kw]", false);
        chooser.findChild<QPushButton *>("cmdOK")->click();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
    }
    const QStringList measures{"N.", "Meas.", "O2 [%]", "CO [ppm] REF.", "Tgas [°C]",
                               "Draugth [hPa]", "[Aux 1] - CO - ppm",
                               "[Aux 2] - Unknown - Unknown", "CO2 [%]", "E CO [Kg/h]"};
    // The grid has changed already here, before the reload that OK started has ended.
    EXPECT_EQ(visibleCaptions(w.measuresGrid()), measures);
    const platform::IniFile ini(settingsIniPath());
    // The number in the key is the grid's column: 4 is "CO [ppm]", just hidden, and 5 is "CO [ppm]
    // REF.", still shown.
    EXPECT_EQ(ini.value("States", "frmMeasures!GrdMeasures#4VIS", ""), "0");
    EXPECT_EQ(ini.value("States", "frmMeasures!GrdMeasures#5VIS", ""), "1");
    // "NEVER" columns are not stored: no saved layout can show them.
    EXPECT_EQ(ini.value("States", "frmMeasures!GrdMeasures#6VIS", "none"), "none");

    // The window reloads; so does a window opened later.
    EXPECT_TRUE(w.isFilling());
    waitFilled(w);
    EXPECT_EQ(visibleCaptions(w.measuresGrid()), measures);
    // open() reuses a window that exists, so without this the test would read the old grid again
    // and prove nothing about the stored layout.
    window.reset();
    frmMeasures &again = open();
    EXPECT_EQ(visibleCaptions(again.measuresGrid()), measures);
    EXPECT_EQ(visibleCaptions(again.groupsXGrid()),
              (QStringList{"Value 1", "Leak test 1", "Oil traces"}));
    EXPECT_EQ(visibleCaptions(again.groupsItaGrid()),
              (QStringList{"Check 1", "Fuel flow [m^3/h]"}));
}

TEST_F(ColumnChooser, SelectAllLeavesTheChecksGridAndCancelChangesNothing)
{
    frmMeasures &w = open();
    w.measuresGrid()->setColumnVisible(4, false);
    w.groupsXGrid()->setColumnVisible(0, false);
    // Column 4 here is "Check 1", the one item that the select-all button leaves unchecked below.
    w.groupsItaGrid()->setColumnVisible(4, false);
    {
        // Built after the columns are hidden, so its lists start with those items off.
        frmcolumns chooser(&w);
        chooser.findChild<QPushButton *>("cmdselectall")->click();
        EXPECT_EQ(itemTexts(chooser.lowerList(), true), kMeasureItems);
        EXPECT_EQ(itemTexts(chooser.upperList(), true).size(), 4);
        EXPECT_EQ(itemTexts(chooser.itaList(), true),
                  (QStringList{"Fuel flow [m^3/h]", "Power [Kw]"}));
        chooser.findChild<QPushButton *>("cmdCancel")->click();
    }
    // The item was checked when Cancel came, yet the column stays hidden, and no reload starts as
    // it does after OK.
    EXPECT_FALSE(w.measuresGrid()->isColumnVisible(4));
    EXPECT_FALSE(w.isFilling());
}

// OK stores which columns show, and no width: the widths the window fits to
// its texts in one language are never kept for another. Only a width the
// user sets is stored.
TEST_F(ColumnChooser, OkStoresNoWidth)
{
    frmMeasures &w = open();
    const auto okThroughTheToolbar = [&w](const char *hide) {
        // Set before the button is pressed, because buttonClick() does not return while the dialog
        // is open. The timer fires inside the dialog's event loop and finds it as a child of the
        // window.
        QTimer::singleShot(0, [&w, hide] {
            auto *chooser = w.findChild<frmcolumns *>();
            ASSERT_NE(chooser, nullptr);
            if (hide)
                check(chooser->lowerList(), QString::fromUtf8(hide), false);
            chooser->findChild<QPushButton *>("cmdOK")->click();
        });
        w.buttonClick("ShowColums");
        waitFilled(w);
    };
    okThroughTheToolbar(nullptr); // nothing changed
    okThroughTheToolbar("Tgas [°C]");
    EXPECT_FALSE(visibleCaptions(w.measuresGrid()).contains("Tgas [°C]"));
    // Closed first and then destroyed, so that anything stored on closing is in the file before it
    // is read.
    window->close();
    window.reset();
    EXPECT_EQ(platform::readIniSection(settingsIniPath(), "Settings"), QStringList());
    // Shows that OK did write the layout, so the empty section above does not just mean that
    // nothing was stored.
    EXPECT_EQ(
        platform::readIniString(settingsIniPath(), "States", "frmMeasures!GrdMeasures#4VIS", ""),
        "1");
}

TEST_F(ColumnChooser, TheToolbarOpensItModally)
{
    frmMeasures &w = open();
    bool seen = false;
    // Has to dismiss the dialog, or buttonClick() would wait for good. Capturing by reference
    // works because the timer runs before that call returns.
    QTimer::singleShot(0, [&] {
        auto *chooser = w.findChild<frmcolumns *>();
        seen = chooser && chooser->isVisible() && chooser->isModal();
        if (chooser)
            chooser->reject();
    });
    w.buttonClick("ShowColums");
    EXPECT_TRUE(seen);
}

} // namespace
