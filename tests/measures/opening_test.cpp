#include "analyser/imagebuilder.h"
#include "analyser/models.h"
#include "browser/frmanalysissel.h"
#include "browser/selectorlinks.h"
#include "core/database.h"
#include "core/handover.h"
#include "core/language.h"
#include "core/settings.h"
#include "program/registerwindows.h"
#include "reports/chartbuilder.h"
#include "reports/frmgraphioc.h"
#include "reports/frmprintpreview.h"
#include "reports/gridprint.h"
#include "reports/measurescommands.h"
#include "tests/measures/measures_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"
#include "tests/support/grid_texts.h"
#include "transfer/download.h"
#include "transfer/lastcsv.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/framecommands.h"
#include "ui/frmMDI.h"
#include "ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>

#include <cmath>
#include <limits>

namespace {

using OpeningAnalyses = MeasuresTest;

// Stores the analyses of an analyser's memory images in Gas.mdb as a
// download does; O2 in cell 1, CO in cell 2, no other cell.
void download(const AnalyserImageBuilder &images)
{
    AnalyserMemory memory;
    memory.tagImage = images.tagImage();
    memory.measureImage = images.measuresAsRead();
    memory.measureBytesRead = memory.measureImage.size();
    memory.settings.cellCodes.fill(255);
    memory.settings.cellCodes[0] = 1;
    memory.settings.cellCodes[1] = 2;
    StoreDownload(decodeDownload(*findKelvraModel(images.typeCode()), memory), gDB,
                  LastCsvFile::defaultPath());
}

// A first-family analyser (type 10): one boiler with three measures a
// minute apart, O2 4.1 %, 4.2 %, 4.3 %, CO 35, 36, 37 ppm, flue gas 165.0,
// 166.0, 167.0 °C, ambient 21.5 °C; the analysis with value 12.5, leak
// test 1 passed, smoke 4, check 1 positive and 2 m3/h of fuel 0.
AnalyserImageBuilder firstFamilyAnalyser()
{
    AnalyserImageBuilder b(10);
    TagSpec tag;
    tag.plant = QStringLiteral("PLANT-A");
    tag.boiler = QStringLiteral("CT-1");
    tag.param200 = 12.5f;
    tag.param203 = 1;
    tag.param213 = 4;
    tag.param218 = 1;
    tag.param221 = 2.0f;
    QList<MeasureSpec> measures;
    for (int m = 0; m < 3; ++m) {
        MeasureSpec one;
        one.when = QDateTime(QDate(2024, 11, 12), QTime(9, 30 + m));
        one.gas = {4.1f + 0.1f * m, 35.0f + m, 0, 0, 0, 0, 0, 0, 0};
        one.param60 = qint16(1650 + 10 * m);
        one.param61 = 215;
        measures << one;
    }
    b.addTag(tag, measures);
    return b;
}

struct ColumnCase {
    const char *caption;
    QStringList texts; // the measures, then the averages row
};

TEST_F(OpeningAnalyses, ADownloadedFirstFamilyAnalysisShowsTheValuesWorkedOutFromItsMeasures)
{
    writeParams("Meas.ini", {"N.=249,C,-,1,0", "Meas.=250,R,-,1,0", "Date=254,R,-,1,0",
                             "O2=1,G,%,1.43,0", "CO=2,G,G,1.25,0", "CO=2,G,G,1.25,1",
                             "NO=5,G,G,1.34,0", "Tgas=60,D,T,1,0", "Tamb=61,D,T,1,0",
                             "Tdiff=135,C,T,1,0", "CO2=128,C,%,1,0"});
    writeParams("Group.ini", {"Value 1=200,R,-,1,0", "Leak test 1=203,C,-,1,0",
                              "Smoke 1=213,C,-,1,0", "Check 1=218,I,-,1,0",
                              "Fuel flow=221,I,-,1,0", "Power=151,I,Kw,1,0"});
    download(firstFamilyAnalyser());
    const QVariantMap group
        = dbRow("SELECT \"Group ID\" FROM tabGroups WHERE \"Plant ID\" = 'PLANT-A'");
    ASSERT_FALSE(group.isEmpty());
    QStringList numbers;
    for (const QVariantMap &m :
         dbRows("SELECT \"param:250\" FROM tabMeasures WHERE \"Group ID\" = ? "
                "ORDER BY \"param:250\"",
                {group.value("Group ID")}))
        numbers << m.value("param:250").toString();
    ASSERT_EQ(numbers.size(), 3);
    frmMeasures &w = open(group.value("Group ID").toLongLong(), "PLANT-A", "CT-1");
    EXPECT_EQ(w.sheet().analyserType, 10);

    // CO referred to 0 % O2: CO x 20.95 / (20.95 - O2) = 43.5, 45.0, 46.6;
    // the temperature difference 165.0 - 21.5 = 143.5 ...; CO2 from O2 with
    // natural gas's 11.7 % at most: 11.7 x (20.95 - O2) / 20.95 = 9.41,
    // 9.35, 9.30. NO has no cell: never shown.
    const std::vector<ColumnCase> shown{
        {"N.", {"1", "2", "3", ""}},
        {"Meas.", numbers + QStringList{""}},
        {"Date",
         {dateText(QDate(2024, 11, 12), "09:30:00"), dateText(QDate(2024, 11, 12), "09:31:00"),
          dateText(QDate(2024, 11, 12), "09:32:00"), ""}},
        {"O2 [%]", {"4.10", "4.20", "4.30", ""}},
        {"CO [ppm]", {"35", "36", "37", ""}},
        {"CO [ppm] REF.", {"44", "45", "47", ""}},
        {"Tgas [°C]", {"165.0", "166.0", "167.0", ""}},
        {"Tamb [°C]", {"21.5", "21.5", "21.5", ""}},
        {"Tdiff [°C]", {"143.5", "144.5", "145.5", ""}},
        {"CO2 [%]", {"9.4", "9.4", "9.3", ""}},
    };
    DataGrid *g = w.measuresGrid();
    EXPECT_EQ(visibleCaptions(g).size(), qsizetype(shown.size()));
    for (const ColumnCase &c : shown) {
        SCOPED_TRACE(c.caption);
        int column = -1;
        for (int i = 0; i < g->columnCount(); ++i)
            if (g->isColumnVisible(i) && g->caption(i) == QString::fromUtf8(c.caption))
                column = i;
        ASSERT_GE(column, 0);
        EXPECT_EQ(gridTexts(g, column), c.texts);
    }
    EXPECT_EQ(g->tag(6), "NEVER");
    EXPECT_FALSE(g->isColumnVisible(6));

    // 2 m3/h of natural gas (9.59 kW per m3/h): 19.18 kW.
    EXPECT_EQ(visibleCaptions(w.groupsXGrid()), (QStringList{"Value 1", "Leak test 1", "Smoke 1"}));
    EXPECT_EQ(visibleCaptions(w.groupsItaGrid()),
              (QStringList{"Check 1", "Fuel flow [m^3/h]", "Power [Kw]"}));
    const QStringList analysis{"12.5", "OK", "3", "Positive", "2", "19.18"};
    for (int c = 0; c < analysis.size(); ++c)
        EXPECT_EQ(gridTexts(w.groupsXGrid(), c), QStringList{analysis.at(c)}) << c;
    EXPECT_EQ(w.headerText(), "Client : PLANT-A    Boiler ID : CT-1    Fuel : Fuel 0");
}

// The program's windows, registered as the program registers them, in the
// main frame.
class InTheFrame : public MeasuresTest {
protected:
    void SetUp() override
    {
        MeasuresTest::SetUp();
        links_ = selectorLinks();
        commands_ = frameCommands();
        RegisterProgramWindows();
    }
    void TearDown() override
    {
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        selectorLinks() = links_;
        frameCommands() = commands_;
        MeasuresTest::TearDown();
    }
    frmAnalysisSel *selector() const
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded("frmAnalysisSel"));
    }
    // The program's frame shown, and the measures window opened from its
    // selector and filled; null (and a failure) when one of them is missing.
    frmMeasures *openFromTheSelector()
    {
        auto *frame = new frmMDI;
        frame->show();
        if (!selector()) {
            ADD_FAILURE() << "no selector in the frame";
            return nullptr;
        }
        selector()->button("btViewMeasures")->trigger();
        auto *w = qobject_cast<frmMeasures *>(Windows::loaded("frmMeasures"));
        if (!w) {
            ADD_FAILURE() << "no measures window";
            return nullptr;
        }
        waitFilled(*w);
        return w;
    }

