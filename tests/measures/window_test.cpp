#include "core/appstate.h"
#include "core/database.h"
#include "core/language.h"
#include "core/notices.h"
#include "core/settings.h"
#include "evaluation/calculator.h"
#include "evaluation/measurescsv.h"
#include "langman/languagemanager.h"
#include "measures/frmprogress.h"
#include "measures/measureshooks.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"
#include "tests/measures/measures_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/grid_texts.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/numberfield.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

using MeasuresWindow = MeasuresTest;

// The language of the run while a test changes it, and English afterwards.
struct LanguageScope {
    ~LanguageScope()
    {
        gLM->setLanguageIndex(0);
        TranslateAllForms();
    }
};

struct ColumnCase {
    const char *caption;
    bool never; // hidden for good, tagged "NEVER"
    QStringList texts; // the three measures, then the averages row
};

void expectGrid(DataGrid *grid, const std::vector<ColumnCase> &cases)
{
    ASSERT_EQ(grid->columnCount(), int(cases.size()));
    for (int c = 0; c < grid->columnCount(); ++c) {
        const ColumnCase &e = cases.at(c);
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(grid->caption(c), QString::fromUtf8(e.caption));
        EXPECT_EQ(grid->isColumnVisible(c), !e.never);
        EXPECT_EQ(grid->tag(c), e.never ? QStringLiteral("NEVER") : QString());
        EXPECT_EQ(gridTexts(grid, c), e.texts);
    }
}

// Analysis 12 as the measures sheet works it out: CO referred to 0 % O2 at
// 3 % O2 is 150 x 20.95 / 17.95 = 175; CO2 from O2 with 11.7 % at most is
// 11.7 x (20.95 - O2) / 20.95; auxiliary input 1 at 12 mA on 0..100 is 50;
// the CO flow of measure 7 is 0.684 kg/h; measure 9 has no flue gas values.
std::vector<ColumnCase> analysis12()
{
    const QString none = QStringLiteral("No measure");
    return {
        {"N.", false, {"1", "2", "3", ""}},
        {"Meas.", false, {"7", "8", "9", ""}},
        {"Date", false, {fixtureDate(7), fixtureDate(8), fixtureDate(9), ""}},
        {"O2 [%]", false, {"3.00", "4.00", "5.50", ""}},
        {"CO [ppm]", false, {"150", "Overrange", none, ""}},
        {"CO [ppm] REF.", false, {"175", "Overrange", none, ""}},
        {"NO2 [ppm]", true, {"Not installed", "Not installed", "Not installed", ""}},
        {"Tgas [°C]", false, {"180.0", "190.0", none, ""}},
        {"Draugth [hPa]", false, {"0.50", "0.50", none, ""}},
        {"[Aux 1] - CO - ppm", false, {"50", none, none, ""}},
        {"[Aux 2] - Unknown - Unknown", false, {none, none, none, ""}},
        {"CO2 [%]", false, {"10.0", "9.5", "8.6", ""}},
        {"E CO [Kg/h]", false, {"0.6840", "Overrange", "Calc. Error", ""}},
        {"Reserved", true, {none, none, none, ""}},
    };
}

