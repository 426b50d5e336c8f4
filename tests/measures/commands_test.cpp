#include "core/appstate.h"
#include "core/database.h"
#include "core/settings.h"
#include "measures/frmprogress.h"
#include "measures/measureshooks.h"
#include "platform/inifile.h"
#include "reports/gridprint.h"
#include "reports/measurescommands.h"
#include "reports/selectedprint.h"
#include "tests/measures/measures_fixture.h"
#include "tests/support/db_helpers.h"
#include "ui/datagrid.h"
#include "ui/frmMDI.h"
#include "ui/gridlayout.h"
#include "ui/numberfield.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

namespace {

using MeasuresCommands = MeasuresTest;

// Selects array rows of the measures grid in the given order, as the
// user's clicks with Ctrl do.
void selectRows(frmMeasures &w, std::initializer_list<int> rows)
{
    QItemSelectionModel *s = w.measuresGrid()->selectionModel();
    s->clearSelection();
    for (int r : rows)
        s->select(w.measuresGrid()->model()->index(r, 0),
                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The averages row, column by column (hidden columns included).
QStringList averagesRow(frmMeasures &w)
{
    QStringList out;
    DataGrid *g = w.measuresGrid();
    for (int c = 0; c < g->columnCount(); ++c)
        out << g->model()->index(g->model()->rowCount() - 1, c).data().toString();
    return out;
}

// Columns: N., Meas., Date, O2, CO, CO REF., NO2, Tgas, Draught, Aux 1,
// Aux 2, CO2, E CO, Reserved. A column with any text that is no number
// (an error, an empty cell) gives "--------".
TEST_F(MeasuresCommands, AveragesOfTheSelectedOrOfAllMeasures)
{
    frmMeasures &w = open();
    const QString dash = QStringLiteral("--------");
    const QString avg = QStringLiteral("Average");
    struct Case {
        const char *what;
        std::function<void()> run;
        QStringList expected;
    };
    const std::vector<Case> cases{
        // (3 + 4) / 2, (180 + 190) / 2, (10.0 + 9.5) / 2.
        {"measures 7 and 8", [&] { selectRows(w, {0, 1}); w.buttonClick("MakeAverage"); },
         {avg, avg, dash, "3.50", dash, dash, dash, "185.00", "0.50", dash, dash, "9.75", dash,
          dash}},
        // (3 + 4 + 5.5) / 3 = 4.17; (10.0 + 9.5 + 8.6) / 3 = 9.37; twice the same.
        {"all measures", [&] { w.menuClick("AvgAllMeas"); },
         {avg, avg, dash, "4.17", dash, dash, dash, dash, dash, dash, dash, "9.37", dash, dash}},
        {"all measures again", [&] { w.menuClick("AvgAllMeas"); },
         {avg, avg, dash, "4.17", dash, dash, dash, dash, dash, dash, dash, "9.37", dash, dash}},
        // The averages row counts when selected: (3 + 4 + 4.17) / 3 = 3.72,
        // (10.0 + 9.5 + 9.37) / 3 = 9.62.
        {"two measures and the averages row",
         [&] { selectRows(w, {0, 1, 3}); w.menuClick("AvgSelMeas"); },
         {avg, avg, dash, "3.72", dash, dash, dash, dash, dash, dash, dash, "9.62", dash, dash}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_EQ(averagesRow(w), c.expected);
    }
    // The measures themselves are untouched.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 3).mid(0, 3), (QStringList{"3.00", "4.00", "5.50"}));

    selectRows(w, {});
    dialogs.expectMessage(platform::Answer::Ok, "No measure selected.");
    w.buttonClick("MakeAverage");
    EXPECT_EQ(averagesRow(w).at(3), "3.72");
}

// Make Average of one row: the row clicked, or, with nothing selected, the
// row the grid's cursor stands on (after a delete, the next measure).
TEST_F(MeasuresCommands, MakeAverageOfTheOneHighlightedRow)
{
    frmMeasures &w = open();
    DataGrid *g = w.measuresGrid();
    const QRect cell = g->visualRect(g->model()->index(1, 3));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(g->currentIndex().row(), 1);
    w.button("MakeAverage")->trigger();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(averagesRow(w).at(3), "4.00");
    EXPECT_EQ(averagesRow(w).at(7), "190.00");

    // Measure 8 deleted: the cursor is on a neighbour, nothing is selected.
    dialogs.expectMessage(platform::Answer::Yes, "WARNING");
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(gridTexts(g, 1), (QStringList{"7", "9", "Average"}));
    ASSERT_FALSE(g->selectionModel()->hasSelection());
    const int cursor = g->currentIndex().row();
    ASSERT_TRUE(cursor == 0 || cursor == 1);
    w.button("MakeAverage")->trigger();
    EXPECT_EQ(dialogs.messages().size(), 1) << "no \"No measure selected\"";
    EXPECT_EQ(averagesRow(w).at(3), cursor == 0 ? "3.00" : "5.50");
    // The cursor's row alone is never deleted: the Delete key needs a selection.
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(gridTexts(g, 1), (QStringList{"7", "9", "Average"}));
}

TEST_F(MeasuresCommands, DeletesTheSelectedMeasuresByTheirNumber)
{
    // Another analysis with a measure 7 of its own.
    insertRow("tabGroups", groupRow({{"Group ID", 15}}));
    DataRow other = measure(7, 2.0, 10.0, 1000, 0.1);
    other.setValue("Group ID", 15);
    insertRow("tabMeasures", other);
    frmMeasures &w = open();
    DataGrid *g = w.measuresGrid();
    // The measure number column moved to the end changes nothing.
    g->horizontalHeader()->moveSection(1, g->columnCount() - 1);

    // No: nothing goes.
    selectRows(w, {0, 2, 3});
    dialogs.expectMessage(platform::Answer::No, "This action will delete this record");
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(g, &del);
    EXPECT_EQ(tableCount("tabMeasures"), 4);

    // Yes: measures 7 and 9 of this analysis go together; the averages row
    // is no measure and stays.
    dialogs.expectMessage(platform::Answer::Yes, "This action will delete this record");
    QApplication::sendEvent(g, &del);
    EXPECT_EQ(gridTexts(g, 1), (QStringList{"8", ""}));
    QStringList left;
    for (const QVariantMap &m :
         dbRows("SELECT \"Group ID\", \"param:250\" FROM tabMeasures ORDER BY \"Group ID\""))
        left << m.value("Group ID").toString() + "/" + m.value("param:250").toString();
    EXPECT_EQ(left, (QStringList{"12/8", "15/7"}));

    // The averages row alone is refused without a question.
    selectRows(w, {1});
    QApplication::sendEvent(g, &del);
    EXPECT_EQ(gridTexts(g, 1), (QStringList{"8", ""}));

    // A change of unit fills again without the deleted measures.
    w.findChild<QComboBox *>("cbomeasunitco")->setCurrentIndex(1);
    waitFilled(w);
    EXPECT_EQ(gridTexts(g, 1), (QStringList{"8", ""}));
}

// The state of a column's heading: marked (italic, red) or not (dark blue).
bool marked(DataGrid *g, int column)
{
    const bool italic = g->headingItalic(column);
    EXPECT_EQ(g->headingColor(column).rgb() & 0xFFFFFF,
              italic ? kMarkedHeadingRgb : kUnmarkedHeadingRgb);
    return italic;
}

TEST_F(MeasuresCommands, AHeadingDoubleClickMarksAColumnForTheChart)
{
    frmMeasures &w = open();
    DataGrid *g = w.measuresGrid();
    QHeaderView *h = g->horizontalHeader();
    for (int column : {0, 1, 2})
        Q_EMIT h->sectionDoubleClicked(column);
    for (int column : {0, 1, 2})
        EXPECT_FALSE(marked(g, column)) << column;

    Q_EMIT h->sectionDoubleClicked(5);
    EXPECT_TRUE(marked(g, 5));
    const platform::IniFile ini(settingsIniPath());
    EXPECT_EQ(ini.value("States", "frmMeasures!GrdMeasures#5ITA", ""), "True");
    Q_EMIT h->sectionDoubleClicked(5);
    EXPECT_FALSE(marked(g, 5));
    EXPECT_EQ(
        platform::IniFile(settingsIniPath()).value("States", "frmMeasures!GrdMeasures#5ITA", ""),
        "False");

    // At most eight; unmarking is always allowed. The column of NO2, which
    // analysis 12 never shows, is never marked.
    for (int column : {3, 4, 5, 6, 7, 8, 9, 10, 11})
        Q_EMIT h->sectionDoubleClicked(column);
    EXPECT_FALSE(marked(g, 6));
    dialogs.expectMessage(platform::Answer::Ok, "Maximum number is 8");
    Q_EMIT h->sectionDoubleClicked(12);
    EXPECT_FALSE(marked(g, 12));
    EXPECT_EQ(CountMarkedColumns(g), 8);
    Q_EMIT h->sectionDoubleClicked(10);
    EXPECT_FALSE(marked(g, 10));

    // The marks come back with the next reload.
    window.reset();
    frmMeasures &again = open();
    EXPECT_EQ(CountMarkedColumns(again.measuresGrid()), 7);
    EXPECT_TRUE(marked(again.measuresGrid(), 3));
}

// A mouse button released over a heading of the measures grid.
void releaseOverHeading(DataGrid *g, int column, Qt::MouseButton button)
{
    QHeaderView *h = g->horizontalHeader();
    const QPointF at(h->sectionViewportPosition(column) + 2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &release);
}

TEST_F(MeasuresCommands, TheClickedColumnIsTheOneTheMarkCommandsMark)
{
    frmMDI frame;
    frmMeasures &w = open();
    DataGrid *g = w.measuresGrid();
    QAction *toolbarMark = w.button("SelectDeselectforGraph");
    releaseOverHeading(g, 2, Qt::LeftButton);
    EXPECT_FALSE(toolbarMark->isEnabled());
    releaseOverHeading(g, 4, Qt::LeftButton);
    ASSERT_TRUE(toolbarMark->isEnabled());
    w.buttonClick("SelectDeselectforGraph");
    EXPECT_TRUE(marked(g, 4));

    // The right button opens the frame's column menu on the column.
    QMenu *menu = frame.menu("mnuselectcolumn");
    releaseOverHeading(g, 4, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(frame.menuItem("mnuselectforgraph")->text(), "Deselect for graph");
    EXPECT_TRUE(frame.menuItem("mnudeselectall")->isEnabled());
    menu->hide();
    frame.menuItem("mnuselectforgraph")->trigger();
    EXPECT_FALSE(marked(g, 4));
    releaseOverHeading(g, 7, Qt::RightButton);
    EXPECT_EQ(frame.menuItem("mnuselectforgraph")->text(), "Select for graph");
    EXPECT_FALSE(frame.menuItem("mnudeselectall")->isEnabled());
    menu->hide();
    EXPECT_EQ(gGraphColumn, 7);
}

TEST_F(MeasuresCommands, CommandsBuiltElsewhereWaitForTheirHooks)
{
    frmMeasures &w = open();
    for (const char *b : {"Print", "ShowGraph"})
        EXPECT_FALSE(w.button(b)->isEnabled()) << b;
    for (const char *e : {"PrintMeasures", "PrintSelected", "SetupPrinter"})
        EXPECT_FALSE(w.menuEntry(e)->isEnabled()) << e;
    for (const char *b : {"RefreshMeasures", "MakeAverage", "ShowColums", "ExportMeasures", "Back"})
        EXPECT_TRUE(w.button(b)->isEnabled()) << b;

    QStringList calls;
    MeasuresHooks &hooks = measuresHooks();
    hooks.printMeasures = [&](frmMeasures &) { calls << "preview"; };
    hooks.printSelected = [&](frmMeasures &m) {
        calls << "selected " + QString::number(m.selectedRows().size());
    };
    hooks.setupPrinter = [&](frmMeasures &) { calls << "setup"; };
    hooks.showGraph = [&](frmMeasures &) { calls << "chart"; };
    window.reset();
    frmMeasures &linked = open();
    // Printing the selected measures needs no chart mark; the chart does.
    EXPECT_TRUE(linked.button("Print")->isEnabled());
    EXPECT_TRUE(linked.menuEntry("PrintSelected")->isEnabled());
    EXPECT_FALSE(linked.button("ShowGraph")->isEnabled());
    selectRows(linked, {0, 2});
    linked.buttonClick("Print");
    linked.menuClick("PrintSelected");
    linked.menuClick("SetupPrinter");
    dialogs.expectMessage(platform::Answer::Ok, "No parameters selected");
    linked.buttonClick("ShowGraph");
    linked.toggleChartMark(4);
    EXPECT_TRUE(linked.button("ShowGraph")->isEnabled());
    linked.buttonClick("ShowGraph");
    EXPECT_EQ(calls, (QStringList{"preview", "selected 2", "setup", "chart"}));
}

TEST_F(MeasuresCommands, OnALargeAnalysisTheCommandsThatReadEveryMeasureWaitForThemWithAProgressWindow)
{
    // More measures than a fill computes before the grid shows them.
    insertRow("tabGroups", groupRow({{"Group ID", 18}}));
    for (int n = 1; n <= 320; ++n) {
        DataRow m = measure(n, 3.0 + n % 10, 100.0 + n, 1800, 0.5);
        m.setValue("Group ID", 18);
        m.setValue("param:254",
                   QStringLiteral("2024-03-12T10:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')));
        insertRow("tabMeasures", m);
    }
    QStringList calls;
    measuresHooks().printMeasures = [&](frmMeasures &w) {
        calls << QString::number(w.sheet().measureArrayRows());
    };
    frmMeasures &w = open(18);
    ASSERT_EQ(w.measuresRowCount(), 321);
    const QString path = folder.file("large.csv");
    struct Case {
        const char *key;
        bool menu;
    };
    for (const Case c : {Case{"ExportMeasures", false}, Case{"Print", false},
                         Case{"AvgAllMeas", true}}) {
        SCOPED_TRACE(c.key);
        if (QLatin1String(c.key) == QLatin1String("ExportMeasures"))
            dialogs.expectSaveFile(path);
        c.menu ? w.menuClick(c.key) : w.buttonClick(c.key);
        // The measures the grid has not shown are computed first, with the
        // progress window; the command waits for them (at most once).
        if (QLatin1String(c.key) == QLatin1String("ExportMeasures")) {
            EXPECT_TRUE(w.isFilling());
            ASSERT_NE(w.progressWindow(), nullptr);
            EXPECT_EQ(w.progressWindow()->bar()->maximum(), 321);
            EXPECT_TRUE(dialogs.fileRequests().isEmpty());
            EXPECT_FALSE(w.button("Print")->isEnabled());
        }
        waitFilled(w);
        EXPECT_EQ(w.progressWindow(), nullptr);
    }
    EXPECT_EQ(dialogs.fileRequests().size(), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    // Every measure is written with its number and values.
    for (int n : {1, 199, 250, 320}) {
        const QRegularExpression row(QStringLiteral("%1;%1;.*;%2;.*").arg(n).arg(100 + n));
        EXPECT_TRUE(lines.contains(row)) << n;
    }
    EXPECT_EQ(calls, QStringList{"321"});
    // The average of all 320 CO values: 100 + 160.5.
    EXPECT_EQ(gridTexts(w.measuresGrid(), 4).last(), "260.50");
}

// The export's file dialog does not ask before it replaces a file: a name
// typed there that is the program's own database is refused, and the
// database stays the file the program goes on writing to.
TEST_F(MeasuresCommands, ExportNeverWritesOverADatabaseFileOfTheProgram)
{
    frmMeasures &w = open();
    gDB.useWriteAheadLog();
    for (const char *name : {"Gas.mdb", "Gas.mdb-wal", "Language.mdb"}) {
        SCOPED_TRACE(name);
        const QString path = folder.file(QString::fromLatin1(name));
        const QString before = fileStamp(path);
        dialogs.expectSaveFile(path);
        dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
        w.buttonClick("ExportMeasures");
        EXPECT_EQ(dialogs.messages().size(), 1);
        dialogs.clear();
        if (QLatin1String(name) != QLatin1String("Gas.mdb-wal")) {
            EXPECT_EQ(fileStamp(path).toStdString(), before.toStdString());
        }
    }
    EXPECT_EQ(gDB.value("PRAGMA quick_check").toString(), "ok");
}

TEST_F(MeasuresCommands, ExportWritesWhatTheGridsShow)
{
    frmMeasures &w = open();
    const QString path = folder.file("measures.csv");
    dialogs.expectSaveFile("");
    w.buttonClick("ExportMeasures");
    EXPECT_FALSE(QFile::exists(path));

    w.measuresGrid()->setColumnVisible(4, false);
    dialogs.expectSaveFile(path);
    w.buttonClick("ExportMeasures");
    EXPECT_EQ(dialogs.fileRequests().last().defaultExtension, "csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    EXPECT_EQ(lines.at(0), "\"Client\";\"P1\"");
    EXPECT_EQ(lines.at(4), "\"Fuel\";\"Fuel 0\"");
    EXPECT_EQ(lines.at(6), "\"%Ref. O2 for CO\"; 0 ");
    const int heading = int(lines.indexOf(QRegularExpression("^\"N\\.\";.*")));
    ASSERT_GT(heading, 0);
    EXPECT_EQ(lines.at(heading),
              "\"N.\";\"Meas.\";\"Date\";\"O2 [%]\";\"CO [ppm] REF.\";\"Tgas [°C]\";"
              "\"Draugth [hPa]\";\"[Aux 1] - CO - ppm\";\"[Aux 2] - Unknown - Unknown\";"
              "\"CO2 [%]\";\"E CO [Kg/h]\";");
    EXPECT_TRUE(lines.at(heading + 2).startsWith("1;7;" + fixtureDate(7) + ";3.00;175;"));
}

// An export and a print-out state the reference oxygen the referred values
// were computed with: the value entered, not one typed and left.
TEST_F(MeasuresCommands, ExportAndPrintStateTheReferenceOxygenOfTheValues)
{
    frmMeasures &w = open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    NumberField *field = referenceField(w, 0);
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::MouseFocusReason);
    auto type = [](const char *text) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
    };
    type("3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    waitFilled(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    field->setFocus(Qt::MouseFocusReason);
    type("10"); // and the user goes on to the grid without Enter
    w.measuresGrid()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w.measuresGrid());
    // CO at 3 % O2 referred to 3 %: 150.
    ASSERT_EQ(gridTexts(w.measuresGrid(), 5).first(), "150");

    const QStringList lines = exportedCsv(w).split("\r\n");
    ASSERT_GT(lines.size(), 7);
    EXPECT_EQ(lines.at(6), "\"%Ref. O2 for CO\"; 3 ");
    EXPECT_EQ(lines.at(7), "\"%Ref. O2 for others\"; 0 ");
    const int heading = int(lines.indexOf(QRegularExpression("^\"N\\.\";.*")));
    ASSERT_GT(heading, 0);
    EXPECT_TRUE(lines.at(heading + 2).startsWith("1;7;" + fixtureDate(7) + ";3.00;150;150;"));

    // The selected print-out and the page header of the grid's print-out.
    selectRows(w, {0});
    const QStringList printed = SelectedMeasuresLines(
        w.sheet(), ShownGridColumns(*w.measuresGrid(), false), w.selectedRows(), {});
    EXPECT_EQ(printed.mid(4, 2),
              (QStringList{"%Ref. O2 for CO : 3.0", "%Ref. O2 for others : 0.0"}));
    EXPECT_TRUE(printed.contains("CO [ppm] REF. : 150"));
    const GridPrintContent page = MeasuresGridContent(
        w.sheet(), ShownGridColumns(*w.measuresGrid(), true), w.headerText());
    EXPECT_EQ(page.header, w.headerText()
                               + "    %Ref. O2 for CO : 3.0    %Ref. O2 for others : 0.0");
    // Without a referred column shown, nothing is said of it.
    w.measuresGrid()->setColumnVisible(5, false);
    EXPECT_EQ(MeasuresGridContent(w.sheet(), ShownGridColumns(*w.measuresGrid(), true),
                                  w.headerText())
                  .header,
              w.headerText());
}

TEST_F(MeasuresCommands, RefreshReloadsOnlyWithAFuelTable)
{
    frmMeasures &w = open();
    gDB.exec("UPDATE tabMeasures SET \"Gas 1\" = 6 WHERE \"param:250\" = 7");
    w.buttonClick("RefreshMeasures");
    waitFilled(w);
    EXPECT_EQ(gridTexts(w.measuresGrid(), 3).first(), "6.00");

    gDB.exec("DELETE FROM tabFuels WHERE \"Fuel number\" = 0");
    dialogs.expectMessage(platform::Answer::Ok, "None fuel loaded");
    w.buttonClick("RefreshMeasures");
    EXPECT_FALSE(w.isFilling());
}

TEST_F(MeasuresCommands, BackUnloadsTheWindow)
{
    open();
    QPointer<frmMeasures> w = window.release();
    w->buttonClick("Back");
    EXPECT_FALSE(w.isNull()) << "not from inside the button's handler";
    QApplication::processEvents();
    EXPECT_TRUE(w.isNull());
}

} // namespace