private:
    SelectorLinks links_;
    FrameCommands commands_;
};

TEST_F(InTheFrame, TheSelectorOpensTheMeasuresWindowOnItsAnalysis)
{
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    QAction *view = selector()->button("btViewMeasures");
    ASSERT_TRUE(view->isEnabled());
    view->trigger();
    auto *w = qobject_cast<frmMeasures *>(Windows::loaded("frmMeasures"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(w->parentWidget()), nullptr) << "a child of the frame";
    waitFilled(*w);
    EXPECT_EQ(gridTexts(w->measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));
    EXPECT_EQ(frame->menuItem("SetUMs")->isEnabled(), true);

    // The selector's Settings button and the frame's menu show the one
    // units dialog, the frame's dialog (never above other programs).
    QAction *settings = selector()->button("btSettings");
    ASSERT_TRUE(settings->isEnabled());
    settings->trigger();
    QWidget *units = Windows::loaded("frmUMSettings");
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->isVisible());
    EXPECT_FALSE(units->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(units->windowHandle(), nullptr);
    EXPECT_EQ(units->windowHandle()->transientParent(), frame->windowHandle());
    frame->menuItem("SetUMs")->trigger();
    EXPECT_EQ(Windows::loaded("frmUMSettings"), units);
}

TEST_F(InTheFrame, ABoilerWithoutAnalysesClickedInTheSelectorEmptiesTheMeasuresWindow)
{
    gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\") "
             "VALUES ('P1', 'B2', 0, 12)");
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(gridTexts(w->measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));

    // The user clicks the boiler that has no analyses, then the one that has.
    auto *boilers = selector()->findChild<DataGrid *>("GrdGenerators");
    ASSERT_NE(boilers, nullptr);
    int column = 0;
    while (!boilers->isColumnVisible(column))
        ++column;
    auto rowOf = [&](const char *boiler) {
        for (int r = 0; r < boilers->model()->rowCount(); ++r)
            for (int c = 0; c < boilers->model()->columnCount(); ++c)
                if (boilers->model()->index(r, c).data().toString() == QLatin1String(boiler))
                    return r;
        return -1;
    };
    ASSERT_GE(rowOf("B2"), 0);
    boilers->setCurrentIndex(boilers->model()->index(rowOf("B2"), column));
    ASSERT_EQ(gBoilerID, "B2");
    waitFilled(*w);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    for (DataGrid *g : {w->measuresGrid(), w->groupsXGrid(), w->groupsItaGrid()})
        EXPECT_EQ(g->model()->rowCount(), 0);
    for (const char *key : {"MakeAverage", "ExportMeasures", "ShowGraph"})
        EXPECT_FALSE(w->button(key)->isEnabled()) << key;
    EXPECT_TRUE(w->headerText().contains("Boiler ID : B2")) << w->headerText().toStdString();

    boilers->setCurrentIndex(boilers->model()->index(rowOf("B1"), column));
    waitFilled(*w);
    EXPECT_EQ(gridTexts(w->measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));
    EXPECT_TRUE(w->button("MakeAverage")->isEnabled());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The chart of the measures window in the program: a mark stored for a
// column that the analysis never shows is not charted (the stored mark
// stays for the analyses that have the value), and the X-scale choice of
// the units dialog, taken at once without Apply, reaches the chart.
TEST_F(InTheFrame, TheChartDrawsTheShownMarksOnTheChosenAxis)
{
    // O2 (column 3) and NO2 (column 6: analysis 12 has no NO2 cell).
    for (const char *key : {"frmMeasures!GrdMeasures#3ITA", "frmMeasures!GrdMeasures#6ITA"})
        WriteIniString(settingsIniPath(), "States", key, "True");
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->measuresGrid()->headingItalic(3));
    EXPECT_FALSE(w->measuresGrid()->headingItalic(6));

    w->buttonClick("ShowGraph");
    auto *chart = qobject_cast<frmGraphIoC *>(Windows::loaded("frmGraphIoC"));
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->feed().failed());
    ASSERT_EQ(chart->feed().series.size(), 1);
    EXPECT_EQ(chart->feed().series.first().column, 3);
    EXPECT_TRUE(chart->feed().timeScale);
    w->toggleChartMark(4);
    EXPECT_EQ(ReadIniString(settingsIniPath(), "States", "frmMeasures!GrdMeasures#6ITA", ""),
              "True");

    frmMDI::instance()->menuItem("SetUMs")->trigger();
    QWidget *units = Windows::loaded("frmUMSettings");
    ASSERT_NE(units, nullptr);
    for (QRadioButton *o : units->findChildren<QRadioButton *>("optXScale"))
        if (o->property("ctlIndex").toInt() == 1)
            o->click();
    w->buttonClick("ShowGraph");
    EXPECT_FALSE(chart->feed().timeScale);
    EXPECT_NE(qobject_cast<QValueAxis *>(ChartXAxis(*chart->chart())), nullptr);
    ASSERT_EQ(chart->feed().series.size(), 2);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Values that no field of the analyser can carry (a hand-edited or foreign
// Gas.mdb: 1e30, an infinity) are no measure wherever the analysis is
// shown: in the grids, the export, the print-out and the chart, which
// draws a gap there and keeps its axis on the values it has.
TEST_F(InTheFrame, ValuesNoFieldCanCarryAreNoMeasureInGridExportPrintAndChart)
{
    const double inf = std::numeric_limits<double>::infinity();
    gDB.exec("UPDATE tabMeasures SET \"Gas 2\" = 1e30, \"param:253\" = 1e30 "
             "WHERE \"param:250\" = 7");
    gDB.exec("UPDATE tabMeasures SET \"param:80\" = ? WHERE \"param:250\" = 8", {inf});
    gDB.exec("UPDATE tabMeasures SET \"Gas 2\" = 160 WHERE \"param:250\" = 9");
    gDB.exec("UPDATE tabGroups SET \"param:200\" = 1e30, \"param:221\" = ?", {-inf});
    for (const char *key : {"frmMeasures!GrdMeasures#4ITA", "frmMeasures!GrdMeasures#8ITA"})
        WriteIniString(settingsIniPath(), "States", key, "True");
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);

    // The grids: CO and its referred value, the auxiliary input, the
    // draught, and the analysis's value and fuel flow.
    EXPECT_EQ(gridTexts(w->measuresGrid(), 4).first(), "No measure");
    EXPECT_EQ(gridTexts(w->measuresGrid(), 5).first(), "No measure");
    EXPECT_EQ(gridTexts(w->measuresGrid(), 9).first(), "No measure");
    EXPECT_EQ(gridTexts(w->measuresGrid(), 8).at(1), "No measure");
    EXPECT_EQ(gridTexts(w->groupsXGrid(), 0), QStringList{"No measure"});
    const int fuelFlow = w->groupsItaGrid()->columnOfField("param:221");
    EXPECT_EQ(gridTexts(w->groupsItaGrid(), fuelFlow), QStringList{"No measure"});

    // No number of twenty digits, nor a text of infinity, anywhere.
    const QRegularExpression noValue(QStringLiteral("\\d{20}|inf"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QString csv = exportedCsv(*w);
    EXPECT_FALSE(csv.contains(noValue)) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral(";No measure;No measure;"))) << csv.toStdString();
    const GridPrintContent printed = MeasuresGridContent(
        w->sheet(), ShownGridColumns(*w->measuresGrid(), true), w->headerText());
    ASSERT_FALSE(printed.rows.isEmpty());
    EXPECT_FALSE(printed.rows.at(0).join(QLatin1Char(';')).contains(noValue));
    EXPECT_TRUE(printed.rows.at(0).contains(QStringLiteral("No measure")));

    w->buttonClick("ShowGraph");
    auto *chart = qobject_cast<frmGraphIoC *>(Windows::loaded("frmGraphIoC"));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->feed().series.size(), 2);
    for (const ChartSeries &series : chart->feed().series) {
        SCOPED_TRACE(series.title.toStdString());
        for (const std::optional<double> &v : series.values) {
            if (v) {
                EXPECT_LT(std::fabs(*v), 1e6);
            }
        }
        EXPECT_LT(series.axis.max, 1e6);
        EXPECT_GT(series.axis.min, -1e6);
    }
    EXPECT_FALSE(chart->feed().series.at(0).values.at(0).has_value()); // CO of measure 7
    EXPECT_FALSE(chart->feed().series.at(1).values.at(1).has_value()); // draught of measure 8
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The chart window closes as every child window of the frame does: by its
// Close button...
TEST_F(InTheFrame, TheChartWindowClosesByItsButton)
{
    WriteIniString(settingsIniPath(), "States", "frmMeasures!GrdMeasures#3ITA", "True");
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    w->buttonClick("ShowGraph");
    QPointer<QWidget> chart = Windows::loaded("frmGraphIoC");
    ASSERT_NE(chart, nullptr);
    auto *close = chart->findChild<QPushButton *>("cmdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    close->click();
    EXPECT_TRUE(runEventsUntil([&] { return !chart; }, 5000));
    EXPECT_NE(Windows::loaded("frmMeasures"), nullptr) << "the measures window stays";
}

// The keys that close the window in front inside the frame, on Windows
// desktops Ctrl+F4, on Linux desktops Ctrl+W: both close it, whichever
// desktop the program runs on, typed as a keyboard types them; the others
// stay.
class DocumentWindows : public InTheFrame {
protected:
    // The frame shown with the measures window opened from its selector and
    // the chart drawn from it; the frame is the window the user works in.
    frmMeasures *openWithChart()
    {
        WriteIniString(settingsIniPath(), "States", "frmMeasures!GrdMeasures#3ITA", "True");
        frmMeasures *w = openFromTheSelector();
        if (!w)
            return nullptr;
        w->buttonClick("ShowGraph");
        if (!Windows::loaded("frmGraphIoC")) {
            ADD_FAILURE() << "no chart window";
            return nullptr;
        }
        if (!desktop::makeActive(frmMDI::instance())) {
            ADD_FAILURE() << "the frame did not become the active window";
            return nullptr;
        }
        return w;
    }
    static QMdiSubWindow *frameOf(const char *window)
    {
        QWidget *w = Windows::loaded(QString::fromLatin1(window));
        return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    }
    static QMdiArea *area() { return frmMDI::instance()->mdiArea(); }
    // The frame's print preview of the measures window, made the active
    // window; null, and a failure, when none opens.
    static QWidget *openPrintPreview(frmMeasures &w)
    {
        w.buttonClick("Print");
        QWidget *preview = w.findChild<frmPrintPreview *>();
        if (!preview || !desktop::makeActive(preview)) {
            ADD_FAILURE() << "no print preview in front";
            return nullptr;
        }
        return preview;
    }
};

struct CloseKeyCase {
    const char *name;
    const char *window; // the window made the active child of the frame
    QKeyCombination key;
};

class CloseKeys : public DocumentWindows, public ::testing::WithParamInterface<CloseKeyCase> {};

TEST_P(CloseKeys, CloseTheActiveChildWindowOfTheFrame)
{
    const CloseKeyCase c = GetParam();
    ASSERT_NE(openWithChart(), nullptr);
    frmMDI::instance()->menuItem("mnuGetFuel")->trigger();
    const char *const windows[] = {"frmAnalysisSel", "frmMeasures", "frmGraphIoC", "frmfuels"};
    QList<QPointer<QWidget>> open;
    for (const char *name : windows) {
        open << Windows::loaded(QString::fromLatin1(name));
        ASSERT_NE(open.last(), nullptr) << name;
    }
    QPointer<QMdiSubWindow> target = frameOf(c.window);
    ASSERT_NE(target, nullptr);
    area()->setActiveSubWindow(target);
    ASSERT_TRUE(desktop::makeActive(frmMDI::instance()));

    desktop::typeKeys(QKeySequence(c.key));
    EXPECT_TRUE(runEventsUntil([&] { return !target; }, 5000))
        << c.window << " stays open after " << QKeySequence(c.key).toString().toStdString();
    for (int i = 0; i < open.size(); ++i) {
        if (QLatin1String(windows[i]) != QLatin1String(c.window)) {
            EXPECT_TRUE(open.at(i)) << windows[i] << " closed with " << c.window;
        }
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    DocumentWindows, CloseKeys,
    ::testing::Values(CloseKeyCase{"SelectorByCtrlF4", "frmAnalysisSel", Qt::CTRL | Qt::Key_F4},
                      CloseKeyCase{"SelectorByCtrlW", "frmAnalysisSel", Qt::CTRL | Qt::Key_W},
                      CloseKeyCase{"MeasuresByCtrlF4", "frmMeasures", Qt::CTRL | Qt::Key_F4},
                      CloseKeyCase{"MeasuresByCtrlW", "frmMeasures", Qt::CTRL | Qt::Key_W},
                      CloseKeyCase{"ChartByCtrlF4", "frmGraphIoC", Qt::CTRL | Qt::Key_F4},
                      CloseKeyCase{"ChartByCtrlW", "frmGraphIoC", Qt::CTRL | Qt::Key_W},
                      CloseKeyCase{"FuelsByCtrlF4", "frmfuels", Qt::CTRL | Qt::Key_F4},
                      CloseKeyCase{"FuelsByCtrlW", "frmfuels", Qt::CTRL | Qt::Key_W}),
    [](const auto &info) { return std::string(info.param.name); });

// Also when a second "Show graph" brings the chart back in front of the
// measures window: the keys go to the window shown, never to the one behind
// it.
TEST_F(DocumentWindows, CtrlF4ClosesTheChartWindowShownAgain)
{
    frmMeasures *w = openWithChart();
    ASSERT_NE(w, nullptr);
    QPointer<QWidget> chart = Windows::loaded("frmGraphIoC");
    area()->setActiveSubWindow(frameOf("frmMeasures"));
    w->measuresGrid()->setFocus();
    w->buttonClick("ShowGraph"); // the chart comes back in front
    EXPECT_EQ(area()->activeSubWindow(), chart->parentWidget());
    QPointer<QWidget> measures = w;
    desktop::typeKeys(QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_TRUE(runEventsUntil([&] { return !chart; }, 5000));
    EXPECT_TRUE(measures) << "the measures window stays";
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// However the chart window is closed, the measures window that opened it
// comes back to the front, with the keys, not the selector opened first.
struct ChartClosing {
    const char *name;
    std::function<void(QWidget *chart)> close;
};

class ClosingTheChart : public DocumentWindows,
                        public ::testing::WithParamInterface<ChartClosing> {};

TEST_P(ClosingTheChart, BringsBackTheMeasuresWindowThatOpenedIt)
{
    ASSERT_NE(openWithChart(), nullptr);
    QPointer<QWidget> chart = Windows::loaded("frmGraphIoC");
    ASSERT_EQ(area()->activeSubWindow(), chart->parentWidget());
    GetParam().close(chart);
    ASSERT_TRUE(runEventsUntil([&] { return !chart; }, 5000));
    EXPECT_EQ(area()->activeSubWindow(), frameOf("frmMeasures"));
    const QList<QMdiSubWindow *> stack = area()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(stack.isEmpty());
    EXPECT_EQ(stack.last(), frameOf("frmMeasures")) << "the measures window is on top";
}

INSTANTIATE_TEST_SUITE_P(
    DocumentWindows, ClosingTheChart,
    ::testing::Values(
        ChartClosing{"ByItsCloseButton",
                     [](QWidget *chart) { chart->findChild<QPushButton *>("cmdClose")->click(); }},
        ChartClosing{"ByItsFramesCloseBox", [](QWidget *chart) { chart->parentWidget()->close(); }},
        ChartClosing{"ByCtrlF4",
                     [](QWidget *) { desktop::typeKeys(QKeySequence(Qt::CTRL | Qt::Key_F4)); }},
        ChartClosing{"ByCtrlW",
                     [](QWidget *) { desktop::typeKeys(QKeySequence(Qt::CTRL | Qt::Key_W)); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The print preview closes by Escape and by Ctrl+W, as a window of its own
// does; the measures window stays.
class PreviewKeys : public DocumentWindows,
                    public ::testing::WithParamInterface<QKeyCombination> {};

TEST_P(PreviewKeys, CloseThePrintPreview)
{
    frmMeasures *w = openWithChart();
    ASSERT_NE(w, nullptr);
    QPointer<QWidget> preview = openPrintPreview(*w);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(runEventsUntil(
        [&] { return static_cast<frmPrintPreview *>(preview.data())->isReady(); }, 10000));
    QPointer<QWidget> measures = w;
    desktop::typeKeys(QKeySequence(GetParam()));
    EXPECT_TRUE(runEventsUntil([&] { return !preview; }, 5000));
    EXPECT_TRUE(measures);
}

INSTANTIATE_TEST_SUITE_P(DocumentWindows, PreviewKeys,
                         ::testing::Values(QKeyCombination(Qt::Key_Escape),
                                           QKeyCombination(Qt::CTRL | Qt::Key_W)),
                         [](const auto &info) {
                             return info.param.key() == Qt::Key_Escape ? std::string("Escape")
                                                                       : std::string("CtrlW");
                         });

// On a desktop with a window manager: the print preview opens centred over
// the frame and stays in front of it when the user clicks the frame.
class DocumentWindowsOnX11 : public DocumentWindows {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        DocumentWindows::SetUp();
    }
};

TEST_F(DocumentWindowsOnX11, ThePrintPreviewStaysInFrontOfTheFrame)
{
    frmMeasures *w = openWithChart();
    ASSERT_NE(w, nullptr);
    QWidget *preview = openPrintPreview(*w);
    ASSERT_NE(preview, nullptr);
    frmMDI *frame = frmMDI::instance();
    EXPECT_EQ(desktop::transientFor(preview), desktop::windowOf(frame));
    const QPoint offCentre =
        desktop::screenGeometry(preview).center() - desktop::screenGeometry(frame).center();
    EXPECT_LE(offCentre.manhattanLength(), 60) << "centred over the frame";
    ASSERT_TRUE(desktop::makeActive(frame));
    EXPECT_TRUE(runEventsUntil([&] { return desktop::isAbove(preview, frame); }, 5000));
}

// A frame as small as on a netbook's screen (1024 by 480 once the desktop's
// panels have their room): the measures window and its chart window keep
// within the frame's inner area, and the chart's Close button is on view.
TEST_F(DocumentWindowsOnX11, TheChartWindowKeepsItsCloseButtonInASmallFrame)
{
    WriteIniString(settingsIniPath(), "States", "frmMeasures!GrdMeasures#3ITA", "True");
    auto *frame = new frmMDI;
    frame->show();
    frame->resize(1024, 480);
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return desktop::isShownOnScreen(frame)
                   && desktop::screenGeometry(frame).size() == QSize(1024, 480);
        },
        10000));
    ASSERT_TRUE(desktop::makeActive(frame));
    ASSERT_NE(selector(), nullptr);
    auto *selectorBar = selector()->findChild<QToolBar *>("Toolbar1");
    desktop::click(selectorBar->widgetForAction(selector()->button("btViewMeasures")));
    frmMeasures *w = nullptr;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            w = qobject_cast<frmMeasures *>(Windows::loaded("frmMeasures"));
            return w && w->isVisible();
        },
        10000));
    waitFilled(*w);
    auto *measuresBar = w->findChild<QToolBar *>("Toolbar");
    desktop::click(measuresBar->widgetForAction(w->button("ShowGraph")));
    QWidget *chart = nullptr;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            chart = Windows::loaded("frmGraphIoC");
            return chart && chart->isVisible();
        },
        10000));
    auto *close = chart->findChild<QPushButton *>("cmdClose");
    ASSERT_NE(close, nullptr);
    QWidget *viewport = area()->viewport();
    auto closeOnView = [&] {
        return viewport->rect().contains(
            QRect(close->mapTo(viewport, QPoint(0, 0)), close->size()));
    };
    runEventsUntil(closeOnView, 2000);
    EXPECT_TRUE(closeOnView()) << "Close at " << close->mapTo(viewport, QPoint(0, 0)).y() << " + "
                               << close->height() << " in " << viewport->height();
    for (const char *window : {"frmMeasures", "frmGraphIoC"}) {
        const QRect r = frameOf(window)->geometry();
        EXPECT_TRUE(viewport->rect().contains(r))
            << window << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
            << " in " << viewport->width() << "x" << viewport->height();
    }
    EXPECT_FALSE(area()->horizontalScrollBar()->isVisible() || area()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// In French the column chooser, opened by its toolbar button, shows every
// entry of its three lists whole (with its check box), and keeps within the
// screen.
TEST_F(DocumentWindowsOnX11, TheColumnChooserShowsItsEntriesWholeInFrench)
{
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(desktop::makeActive(frmMDI::instance()));
    struct English {
        ~English()
        {
            gLM->setLanguageIndex(0);
            TranslateAllForms();
        }
    } english;
    gLM->setLanguageIndex(2);
    TranslateAllForms();
    waitFilled(*w);
    QStringList entries;
    QStringList cut;
    QString offScreen;
    desktop::DialogAnswerer answerer([&](QWidget *dialog) {
        for (QListWidget *list : dialog->findChildren<QListWidget *>()) {
            for (int i = 0; i < list->count(); ++i)
                entries << list->item(i)->text();
            cut << CutListTexts(*list);
        }
        const QRect room = dialog->screen()->availableGeometry();
        const QRect shown = desktop::screenGeometry(dialog);
        if (!room.contains(shown))
            offScreen = QStringLiteral("%1,%2 %3x%4")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height());
        desktop::click(dialog->findChild<QPushButton *>("cmdCancel"));
    });
    auto *bar = w->findChild<QToolBar *>("Toolbar");
    desktop::click(bar->widgetForAction(w->button("ShowColums")));
    ASSERT_TRUE(runEventsUntil(
        [&] { return answerer.answered() == 1 && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(entries.contains(QString::fromUtf8("D\u00e9bit combustible [m^3/h]")))
        << entries.join(" | ").toStdString();
    EXPECT_EQ(cut.join("\n").toStdString(), "");
    EXPECT_EQ(offScreen.toStdString(), "");
}

// On a desktop with a window manager: Settings > Set Unit measures, and
// the selector's Settings button, show the units dialog as the frame's
// dialog: in front of the frame, also when the user clicks the frame, and
// only there: another program the user goes to comes in front of it.
class UnitsDialogOnX11 : public InTheFrame {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        InTheFrame::SetUp();
    }
};

TEST_F(UnitsDialogOnX11, StandsInFrontOfTheFrameOnly)
{
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_TRUE(desktop::makeActive(frame));
    ASSERT_NE(selector(), nullptr);
    const struct {
        const char *name;
        QAction *command;
    } openers[] = {
        {"Settings > Set Unit measures", frame->menuItem("SetUMs")},
        {"the selector's Settings button", selector()->button("btSettings")},
    };
    for (const auto &o : openers) {
        SCOPED_TRACE(o.name);
        ASSERT_TRUE(o.command->isEnabled());
        o.command->trigger();
        QPointer<QWidget> units = Windows::loaded("frmUMSettings");
        ASSERT_NE(units, nullptr);
        // On the screen, the window the keys go to.
        ASSERT_TRUE(runEventsUntil([&] { return desktop::isShownOnScreen(units); }, 10000));
        ASSERT_TRUE(desktop::waitUntilActive(units));
        EXPECT_EQ(desktop::transientFor(units), desktop::windowOf(frame));
        EXPECT_EQ(desktop::windowType(units), QStringLiteral("DIALOG"));
        // A click on the frame: the dialog stays in front of it.
        ASSERT_TRUE(desktop::makeActive(frame));
        EXPECT_TRUE(runEventsUntil([&] { return desktop::isAbove(units, frame); }, 10000));
        // Another program made active comes in front of the dialog.
        desktop::OtherProgramWindow other;
        ASSERT_TRUE(
            runEventsUntil([&] { return desktop::isShownOnScreen(other.window()); }, 10000));
        desktop::activate(other.window());
        EXPECT_TRUE(runEventsUntil(
            [&] {
                return desktop::activeWindow() == other.window()
                       && desktop::isAbove(other.window(), desktop::windowOf(units));
            },
            10000))
            << "the units dialog stays above another program's window";
        units->close();
        ASSERT_TRUE(runEventsUntil([&] { return !units; }, 10000));
        ASSERT_TRUE(desktop::makeActive(frame));
    }
}

// On a desktop with a window manager, the keys typed in the measures window
// inside the frame: Alt+S opens the frame's Settings menu, every time (no
// field of the window takes Alt+S), and in it U chooses Set Unit measures
// (the menu's other entries take other keys).
class KeysInTheFrameOnX11 : public InTheFrame {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        InTheFrame::SetUp();
    }
};

TEST_F(KeysInTheFrameOnX11, AltSOpensTheSettingsMenuAndUTheUnitsDialog)
{
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    frmMDI *frame = frmMDI::instance();
    ASSERT_TRUE(desktop::makeActive(frame));
    desktop::click(w->measuresGrid()); // the user works in the measures grid
    ASSERT_TRUE(runEventsUntil([&] { return w->measuresGrid()->hasFocus(); }, 10000));
    QMenu *settings = frame->menu("mnuconfigure");
    for (int press = 1; press <= 4; ++press) {
        SCOPED_TRACE(press);
        desktop::typeKeys(QKeySequence(Qt::ALT | Qt::Key_S));
        EXPECT_TRUE(runEventsUntil([&] { return settings->isVisible(); }, 5000))
            << "the focus went to "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("nothing"));
        if (settings->isVisible())
            desktop::typeKeys(QKeySequence(Qt::Key_Escape));
        ASSERT_TRUE(runEventsUntil([&] { return !settings->isVisible(); }, 5000));
        ASSERT_TRUE(desktop::makeActive(frame));
        desktop::click(w->measuresGrid());
        ASSERT_TRUE(runEventsUntil([&] { return w->measuresGrid()->hasFocus(); }, 10000));
    }
    desktop::typeKeys(QKeySequence(Qt::ALT | Qt::Key_S));
    ASSERT_TRUE(runEventsUntil([&] { return settings->isVisible(); }, 5000));
    desktop::typeKeys(QKeySequence(Qt::Key_U));
    EXPECT_TRUE(runEventsUntil([] { return Windows::isVisible("frmUMSettings"); }, 10000));
}