TEST_F(MeasuresWindow, ShowsEveryCellOfTheAnalysisInTheThreeGrids)
{
    frmMeasures &w = open();
    expectGrid(w.measuresGrid(), analysis12());

    // The analysis grids split the analysis row: the checks, the fuel flow
    // and the power below, the other values above.
    EXPECT_EQ(visibleCaptions(w.groupsXGrid()),
              (QStringList{"Value 1", "Leak test 1", "Smoke 1", "Oil traces"}));
    EXPECT_EQ(visibleCaptions(w.groupsItaGrid()),
              (QStringList{"Check 1", "Fuel flow [m^3/h]", "Power [Kw]"}));
    // 12.5 m3/h of natural gas (9.59 kW per m3/h) is 119.875 kW.
    const QStringList row{"12.5", "OK", "3", "No", "Positive", "12.5", "119.875"};
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(gridTexts(w.groupsXGrid(), c), QStringList{row.at(c)}) << c;
    for (int c = 0; c < 7; ++c) {
        const bool checks = c >= 4;
        EXPECT_EQ(w.groupsXGrid()->tag(c), checks ? "NEVER" : "") << c;
        EXPECT_EQ(w.groupsItaGrid()->tag(c), checks ? "" : "NEVER") << c;
    }

    // Values referred to a reference oxygen are written in green.
    DataGrid *g = w.measuresGrid();
    EXPECT_EQ(g->model()->index(0, 5).data(Qt::ForegroundRole).value<QColor>(),
              QColor::fromRgb(0, 255, 0));
    EXPECT_FALSE(g->model()->index(0, 4).data(Qt::ForegroundRole).isValid());

    EXPECT_EQ(w.headerText(), "Client : P1    Boiler ID : B1    Fuel : Fuel 0");
    EXPECT_EQ(w.findChild<QComboBox *>("cbofuels")->currentText(), "Fuel 0");
    EXPECT_TRUE(w.button("MakeAverage")->isEnabled());
    EXPECT_TRUE(w.button("ExportMeasures")->isEnabled());
    EXPECT_EQ(w.measuresRowCount(), 4);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(MeasuresWindow, APaintedAndScrolledGridComputesNothing)
{
    frmMeasures &w = open();
    w.resize(900, 600);
    const quint64 before = CellCalculator::cellsComputed();
    DataGrid *g = w.measuresGrid();
    for (int r = 0; r < g->model()->rowCount(); ++r)
        g->scrollTo(g->model()->index(r, g->model()->columnCount() - 1));
    w.grab();
    EXPECT_EQ(CellCalculator::cellsComputed(), before);
}

TEST_F(MeasuresWindow, AProgressWindowFollowsTheFillAndCloses)
{
    window = std::make_unique<frmMeasures>();
    window->setRowsPerFillStep(1);
    window->show();
    window->resync();
    QList<int> values;
    int maximum = -1;
    QPointer<frmProgress> seen;
    while (window->isFilling()) {
        QApplication::processEvents();
        frmProgress *p = window->progressWindow();
        if (p && p != seen) {
            seen = p;
            maximum = p->bar()->maximum();
            EXPECT_EQ(p->bar()->minimum(), 0);
            // A tool window of the measures window's, never above other
            // programs' windows.
            EXPECT_EQ(p->windowType(), Qt::Tool);
            EXPECT_EQ(p->parentWidget(), window.get());
            EXPECT_FALSE(p->windowFlags() & Qt::WindowStaysOnTopHint);
            QObject::connect(p->bar(), &QProgressBar::valueChanged,
                             [&values](int v) { values << v; });
        }
    }
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(values, (QList<int>{1, 2, 3}));
    EXPECT_EQ(window->progressWindow(), nullptr);
    EXPECT_EQ(gridTexts(window->measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));
}

TEST_F(MeasuresWindow, AnAnalysisWithoutMeasuresShowsNoRowsAndPlainCaptions)
{
    gDB.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\") VALUES (14, 'P1', "
             "'B1')");
    frmMeasures &w = open(14);
    EXPECT_EQ(w.measuresGrid()->model()->rowCount(), 0);
    EXPECT_EQ(w.measuresGrid()->caption(3), "O2");
    EXPECT_FALSE(w.button("MakeAverage")->isEnabled());
    EXPECT_FALSE(w.button("ExportMeasures")->isEnabled());
    // Averaging nothing changes nothing and says nothing.
    w.avgAllMeasures();
    EXPECT_EQ(w.measuresGrid()->model()->rowCount(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(MeasuresWindow, ABoilerWhoseFuelIsGoneOpensWithTheMessage)
{
    gDB.exec("UPDATE tabGenerators SET \"Fuel\" = 5");
    dialogs.expectMessage(platform::Answer::Ok, "Please load fuel from instruments");
    frmMeasures &w = open();
    EXPECT_EQ(w.findChild<QComboBox *>("cbofuels")->currentIndex(), -1);
    // A fuel without a row has no CO2 at most: CO2 from O2 is not made up.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 11),
              (QStringList{"No measure", "No measure", "No measure", ""}));
    EXPECT_EQ(gridTexts(w.measuresGrid(), 4), (QStringList{"150", "Overrange", "No measure", ""}));
    // The user may choose a fuel that is there.
    w.findChild<QComboBox *>("cbofuels")->setCurrentIndex(0);
    waitFilled(w);
    EXPECT_EQ(gridTexts(w.measuresGrid(), 11).first(), "10.0");
}

TEST_F(MeasuresWindow, ABoilerWithoutAnalysesShowsAnEmptyWindowWithoutAMessage)
{
    gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\") "
             "VALUES ('P1', 'B2', 0, 12)");
    frmMeasures &w = open();
    // The selector moves to a boiler that has no analyses: nothing is
    // chosen, and nothing failed.
    open(-1, "P1", "B2");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    for (DataGrid *g : {w.measuresGrid(), w.groupsXGrid(), w.groupsItaGrid()})
        EXPECT_EQ(g->model()->rowCount(), 0);
    EXPECT_EQ(w.measuresGrid()->caption(3), "O2");
    EXPECT_EQ(w.measuresRowCount(), 0);
    for (const char *key : {"Print", "MakeAverage", "ExportMeasures", "ShowGraph"})
        EXPECT_FALSE(w.button(key)->isEnabled()) << key;
    EXPECT_TRUE(w.headerText().contains("Boiler ID : B2")) << w.headerText().toStdString();
    // Back on a boiler with an analysis, it is shown again.
    open(12, "P1", "B1");
    EXPECT_EQ(gridTexts(w.measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));
    EXPECT_TRUE(w.button("MakeAverage")->isEnabled());
}

TEST_F(MeasuresWindow, AnAnalysisWhoseBoilerRowIsGoneSaysSo)
{
    frmMeasures &w = open();
    // A file written by another program, without the boiler the analysis names.
    gDB.exec("PRAGMA foreign_keys = OFF");
    gDB.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\") VALUES (17, 'P1', "
             "'B9')");
    gDB.exec("PRAGMA foreign_keys = ON");
    dialogs.expectMessage(platform::Answer::Ok, "No current record");
    open(17, "P1", "B9");
    EXPECT_EQ(gridTexts(w.measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));
}

