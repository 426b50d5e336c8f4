/*
 * Checks the printing of selected measures at three depths: the text lines, the heading data and
 * the chooser window with its paper output. One hand-made sheet and one heading feed both
 * SelectedMeasuresLines, which is compared as text, and PrintSelectedMeasures, which opens the
 * chooser. The heading test alone uses the database, from which the plant's name comes. Printing
 * goes to scripted printers, whose PDF is read back for its text and page size. Messages have to
 * be expected before the call that shows them.
 */
#include "core/database.h"
#include "core/datarow.h"
#include "reports/frmprintsingle.h"
#include "reports/gridprint.h"
#include "reports/measurescommands.h"
#include "reports/selectedprint.h"
#include "tests/reports/reports_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// Tests name columns by their position here, so {0, 2, 3} means Meas., O2 and CO, and leaves the
// date out. SheetOf reads the code after the six characters of "param:", so "param:250" gives 250.
const QVector<ColumnSpec> kColumns{{"param:250", "Meas."}, {"param:254", "Date"},
                                   {"param:1", "O2 [%]"},  {"param:2", "CO [ppm]"}};

// The measures are rows 0 to 2 and the averages row that SheetOf adds is row 3, so the selection
// {2, 0} means measures 9 and 7.
MeasuresSheet threeMeasures()
{
    MeasuresSheet sheet = SheetOf(kColumns, {{"7", "3/12/2024 10:15:07", "3.00", "150"},
                                             {"8", "3/12/2024 10:16:07", "4.00", "Overrange"},
                                             {"9", "3/12/2024 10:17:07", "5.50", "120"}});
    // The last row is the averages row. Its O2 cell gets a real average in place of "words": (3.00
    // + 4.00 + 5.50) / 3 = 4.17.
    sheet.measureRows.last().cells.set(2, SheetCell{QStringLiteral("4.17")});
    return sheet;
}

SelectedPrintHeader header()
{
    // Filled by position: plant id and name, boiler id and description, fuel, operator. All are
    // strings, so two swapped values would still compile and only show in the printed lines.
    return {QStringLiteral("P1"), QStringLiteral("Caffè \"Roma\""), QStringLiteral("B1"),
            QStringLiteral("Caldaia 2"), QStringLiteral("Metano"), QStringLiteral("G. Ferrari")};
}

// Names and values pair up by position, so both lists need the same length and order.
DataRow rowOf(const QStringList &names, const QVector<QVariant> &values)
{
    return DataRow(std::make_shared<const RowColumns>(names), values);
}

class SelectedPrint : public ReportsTest {
protected:
    // Gives nullptr when the print is refused with a message, otherwise the open chooser. The rows
    // keep the order of the selection, which is also the order of printing.
    frmPrintSingle *open(const QVector<int> &rows)
    {
        return PrintSelectedMeasures(threeMeasures(), {0, 2, 3}, rows, header());
    }

    static void choose(frmPrintSingle *d, const QString &printer)
    {
        // ASSERT_EQ leaves only this helper, not the test that called it. Exactly one match is
        // required before first() is used.
        const QList<QListWidgetItem *> items = d->printerList()->findItems(printer, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setSelected(true);
    }

    static void typeSize(frmPrintSingle *d, const QString &text)
    {
        // Setting the text does not apply the size; the handler is called directly in place of the
        // Enter key.
        d->fontSizeBox()->setCurrentText(text);
        d->cmbFontSize_KeyPress();
    }
};

TEST_F(SelectedPrint, TheLinesOfTwoRowsOfThreeColumns)
{
    // The user selected the third measure, then the first.
    const QStringList lines = SelectedMeasuresLines(threeMeasures(), {0, 2, 3}, {2, 0}, header());
    // Four heading lines and two empty ones come first, then a block for each measure closed by an
    // empty line. Measure 9 stands before 7 because the selection order counts, not the sheet's.
    EXPECT_EQ(lines, (QStringList{"Plant Description : P1   Caffè \"Roma\"",
                                  "Boiler Description : B1   Caldaia 2   Metano",
                                  "Fuel : Metano",
                                  "Operator : G. Ferrari",
                                  "",
                                  "",
                                  "Meas. : 9",
                                  "O2 [%] : 5.50",
                                  "CO [ppm] : 120",
                                  "",
                                  "Meas. : 7",
                                  "O2 [%] : 3.00",
                                  "CO [ppm] : 150",
                                  ""}));
    // The averages row prints like any other.
    const QStringList averages = SelectedMeasuresLines(threeMeasures(), {2}, {3}, header());
    // Skips the six heading lines, leaving the block of the averages row with its single column.
    EXPECT_EQ(averages.mid(6), (QStringList{"O2 [%] : 4.17", ""}));
}

TEST_F(SelectedPrint, TheHeadingNamesThePlantAndTheFuelByName)
{
    copy("Gas.mdb");
    gDB.open(folder.file("Gas.mdb"));
    // The plant's name is in none of the snapshot rows below, only in this table. Bound values let
    // the quotes in the name through without escaping.
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)"),
             {QStringLiteral("P1"), QStringLiteral("Caffè \"Roma\"")});
    MeasuresSnapshot rows;
    rows.group = rowOf({"Group ID", "Plant ID", "Boiler ID", "Operator"},
                       {12, QStringLiteral("P1"), QStringLiteral("B1"), QStringLiteral("G. Ferrari")});
    rows.boiler = rowOf({"Plant ID", "Boiler ID", "Description", "Fuel"},
                        {QStringLiteral("P1"), QStringLiteral("B1"), QStringLiteral("Caldaia 2"), 1});
    // The boiler row holds only the fuel number 1; the heading must show the name that goes with
    // it, Metano, and not the number.
    rows.fuels = {rowOf({"Fuel number", "Fuel name"}, {0, QStringLiteral("Gasolio")}),
                  rowOf({"Fuel number", "Fuel name"}, {1, QStringLiteral("Metano")})};
    const SelectedPrintHeader h = PrintHeaderOf(rows, 1);
    // ReportsTest::TearDown leaves the database open, so it is closed here, once the heading has
    // been filled.
    gDB.close();
    EXPECT_EQ(h.plantId, QStringLiteral("P1"));
    EXPECT_EQ(h.plantName, QStringLiteral("Caffè \"Roma\""));
    EXPECT_EQ(h.boilerId, QStringLiteral("B1"));
    EXPECT_EQ(h.boilerDescription, QStringLiteral("Caldaia 2"));
    EXPECT_EQ(h.fuel, QStringLiteral("Metano"));
    EXPECT_EQ(h.operatorName, QStringLiteral("G. Ferrari"));
}

