/*
 * Drives the units settings dialog against the options store, a fuel table and the measures
 * window. Each test writes options or table rows first, then builds a dialog, which takes its
 * lists and fields from them. Apply writes the options back, sets the globals and sends one
 * options notice, which an open measures window answers by filling again. The time axis choice
 * skips this path and changes its global as soon as it is made. Cancel and a refused reference
 * oxygen leave the store as it was.
 */
#include "core/database.h"
#include "core/notices.h"
#include "core/settings.h"
#include "measures/frmumsettings.h"
#include "measures/measureshooks.h"
#include "platform/settingsstore.h"
#include "tests/measures/measures_fixture.h"
#include "ui/datagrid.h"
#include "ui/numberfield.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

// Fixture for dialogs built directly on the stack, with helpers that find controls by object name.
class UnitsDialog : public MeasuresTest {
protected:
    void SetUp() override
    {
        MeasuresTest::SetUp();
        // The first case below expects "Kg/min" with nothing stored, so a value left under this
        // key would break it.
        platform::settings::remove("Options", "UnitEmessi");
    }
    static void store(const char *key, const char *value)
    {
        platform::settings::write("Options", key, value);
    }
    template <typename W>
    static W *control(QWidget &dialog, const char *name)
    {
        // A missing control is reported by name but null is still returned, so callers that use
        // the result at once rely on the name being right.
        W *w = dialog.findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QString listText(QWidget &dialog, const char *name)
    {
        return control<QComboBox>(dialog, name)->currentText();
    }
    static bool timeScale(QWidget &dialog)
    {
        // Both axis options share one object name and differ only in their ctlIndex property,
        // where 0 is the time scale.
        for (QRadioButton *o : dialog.findChildren<QRadioButton *>("optXScale"))
            if (o->property("ctlIndex").toInt() == 0)
                return o->isChecked();
        return false;
    }
};

// What a dialog shows of the stored options.
QStringList shown(QWidget &d)
{
    // The order of the names must match the order of the texts in each case's lists, since the two
    // are compared as whole lists.
    QStringList out;
    for (const char *list : {"cbomeasunitco", "cbomeasunitoth", "cbomeasunitpress",
                             "cbomeasunittemp", "cbomeasunitEmessi", "cbomeasunitcamino",
                             "cbofuels", "cboDecimal"})
        out << d.findChild<QComboBox *>(list)->currentText();
    return out;
}

TEST_F(UnitsDialog, ShowsTheStoredOptionsOrTheirDefaults)
{
    struct Case {
        const char *what;
        // Key and value pairs written before the dialog is built. Nothing is removed between
        // cases, so the empty case has to come first, and the last one overwrites all eleven keys
        // of the case before it.
        std::vector<std::pair<const char *, const char *>> stored;
        QStringList lists;
        double ref0, ref1;
        bool timeScale;
    };
    const std::vector<Case> cases{
        {"nothing stored", {}, {"ppm", "ppm", "hPa", "°C", "Kg/min", "m", "Fuel 0", "0"}, 0, 0,
         true},
        {"every option",
         {{"UnitCO", "1"}, {"UnitOth", "3"}, {"UnitPress", "9"}, {"UnitTemp", "2"},
          {"UnitEmessi", "5"}, {"UMCamino", "3"}, {"Fuels", "1"}, {"Decimal", "1"},
          {"refO2forCO", "3.0"}, {"refO2forOthers", "15.0"}, {"XTimeScale", "False"}},
         {"mg/m3", "g/GJ", "psf", "K", "once/h", "inch", "Fuel 1", "1"}, 3, 15, false},
        // Hand-edited values out of their lists fall back to the defaults; a
        // decimal comma reads under a point locale; a fuel beyond the list
        // takes the last one.
        {"out of range",
         {{"UnitCO", "4"}, {"UnitOth", "-1"}, {"UnitPress", "x"}, {"UnitTemp", "2.5e9"},
          {"UnitEmessi", "6"}, {"UMCamino", ""}, {"Fuels", "9"}, {"Decimal", "2"},
          {"refO2forCO", "101"}, {"refO2forOthers", "3,5"}, {"XTimeScale", "maybe"}},
         {"ppm", "ppm", "hPa", "°C", "Kg/min", "m", "Fuel 1", "0"}, 0, 3.5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[key, value] : c.stored)
            store(key, value);
        frmUMSettings d;
        EXPECT_EQ(shown(d), c.lists);
        // In the last case "101" lies outside the range and gives 0, while "3,5" is read as 3.5.
        EXPECT_EQ(referenceField(d, 0)->value(), c.ref0);
        EXPECT_EQ(referenceField(d, 1)->value(), c.ref1);
        EXPECT_EQ(timeScale(d), c.timeScale);
    }
}

TEST_F(UnitsDialog, ApplyStoresEveryOptionAndTellsTheWindows)
{
    // Declared before the owner, so that it is destroyed after it; the subscriber writes to it by
    // reference.
    QList<UnitOptions> told;
    QObject owner;
    notices().optionsChanged.subscribe(&owner, [&told](const UnitOptions &o) { told << o; });
    frmUMSettings d;
    control<QComboBox>(d, "cbomeasunitco")->setCurrentIndex(1);
    control<QComboBox>(d, "cbomeasunitpress")->setCurrentIndex(4);
    control<QComboBox>(d, "cbomeasunitEmessi")->setCurrentIndex(2);
    control<QComboBox>(d, "cbomeasunitcamino")->setCurrentIndex(1);
    control<QComboBox>(d, "cbofuels")->setCurrentIndex(1);
    control<QComboBox>(d, "cboDecimal")->setCurrentIndex(1);
    referenceField(d, 0)->setValue(3);
    referenceField(d, 1)->setValue(11.5);
    d.findChildren<QRadioButton *>("optXScale").at(1)->click();
    EXPECT_FALSE(gXTimeScale) << "the axis choice takes effect at once";
    d.show();
    d.findChild<QPushButton *>("cmdApply")->click();
    // Apply leaves the dialog open, unlike Cancel.
    EXPECT_TRUE(d.isVisible());

    // Apply writes the untouched options too: UnitOth and UnitTemp were not changed here and are
    // stored as "0". Reference values are written with one decimal, so 3 becomes "3.0".
    const std::vector<std::pair<const char *, const char *>> keys{
        {"UnitCO", "1"},         {"UnitOth", "0"},        {"Fuels", "1"},
        {"UnitTemp", "0"},       {"UnitPress", "4"},      {"refO2forCO", "3.0"},
        {"refO2forOthers", "11.5"}, {"XTimeScale", "False"}, {"UnitEmessi", "2"},
        {"UMCamino", "1"},       {"Decimal", "1"}};
    for (const auto &[key, value] : keys)
        EXPECT_EQ(storedOption(key), value) << key;
    // Units and fuel at once; the decimals and the reference oxygen at the
    // next reading of the options.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().unitCO, 1);
    EXPECT_EQ(told.first().unitPress, 4);
    EXPECT_EQ(told.first().fuel, 1);
    EXPECT_EQ(told.first().umCamino, 1);
    EXPECT_EQ(told.first().decimals, 0);
    EXPECT_EQ(told.first().refO2[0], 0.0f);
    EXPECT_EQ(gUnitEmessi, 2);
    EXPECT_EQ(LoadOptions().decimals, 1);
}

// The axis choice takes effect at once whatever checks the option: a click,
// a screen reader's toggle.
TEST_F(UnitsDialog, TheAxisChoiceTakesEffectAtOnceWhateverChoosesIt)
{
    frmUMSettings d;
    d.show();
    const QList<QRadioButton *> options = d.findChildren<QRadioButton *>("optXScale");
    ASSERT_EQ(options.size(), 2);
    const struct {
        const char *means;
        std::function<void(QRadioButton *)> choose;
    } means[] = {
        {"a click", [](QRadioButton *o) { o->click(); }},
        {"a screen reader's toggle",
         [](QRadioButton *o) {
             QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
             // The assertion leaves only this lambda, not the test; the caller's own check of the
             // option follows.
             ASSERT_TRUE(iface && iface->actionInterface());
             // Toggling a button this way emits toggled but not clicked, so an axis handler tied
             // to clicks alone would miss it.
             iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    for (const auto &m : means) {
        SCOPED_TRACE(m.means);
        // Going to 1, 0 and 1 again covers both directions. The second round starts with option 1
        // already checked, and choosing it again must leave it checked and the axis unchanged.
        for (QRadioButton *o : {options.at(1), options.at(0), options.at(1)}) {
            m.choose(o);
            ASSERT_TRUE(o->isChecked());
            EXPECT_EQ(gXTimeScale, o->property("ctlIndex").toInt() == 0);
        }
    }
}

TEST_F(UnitsDialog, CancelStoresNothingAndAnEmptyFuelTableStoresNoFuel)
{
    {
        frmUMSettings d;
        control<QComboBox>(d, "cbomeasunitco")->setCurrentIndex(2);
        d.findChild<QPushButton *>("cmdCancel")->click();
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(storedOption("UnitCO"), "<none>");
    EXPECT_EQ(gUnitCO, 0);

    gDB.exec("DELETE FROM tabFuels");
    frmUMSettings d;
    // With no fuel rows the list is empty and has no current entry; Apply then stores and sets -1
    // instead of a fuel number.
    EXPECT_EQ(control<QComboBox>(d, "cbofuels")->currentIndex(), -1);
    d.cmdApply_Click();
    EXPECT_EQ(storedOption("Fuels"), "-1");
    EXPECT_EQ(gFuels, -1);
}

// The fuel list by fuel number: a table numbered 0, 3, 7 shows the stored
// fuel 7, and its second entry is stored and told as fuel 3.
TEST_F(UnitsDialog, TheFuelIsChosenAndStoredByItsNumber)
{
    // Leaves fuel 0 of the fixture's table, so with the two rows below positions 0, 1 and 2 hold
    // fuels 0, 3 and 7.
    gDB.exec("DELETE FROM tabFuels WHERE \"Fuel number\" = 1");
    insertRow("tabFuels", fuelRow(3, naturalGas()));
    insertRow("tabFuels", fuelRow(7, naturalGas()));
    store("Fuels", "7");
    QList<UnitOptions> told;
    QObject owner;
    notices().optionsChanged.subscribe(&owner, [&told](const UnitOptions &o) { told << o; });
    frmUMSettings d;
    auto *fuels = control<QComboBox>(d, "cbofuels");
    EXPECT_EQ(fuels->currentText(), "Fuel 7");
    // The text alone would not prove the lookup by number, because a number beyond the list also
    // selects the last entry. A choice taken from the position would give 2 here, not 7.
    EXPECT_EQ(d.choices().fuel, 7);
    fuels->setCurrentIndex(1);
    d.cmdApply_Click();
    EXPECT_EQ(storedOption("Fuels"), "3");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().fuel, 3);
    EXPECT_EQ(gFuels, 3);
}

TEST_F(UnitsDialog, AnOpenMeasuresWindowShowsTheAppliedUnits)
{
    frmMeasures &w = open();
    frmUMSettings d;
    control<QComboBox>(d, "cbomeasunitco")->setCurrentIndex(1);
    control<QComboBox>(d, "cbomeasunittemp")->setCurrentIndex(1);
    d.cmdApply_Click();
    // The window fills again in steps, so its captions and texts are read only once the fill has
    // ended.
    waitFilled(w);
    EXPECT_EQ(w.measuresGrid()->caption(4), "CO [mg/m3]");
    // The first measure's 180 °C is 180 x 1.8 + 32 = 356 °F.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 7).first(), "356.0");
    EXPECT_EQ(w.findChild<QComboBox *>("cbomeasunittemp")->currentText(), "°F");
}

TEST_F(UnitsDialog, ReferenceFieldsKeepToTheirRange)
{
    frmUMSettings d;
    NumberField *f = referenceField(d, 1);
    f->setText("120");
    // Emitted by hand, because setting the text from code does not stand for the user finishing
    // the entry.
    Q_EMIT f->valueChecked();
    EXPECT_EQ(f->text(), "120") << "nothing is guessed at the value check";
    for (QLabel *l : d.findChildren<QLabel *>()) {
        if (l->buddy() == f) {
            EXPECT_EQ(l->text(), "%Ref. O2 for ot&hers");
        }
    }
    // Apply refuses it with a message and stores nothing.
    dialogs.expectMessage(platform::Answer::Ok, "\"120\" is not a reference oxygen");
    d.cmdApply_Click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(storedOption("refO2forOthers"), "<none>");
    // The untouched CO unit is not stored either: the refusal comes before anything is written, so
    // no part of the options is saved alone.
    EXPECT_EQ(storedOption("UnitCO"), "<none>");
}

TEST_F(UnitsDialog, ChartScaleWaitsForTheRangeEditor)
{
    {
        frmUMSettings d;
        // Without a chart range hook the button has nothing to open and stays disabled.
        EXPECT_FALSE(d.findChild<QPushButton *>("cmdChartScale")->isEnabled());
    }
    bool hiddenMeanwhile = false;
    // The hook runs while the dialog has stepped aside, so visibility is recorded inside it; once
    // it returns the dialog is shown again.
    measuresHooks().chartRange = [&hiddenMeanwhile](QWidget *dialog) {
        hiddenMeanwhile = !dialog->isVisible();
    };
    frmUMSettings d;
    // Needed for the check to mean something: a dialog never shown would count as hidden anyway.
    d.show();
    QPushButton *scale = d.findChild<QPushButton *>("cmdChartScale");
    ASSERT_TRUE(scale->isEnabled());
    scale->click();
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(d.isVisible());
}

} // namespace