TEST_F(MeasuresWindow, UnitChoicesRecomputeEveryGridAndAreStored)
{
    struct Case {
        const char *list;
        int position;
        int column;
        const char *caption;
        const char *first;
        const char *key;
    };
    // CO 150 ppm x 1.25 = 187.5 mg/m3 (no decimals: 188), referred
    // 218.8; 180 °C = 356 °F; 0.5 hPa = 5.1 mmH2O.
    for (const Case &c : std::vector<Case>{
             {"cbomeasunitco", 1, 4, "CO [mg/m3]", "188", "UnitCO"},
             {"cbomeasunitco", 1, 5, "CO [mg/m3] REF.", "219", "UnitCO"},
             {"cbomeasunittemp", 1, 7, "Tgas [°F]", "356.0", "UnitTemp"},
             {"cbomeasunitpress", 2, 8, "Draugth [mmH2O]", "5.1", "UnitPress"}}) {
        SCOPED_TRACE(c.caption);
        platform::settings::remove("Options", c.key);
        frmMeasures &w = open();
        w.findChild<QComboBox *>(c.list)->setCurrentIndex(c.position);
        waitFilled(w);
        EXPECT_EQ(w.measuresGrid()->caption(c.column), QString::fromUtf8(c.caption));
        EXPECT_EQ(gridTexts(w.measuresGrid(), c.column).first(), QString::fromUtf8(c.first));
        EXPECT_EQ(storedOption(c.key), QString::number(c.position));
        // Back to the first unit for the next case.
        w.findChild<QComboBox *>(c.list)->setCurrentIndex(0);
        waitFilled(w);
    }
    // The window stores its seven choices together.
    for (const char *key : {"UnitCO", "UnitOth", "Fuels", "UnitTemp", "UnitPress"})
        EXPECT_EQ(storedOption(key), "0") << key;
    EXPECT_EQ(storedOption("refO2forCO"), "0.0");
    EXPECT_EQ(storedOption("refO2forOthers"), "0.0");
}