// A "Show graph" that is off says why and what to do, in the user's
// language; on, it says what it does.
TEST_F(InTheFrame, ADisabledShowGraphSaysWhatToDo)
{
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    QAction *showGraph = w->button("ShowGraph");
    struct English {
        ~English()
        {
            gLM->setLanguageIndex(0);
            TranslateAllForms();
        }
    } english;
    struct Case {
        int language;
        const char *off, *on;
    };
    for (const Case &c :
         {Case{1, "doppio clic sull'intestazione", "Visualizza il grafico delle misure"},
          Case{0, "double-click the heading", "View Measures Graph"}}) {
        SCOPED_TRACE(c.language);
        gLM->setLanguageIndex(c.language);
        TranslateAllForms();
        waitFilled(*w);
        EXPECT_FALSE(showGraph->isEnabled());
        EXPECT_TRUE(showGraph->toolTip().contains(QString::fromUtf8(c.off)))
            << showGraph->toolTip().toStdString();
        w->toggleChartMark(4);
        EXPECT_TRUE(showGraph->isEnabled());
        EXPECT_EQ(showGraph->toolTip(), QString::fromUtf8(c.on));
        w->toggleChartMark(4);
    }
    // An analysis of one measure (its grid has the averages row too), or
    // of none: nothing to chart, a column marked or not.
    for (int keep : {7, -1}) {
        SCOPED_TRACE(keep);
        gDB.exec(QStringLiteral("DELETE FROM tabMeasures WHERE \"param:250\" <> ?"), {keep});
        w->resync();
        waitFilled(*w);
        EXPECT_FALSE(showGraph->isEnabled());
        EXPECT_EQ(showGraph->toolTip(), "A chart needs two measures at least.");
        w->toggleChartMark(4);
        EXPECT_FALSE(showGraph->isEnabled());
        EXPECT_EQ(showGraph->toolTip(), "A chart needs two measures at least.");
        w->toggleChartMark(4);
    }
}