TEST_F(SelectedPrint, NothingSelectedOrNoPrinterIsAMessage)
{
    // A printer is installed, so the empty selection is the only reason left for the first
    // refusal; the second case turns this round.
    printers.installed = {QStringLiteral("Office")};
    dialogs.expectMessage(platform::Answer::Ok, "No measure selected.");
    EXPECT_EQ(open({}), nullptr);
    printers.installed.clear(); // as on a machine without printers
    dialogs.expectMessage(platform::Answer::Ok, "Printer not found.");
    EXPECT_EQ(open({0}), nullptr);
    for (const platform::MessageRequest &m : dialogs.messages())
        EXPECT_EQ(m.icon, platform::Icon::Exclamation);
}

TEST_F(SelectedPrint, TheChooserPrintsOnTheChosenPrinterInTheChosenSize)
{
    printers.installed = {QStringLiteral("Office"), QStringLiteral("Lab")};
    // A QPointer, because the chooser may delete itself after printing; it then turns null instead
    // of dangling.
    QPointer<frmPrintSingle> d = open({2, 0});
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Available Printers"));
    EXPECT_EQ(d->printerList()->count(), 2);
    EXPECT_FALSE(d->printButton()->isEnabled());
    EXPECT_FALSE(d->setupButton()->isEnabled());
    EXPECT_EQ(d->sample()->text(), QStringLiteral("ABCDabcd"));

    // Print without a printer: told, and the chooser stays.
    dialogs.expectMessage(platform::Answer::Ok, "Printer not selected.");
    // Called directly, since the disabled button would not pass on a click.
    d->cmdPrint_Click();
    EXPECT_TRUE(d->isVisible());

    // Sizes: typed ones apply on Enter, words are refused.
    const int start = d->fontSize();
    typeSize(d, QStringLiteral("big"));
    EXPECT_EQ(d->fontSize(), start);
    EXPECT_EQ(d->fontSizeBox()->currentText(), QString::number(start));
    typeSize(d, QStringLiteral("14"));
    EXPECT_EQ(d->fontSize(), 14);
    EXPECT_EQ(d->sample()->font().pointSize(), 14);

    choose(d, QStringLiteral("Lab"));
    EXPECT_TRUE(d->printButton()->isEnabled());
    EXPECT_TRUE(d->setupButton()->isEnabled());
    // The printer set-up is printed with.
    printers.onPrinterDialog = [](QPrinter &p) { p.setPageOrientation(QPageLayout::Landscape); };
    // The set-up comes after the choice of printer and before the print, so the landscape page
    // must carry over into the PDF.
    d->cmdPrinterSetup_Click();
    EXPECT_EQ(printers.printerDialogs, 1);
    d->cmdPrint_Click();
    QApplication::processEvents();
    EXPECT_TRUE(d.isNull() || !d->isVisible()); // done: the chooser went

    const QString pdf = printers.pdfOf(QStringLiteral("Lab"));
    const QString text = PdfText(pdf);
    // simplified() folds runs of spaces into one, so the three spaces between plant id and name
    // are expected as one here.
    for (const char *line : {"Plant Description : P1 Caffè \"Roma\"", "Fuel : Metano",
                             "Operator : G. Ferrari", "Meas. : 9", "CO [ppm] : 120", "Meas. : 7"})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(line))) << line << "\n"
                                                                         << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Meas. : 9")), text.indexOf(QStringLiteral("Meas. : 7")));
    const QSizeF page = PdfPageSize(pdf);
    // Wider than tall: the orientation from the set-up reached the paper.
    EXPECT_GT(page.width(), page.height());
    EXPECT_FALSE(QFile::exists(printers.pdfOf(QStringLiteral("Office"))));
}

TEST_F(SelectedPrint, APrinterThatFailsIsReportedAndTheChooserStays)
{
    printers.installed = {QStringLiteral("Office")};
    frmPrintSingle *d = open({0});
    ASSERT_NE(d, nullptr);
    choose(d, QStringLiteral("Office"));
    printers.onPrinterDialog = [this](QPrinter &p) {
        // The folder in this path does not exist, so the printer cannot create its output file and
        // the print fails.
        p.setOutputFileName(folder.file("no such folder/office.pdf"));
    };
    d->cmdPrinterSetup_Click();
    dialogs.expectMessage(platform::Answer::Ok, PrinterFailureText());
    d->cmdPrint_Click();
    // A plain pointer is enough in this test, as the chooser must outlive the failed print.
    EXPECT_TRUE(d->isVisible());
}

} // namespace