TEST_F(MeasuresWindow, AnotherFuelRecomputesWithoutStoringAnything)
{
    frmMeasures &w = open();
    w.findChild<QComboBox *>("cbofuels")->setCurrentIndex(1);
    waitFilled(w);
    // 15.5 x (20.95 - 3) / 20.95 = 13.28.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 11).first(), "13.3");
    EXPECT_EQ(storedOption("Fuels"), "<none>");
    EXPECT_TRUE(w.headerText().endsWith("Fuel : Fuel 1"));
}

TEST_F(MeasuresWindow, EnterInAReferenceFieldRecomputesLeavingItKeepsTheValueInUse)
{
    frmMeasures &w = open();
    auto *field = w.findChild<NumberField *>("TDBNumreferenceo2");
    ASSERT_EQ(field->property("ctlIndex").toInt(), 0);
    field->setText("3.0");
    Q_EMIT field->returnPressed();
    waitFilled(w);
    // Referred to 3 % at 3 % O2, CO stays 150.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 5).first(), "150");
    EXPECT_FLOAT_EQ(gRefO2[0], 3.0f);
    EXPECT_EQ(storedOption("refO2forCO"), "3.0");

    // Typed but not entered: leaving the field shows the value in use again
    // and stores nothing.
    field->setText("15.0");
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &leave);
    EXPECT_FALSE(w.isFilling());
    EXPECT_EQ(field->text(), "3.0");
    EXPECT_EQ(storedOption("refO2forCO"), "3.0");
    EXPECT_FLOAT_EQ(gRefO2[0], 3.0f);
    EXPECT_EQ(gridTexts(w.measuresGrid(), 5).first(), "150");
}

// A fuel table numbered 0, 3, 7: the window opens with the boiler's fuel 7
// in its list, its header and its values, and the list entry of fuel 3 (the
// second one) computes with fuel 3.
TEST_F(MeasuresWindow, TheFuelListNamesFuelsByNumberInATableWithGaps)
{
    gDB.exec("DELETE FROM tabFuels WHERE \"Fuel number\" = 1");
    FuelSpec three = naturalGas();
    three.co2max = 15.5f;
    FuelSpec seven = naturalGas();
    seven.co2max = 20.0f;
    insertRow("tabFuels", fuelRow(3, three));
    insertRow("tabFuels", fuelRow(7, seven));
    gDB.exec("UPDATE tabGenerators SET \"Fuel\" = 7");
    frmMeasures &w = open();
    auto *fuels = w.findChild<QComboBox *>("cbofuels");
    EXPECT_EQ(fuels->currentText(), "Fuel 7");
    EXPECT_TRUE(w.headerText().endsWith("Fuel : Fuel 7")) << w.headerText().toStdString();
    // CO2 from O2 at 3 %: 20 x 17.95 / 20.95 = 17.14.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 11).first(), "17.1");

    fuels->setCurrentIndex(1);
    waitFilled(w);
    // 15.5 x 17.95 / 20.95 = 13.28.
    EXPECT_EQ(fuels->currentText(), "Fuel 3");
    EXPECT_EQ(gridTexts(w.measuresGrid(), 11).first(), "13.3");
    EXPECT_TRUE(w.headerText().endsWith("Fuel : Fuel 3"));
    EXPECT_EQ(w.sheet().units.fuel, 3);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The user's locale while a test runs, and the one before it afterwards.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) : old_(QLocale()), oldSep_(gDecimalSep)
    {
        QLocale::setDefault(locale);
        gDecimalSep = locale.decimalPoint();
    }
    ~LocaleScope()
    {
        QLocale::setDefault(old_);
        gDecimalSep = oldSep_;
    }

private:
    QLocale old_;
    QString oldSep_;
};