// While the measures window shows an analysis, other writers store rows: a
// live acquisition, an import, another program, one transaction after the
// other (3,000 rows: eight hours of a live acquisition that stores a row
// every 10 s). The window holds nothing of Gas.mdb between its reads, so the
// write-ahead log is copied back into the file as it grows and stays within
// a few MB; and the window goes on with the measures it read.
TEST_F(InTheFrame, WhileTheMeasuresWindowIsOpenTheLogIsCopiedBackAndStaysSmall)
{
    frmMeasures *w = openFromTheSelector();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(gridTexts(w->measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));

    const QString path = gDB.path();
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "writer");
        writer.setDatabaseName(path);
        ASSERT_TRUE(writer.open());
        QSqlQuery q(writer);
        ASSERT_TRUE(q.exec("PRAGMA synchronous = NORMAL")); // no wait on the disk per row
        ASSERT_TRUE(q.exec("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\") "
                           "VALUES (40, 'P1', 'B1')"));
        ASSERT_TRUE(q.prepare("INSERT INTO tabMeasures (\"Group ID\", \"param:250\", \"Gas 1\", "
                              "\"Gas 2\") VALUES (40, ?, 5.5, 120)"));
        for (int n = 0; n < 3000; ++n) {
            q.bindValue(0, n);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        q = QSqlQuery();
        writer.close();
    }
    QSqlDatabase::removeDatabase("writer");
    EXPECT_LE(QFileInfo(path + "-wal").size(), 5 * 1024 * 1024);

    // A checkpoint from outside copies every frame of the log into the file.
    EXPECT_TRUE(AnotherProgramCopiesTheLogBack(path));

    // Another unit: the window fills again from the measures as it read them.
    auto *co = w->findChild<QComboBox *>("cbomeasunitco");
    ASSERT_NE(co, nullptr);
    co->setCurrentIndex(1);
    waitFilled(*w);
    EXPECT_EQ(gridTexts(w->measuresGrid(), 1), (QStringList{"7", "8", "9", ""}));
    EXPECT_EQ(gridTexts(w->measuresGrid(), 4).first(), "188");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

} // namespace