// The reference oxygen typed into the field as the user does (the field has
// the focus, Enter applies): read in the user's locale, where a text that
// holds the thousands separator is ambiguous and refused; outside 0 to 20
// refused too. A refused text is said, and the values, the field and the
// store keep the value in use.
TEST_F(MeasuresWindow, AReferenceOxygenIsReadInTheUsersLocaleOrRefused)
{
    struct Case {
        QLocale::Language language;
        const char *typed;
        const char *shown;   // the field afterwards
        const char *referred; // CO referred to it, first measure
        const char *stored;  // "refO2forCO"
    };
    const char *none = "<none>";
    // CO 150 ppm at 3 % O2 referred to r: 150 x (20.95 - r) / 17.95.
    const Case cases[] = {
        {QLocale::English, "3,5", "0.0", "175", none},
        {QLocale::English, "3.5", "3.5", "146", "3.5"},
        {QLocale::English, "1,000", "0.0", "175", none},
        {QLocale::English, "abc", "0.0", "175", none},
        {QLocale::English, "25", "0.0", "175", none},
        {QLocale::English, "-1", "0.0", "175", none},
        {QLocale::Italian, "3,5", "3,5", "146", "3,5"},
        {QLocale::Italian, "3.5", "0,0", "175", none},
        {QLocale::Italian, "1,000", "1,0", "167", "1,0"},
        {QLocale::Italian, "abc", "0,0", "175", none},
        {QLocale::Italian, "25", "0,0", "175", none},
        {QLocale::Italian, "-1", "0,0", "175", none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.language == QLocale::English ? " (en)" : " (it)"));
        LocaleScope locale(QLocale(c.language, c.language == QLocale::English
                                                   ? QLocale::UnitedStates
                                                   : QLocale::Italy));
        platform::settings::remove("Options", "refO2forCO");
        UnitOptions o = CurrentUnitOptions();
        o.refO2[0] = 0.0f;
        SetUnitOptions(o);
        window.reset();
        frmMeasures &w = open();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        NumberField *field = referenceField(w, 0);
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        const bool refused = QString::fromLatin1(c.stored) == none;
        if (refused)
            dialogs.expectMessage(platform::Answer::Ok,
                                  QStringLiteral("\"%1\" is not a reference oxygen").arg(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        waitFilled(w);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(gridTexts(w.measuresGrid(), 5).first(), QString::fromLatin1(c.referred));
        EXPECT_EQ(storedOption("refO2forCO"), QString::fromLatin1(c.stored));
        EXPECT_EQ(w.csvView().refO2[0], refused ? 0.0 : double(w.sheet().units.refO2[0]));
    }
}

TEST_F(MeasuresWindow, TheUnitsDialogsChoiceFillsAgainFromTheAnalysisAsRead)
{
    frmMeasures &w = open();
    // Written after the reload: the window keeps what it read.
    gDB.exec("DELETE FROM tabMeasures");
    UnitOptions o = CurrentUnitOptions();
    o.unitCO = 1;
    notices().optionsChanged.notify(o);
    waitFilled(w);
    EXPECT_EQ(w.findChild<QComboBox *>("cbomeasunitco")->currentIndex(), 1);
    EXPECT_EQ(gridTexts(w.measuresGrid(), 4), (QStringList{"188", "Overrange", "No measure", ""}));
    // The boiler's fuel stays.
    EXPECT_EQ(w.findChild<QComboBox *>("cbofuels")->currentIndex(), 0);
}

TEST_F(MeasuresWindow, WorkAskedForDuringAFillWaitsForIt)
{
    insertRow("tabGroups", groupRow({{"Group ID", 15}}));
    gDB.exec("UPDATE tabMeasures SET \"Group ID\" = 15 WHERE \"param:250\" = 9");

    window = std::make_unique<frmMeasures>();
    frmMeasures &w = *window;
    w.setRowsPerFillStep(1);
    w.show();
    handOver(12);
    w.resync();
    while (!w.progressWindow() || w.progressWindow()->bar()->value() < 1)
        QApplication::processEvents();
    // Neither a reload nor a unit change runs inside the caller.
    const quint64 cells = CellCalculator::cellsComputed();
    handOver(15);
    w.resync();
    w.findChild<QComboBox *>("cbomeasunitco")->setCurrentIndex(1);
    EXPECT_EQ(CellCalculator::cellsComputed(), cells);
    waitFilled(w);
    // The last analysis handed over, in the last unit chosen.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 1), (QStringList{"9", ""}));
    EXPECT_EQ(w.measuresGrid()->caption(4), "CO [mg/m3]");
}

TEST_F(MeasuresWindow, DuringAFillTheWindowShowsTheLastFillWholeAndItsCommandsWait)
{
    gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\") "
             "VALUES ('P1', 'B2', 1, 12)");
    insertRow("tabGroups", groupRow({{"Group ID", 15}, {"Boiler ID", QStringLiteral("B2")}}));
    for (int n : {21, 22})
        insertRow("tabMeasures", measure(n, 6.0, 100.0, 1800, 0.5));
    gDB.exec("UPDATE tabMeasures SET \"Group ID\" = 15 WHERE \"param:250\" > 20");
    QStringList calls;
    MeasuresHooks &hooks = measuresHooks();
    hooks.printMeasures = [&](frmMeasures &) { calls << "print"; };
    hooks.showGraph = [&](frmMeasures &) { calls << "chart"; };
    frmMeasures &w = open();
    const QLabel *header = w.findChild<QLabel *>("lblMeas");
    w.toggleChartMark(4);
    w.setRowsPerFillStep(1);
    const QString before = header->text();
    const QStringList firstTexts = gridTexts(w.measuresGrid(), 11);

    // What the user does while the window fills: another fuel, then another
    // analysis chosen in the selector.
    const std::function<void()> changes[] = {
        [&] { w.findChild<QComboBox *>("cbofuels")->setCurrentIndex(1); },
        [&] {
            handOver(15, "P1", "B2");
            notices().analysisChosen.notify(15);
        },
    };
    // What the window shows: the header, a caption and its values.
    auto onScreen = [&] {
        return QStringList{header->text(), w.measuresGrid()->caption(11)}
               + gridTexts(w.measuresGrid(), 11);
    };
    for (const auto &change : changes) {
        const QString shown = header->text();
        const QStringList last = onScreen();
        QList<QStringList> seen;
        change();
        ASSERT_TRUE(w.isFilling());
        bool seenProgress = false;
        while (w.isFilling()) {
            // The header, the captions and the values change together, and
            // nothing reads them until the fill is over.
            seen << onScreen();
            for (const char *key : {"Print", "ShowGraph", "MakeAverage", "ExportMeasures"})
                EXPECT_FALSE(w.button(key)->isEnabled()) << key;
            for (const char *key : {"PrintMeasures", "PrintSelected"})
                EXPECT_FALSE(w.menuEntry(key)->isEnabled()) << key;
            w.buttonClick("Print");
            w.buttonClick("ShowGraph");
            w.buttonClick("ExportMeasures");
            w.menuClick("AvgAllMeas");
            EXPECT_EQ(gridTexts(w.measuresGrid(), 11).last(), "");
            seenProgress = seenProgress || w.progressWindow();
            QApplication::processEvents();
        }
        EXPECT_TRUE(seenProgress);
        const QStringList next = onScreen();
        EXPECT_NE(next, last);
        for (const QStringList &s : seen)
            EXPECT_TRUE(s == last || s == next) << s.join(" | ").toStdString();
        EXPECT_EQ(seen.first(), last);
        EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
        EXPECT_TRUE(dialogs.fileRequests().isEmpty());
        EXPECT_NE(header->text(), shown);
        EXPECT_TRUE(w.button("Print")->isEnabled());
        EXPECT_TRUE(w.button("ExportMeasures")->isEnabled());
    }
    EXPECT_NE(gridTexts(w.measuresGrid(), 11), firstTexts);
    EXPECT_EQ(header->text(), "Client : P1    Boiler ID : B2    Fuel : Fuel 1");
    EXPECT_EQ(w.headerText(), header->text());
    EXPECT_NE(header->text(), before);
    EXPECT_EQ(gridTexts(w.measuresGrid(), 1), (QStringList{"21", "22", ""}));
    w.buttonClick("Print");
    EXPECT_EQ(calls, QStringList{"print"});
}

TEST_F(MeasuresWindow, ANoticeReloadsTheWindowOnlyWhileItIsShown)
{
    gDB.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\") VALUES (16, 'P1', "
             "'B1')");
    frmMeasures &w = open();
    w.hide();
    handOver(16);
    notices().analysisChosen.notify(16);
    EXPECT_FALSE(w.isFilling());
    w.show();
    notices().analysisChosen.notify(16);
    waitFilled(w);
    EXPECT_EQ(w.measuresGrid()->model()->rowCount(), 0);
    handOver(12);
    notices().analysesChanged.notify();
    waitFilled(w);
    EXPECT_EQ(w.measuresGrid()->model()->rowCount(), 4);
}

TEST_F(MeasuresWindow, TheViewFlagsShowAndHideTheAnalysisGrids)
{
    frmMeasures &w = open();
    for (quint8 shown : {0, 1}) {
        gGroupsXShowed = shown;
        gGroupsItaShowed = quint8(1 - shown);
        notices().viewFlagChanged.notify(ViewFlag::GroupsX);
        notices().viewFlagChanged.notify(ViewFlag::GroupsIta);
        EXPECT_EQ(w.groupsXGrid()->isVisible(), shown == 1);
        EXPECT_EQ(w.groupsItaGrid()->isVisible(), shown == 0);
    }
}

TEST_F(MeasuresWindow, TheWindowKeepsItsSmallestSize)
{
    frmMeasures &w = open();
    w.resize(300, 200);
    EXPECT_EQ(w.width(), 10665 / 15);
    EXPECT_EQ(w.height(), 7095 / 15);
}

// At the window's smallest size, in every language, every toolbar button
// is on the toolbar itself (none only in its overflow menu).
TEST_F(MeasuresWindow, AtItsSmallestSizeEveryToolbarButtonIsShownInEveryLanguage)
{
    LanguageScope language;
    frmMeasures &w = open();
    auto *toolbar = w.findChild<QToolBar *>("Toolbar");
    ASSERT_NE(toolbar, nullptr);
    for (int l : {0, 1, 2}) {
        SCOPED_TRACE(l);
        gLM->setLanguageIndex(l);
        TranslateAllForms();
        waitFilled(w);
        w.resize(w.minimumSize());
        QApplication::processEvents();
        for (QAction *a : toolbar->actions()) {
            if (a->isSeparator())
                continue;
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(a));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible() && toolbar->rect().contains(button->geometry()))
                << a->text().toStdString();
            // A button without its caption is named by its tool tip.
            if (button->toolButtonStyle() == Qt::ToolButtonIconOnly) {
                EXPECT_FALSE(a->toolTip().isEmpty()) << a->text().toStdString();
            }
        }
        // Where there is room, every caption is back.
        w.resize(2000, w.height());
        QApplication::processEvents();
        for (QAction *a : toolbar->actions())
            if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(a))) {
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon)
                    << a->text().toStdString();
            }
    }
}

// The texts the calculator gives instead of a value are in the user's
// language, in the grids as in the export; the analyser's marker of a value
// it did not measure is never shown as a number.
TEST_F(MeasuresWindow, ValuesWithoutAMeasureSpeakTheUsersLanguage)
{
    gDB.exec("UPDATE tabGroups SET \"param:200\" = -28914");
    gDB.exec("UPDATE tabMeasures SET \"Gas 2\" = ? WHERE \"param:250\" = 8",
             {codedFloat(2)});
    frmMeasures &w = open();
    EXPECT_EQ(gridTexts(w.groupsXGrid(), 0), QStringList{"No measure"});
    struct Case {
        int language;
        const char *noMeasure, *calcError, *cellError;
    };
    for (const Case &c : {Case{1, "Nessuna misura", "Errore calc.", "Errore cella"},
                          Case{2, "Pas de mesure", "Erreur calc.", "Erreur cellule"},
                          Case{0, "No measure", "Calc. Error", "Cell Error"}}) {
        SCOPED_TRACE(c.language);
        gLM->setLanguageIndex(c.language);
        TranslateAllForms();
        waitFilled(w);
        EXPECT_EQ(gridTexts(w.measuresGrid(), 4), (QStringList{"150", c.cellError, c.noMeasure, ""}));
        EXPECT_EQ(gridTexts(w.measuresGrid(), 12).at(2), c.calcError);
        EXPECT_EQ(gridTexts(w.groupsXGrid(), 0), QStringList{c.noMeasure});
        const QString csv = MeasuresCsvText(w.sheet(), w.csvView());
        EXPECT_TRUE(csv.contains(QStringLiteral("%1;").arg(c.noMeasure)));
        EXPECT_FALSE(csv.contains(QStringLiteral("-28914")));
    }
}

// At its smallest size, in English, Italian and French, every label of the
// window shows its whole text.
TEST_F(MeasuresWindow, EveryLabelIsWholeAtTheSmallestSizeInEveryLanguage)
{
    frmMeasures &w = open();
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        gLM->setLanguageIndex(language);
        TranslateAllForms();
        waitFilled(w);
        w.resize(w.minimumSize());
        QApplication::processEvents();
        EXPECT_EQ(w.size(), w.minimumSize());
        int shown = 0;
        for (QLabel *label : w.findChildren<QLabel *>()) {
            if (!label->isVisible())
                continue;
            ++shown;
            QString why;
            EXPECT_TRUE(ShowsWholeText(*label, why))
                << label->objectName().toStdString() << " \"" << label->text().toStdString()
                << "\": " << why.toStdString();
        }
        EXPECT_EQ(shown, 8) << "the header, five list captions and two field captions";
    }
    gLM->setLanguageIndex(0);
    TranslateAllForms();
    waitFilled(w);
}

// At the default widths no heading and no value of the three grids is cut,
// in English, Italian and French, with the shipped parameter files (every
// caption the user can meet, units and "REF." included) and a regional
// format that writes the month's name, which is the user's language's; the
// window opened again in another language fits that language, not the
// widths the last one needed. A width the user gives a column is kept.
TEST_F(MeasuresWindow, NoHeadingValueOrDateIsCutInAnyLanguage)
{
    for (const char *file : {"MeasHollin.ini", "GroupHollin.ini"})
        folder.copyFromApp(QString::fromLatin1(file));
    gDB.exec("UPDATE tabMeasures SET \"param:254\" = '2024-12-07T09:15:00'");
    LocaleScope regional(QLocale::c()); // dates as "7 Dec 2024"
    LanguageScope language;
    const struct {
        int language;
        const char *december;
    } cases[] = {{0, "Dec"}, {1, "dic"}, {2, "déc"}};
    for (bool reopened : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "language " << c.language << (reopened ? ", reopened" : ""));
            gLM->setLanguageIndex(c.language);
            TranslateAllForms();
            if (reopened) {
                window->close();
                window.reset();
            }
            frmMeasures &w = open();
            const int date = w.measuresGrid()->columnOfField("param:254");
            ASSERT_GE(date, 0);
            EXPECT_TRUE(
                gridTexts(w.measuresGrid(), date).first().contains(QString::fromUtf8(c.december)))
                << gridTexts(w.measuresGrid(), date).first().toStdString();
            for (DataGrid *grid : {w.measuresGrid(), w.groupsXGrid(), w.groupsItaGrid()}) {
                const QStringList cut = CutGridTexts(*grid, grid->model()->rowCount());
                EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            }
        }
    }

    // The user narrows the date column: the window keeps it so, cut or not.
    DataGrid *grid = window->measuresGrid();
    const int date = grid->columnOfField("param:254");
    grid->horizontalHeader()->resizeSection(date, 30);
    const QString key = QStringLiteral("frmMeasures!GrdMeasures#%1WDT").arg(date);
    EXPECT_TRUE(runEventsUntil(
        [&] { return platform::readIniString(settingsIniPath(), "Settings", key, "") == "30"; },
        5000));
    window->close();
    window.reset();
    EXPECT_EQ(open().measuresGrid()->columnWidth(date), 30);
}

TEST_F(MeasuresWindow, SpeaksItalianAfterALanguageChange)
{
    frmMeasures &w = open();
    gLM->setLanguageIndex(1);
    TranslateAllForms();
    waitFilled(w);
    EXPECT_EQ(w.windowTitle(), "Misure");
    EXPECT_EQ(w.button("Print")->text(), "Stampa...");
    EXPECT_EQ(w.button("Back")->toolTip(), "Torna alle analisi");
    EXPECT_EQ(w.menuEntry("AvgAllMeas")->text(), "Media di tutte le misure");
    EXPECT_EQ(w.findChild<QLabel *>("lblmeasunitco")->text(), "Unità di misura per CO");
    EXPECT_TRUE(w.headerText().startsWith("Cliente : P1")) << w.headerText().toStdString();
    // The computed values keep their texts; the captions follow the tables.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 4).first(), "150");
    gLM->setLanguageIndex(0);
    TranslateAllForms();
    waitFilled(w);
    EXPECT_EQ(w.button("Print")->text(), "Print...");
}

} // namespace
