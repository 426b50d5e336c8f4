/*
 * Prints the measures grid and checks the result by reading texts, page counts and page sizes back
 * from the PDF files that the scripted printers write. Made-up sheets become print content, which
 * goes straight to PrintGrid or, through PrintMeasures, into a preview window that prints from its
 * own methods. Large sheets are laid out and printed in steps from the event loop, so those tests
 * run events until isReady() holds or isPrinting() ends. Print-outs to the current printer share
 * one file, each replacing the last, so a test must read it before it prints again.
 */
#include "core/language.h"
#include "langman/languagemanager.h"
#include "reports/frmprintpreview.h"
#include "reports/gridprint.h"
#include "reports/measurescommands.h"
#include "reports/pagesetup.h"
#include "reports/previewtexts.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/event_wait.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// The position in this list is the column index used by kShown and by the cells of a row: 3 is O2,
// 5 is "Reserved".
const QVector<ColumnSpec> kColumns{{"param:249", "N."},       {"param:250", "Meas."},
                                   {"param:254", "Date"},     {"param:1", "O2 [%]"},
                                   {"param:2", "CO [ppm]"},   {"param:139", "Reserved"}};
// Holds runs of several spaces, which text read from a PDF need not keep; the tests therefore
// compare simplified texts.
const QString kHeader = QStringLiteral("Client : ROSSI-01    Boiler ID : CALD-1    Fuel : Natural gas");

// n measures: row i has O2 "i.25" and CO 100 + 10 i; the averages row follows.
MeasuresSheet measures(int n)
{
    QVector<QStringList> rows;
    // Row 3 reads 3, 9, 10:03:00, 3.25, 130. The minutes wrap at 60, so in long sheets the times
    // repeat and only the number tells rows apart.
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QString::number(i), QString::number(i + 6),
                            QStringLiteral("3/12/2024 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                            QStringLiteral("%1.25").arg(i), QString::number(100 + 10 * i),
                            QStringLiteral("reserved")};
    MeasuresSheet sheet = SheetOf(kColumns, rows);
    // The last row is the averages row. Its O2 value is a fixed mark and not the mean, which would
    // be 2.25 for three rows, so a print-out showing 4.17 took it from the sheet.
    sheet.measureRows.last().cells.set(3, SheetCell{QStringLiteral("4.17")});
    return sheet;
}

// The grid as the user sees it: the date first, "Reserved" hidden.
const QVector<int> kShown{2, 0, 1, 3, 4};

class GridPrint : public ReportsTest {
protected:
    QString pdf() const { return printers.pdfOf(QStringLiteral("current")); }

    // One round of events is enough for the small sheets used with this helper; tests with
    // thousands of rows call PrintMeasures themselves and wait for isReady(). A preview deletes
    // itself when closed, so the tests do not delete it.
    frmPrintPreview *preview(int n)
    {
        frmPrintPreview *p = PrintMeasures(measures(n), kShown, kHeader);
        QApplication::processEvents();
        return p;
    }
};

TEST_F(GridPrint, ThePrintedPdfHoldsHeaderCaptionsValuesAndFooter)
{
    std::unique_ptr<QPrinter> printer = printers.currentPrinter();
    ASSERT_TRUE(PrintGrid(MeasuresGridContent(measures(3), kShown, kHeader), *printer));
    const QString text = PdfText(pdf());
    EXPECT_TRUE(text.simplified().contains(kHeader.simplified())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page : 1")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The headings in the order the grid shows them, the hidden one left out.
    const QString headings = lines.filter(QStringLiteral("O2 [%]")).value(0);
    const QStringList order{"Date", "N.", "Meas.", "O2 [%]", "CO [ppm]"};
    // Each caption must start to the right of the one before. A missing caption gives -1, which is
    // never greater than the last position, so it fails too.
    int at = -1;
    for (const QString &caption : order) {
        const int next = int(headings.indexOf(caption));
        EXPECT_GT(next, at) << caption.toStdString() << " in " << headings.toStdString();
        at = next;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Reserved")));
    // Every row, the averages row included, with its values.
    for (const char *row : {"3/12/2024 10:01:00 1 7 1.25 110", "3/12/2024 10:03:00 3 9 3.25 130",
                            "words Average words 4.17 words"})
        EXPECT_TRUE(text.simplified().contains(QString::fromLatin1(row))) << row;
    EXPECT_EQ(PdfPages(pdf()), 1);
}

TEST_F(GridPrint, ManyRowsGoOnPagesEachWithHeaderAndNumber)
{
    std::unique_ptr<QPrinter> printer = printers.currentPrinter();
    ASSERT_TRUE(PrintGrid(MeasuresGridContent(measures(150), kShown, kHeader), *printer));
    const int pages = PdfPages(pdf());
    ASSERT_GE(pages, 3);
    const QString text = PdfText(pdf());
    // As many headers as pages: a page without its header would make the count fall short.
    EXPECT_EQ(text.simplified().count(kHeader.simplified()), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Page : %1").arg(page))) << page;
    // The last measure: 150 + 6 = 156 and 100 + 10 * 150 = 1600. Finding it shows that the rows
    // were printed through to the end.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("150 156 150.25 1600")));
}

TEST_F(GridPrint, ColumnsBeyondThePageWidthGoOnAPageOfTheirOwn)
{
    QVector<ColumnSpec> wide;
    QVector<int> shown;
    QList<QByteArray> captions;
    // The column specs take bare pointers into these byte arrays, so the captions are all made
    // first and must stay unchanged while the specs are in use.
    for (int c = 0; c < 40; ++c)
        captions << QByteArray("A rather long column caption ") + QByteArray::number(c);
    for (int c = 0; c < 40; ++c) {
        wide << ColumnSpec{"param:1", captions.at(c).constData()};
        shown << c;
    }
    const MeasuresSheet sheet = SheetOf(wide, {QStringList(40, QStringLiteral("1.5"))});
    std::unique_ptr<QPrinter> printer = printers.currentPrinter();
    ASSERT_TRUE(PrintGrid(MeasuresGridContent(sheet, shown, kHeader), *printer));
    // There is a single measure, so a second page can come only from the width of the columns.
    EXPECT_GT(PdfPages(pdf()), 1);
    const QString text = PdfText(pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("A rather long column caption 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("A rather long column caption 39")));
}

TEST_F(GridPrint, ThePreviewShowsItsPagesWithTranslatedTexts)
{
    frmPrintPreview *p = preview(150);
    ASSERT_NE(p, nullptr);
    const int pages = p->pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Print preview"));
    EXPECT_EQ(p->pageIndicator(), QStringLiteral("Page 1 of %1").arg(pages));
    p->nextPage();
    EXPECT_EQ(p->pageIndicator(), QStringLiteral("Page 2 of %1").arg(pages));
    p->lastPage();
    EXPECT_EQ(p->currentPage(), pages);
    p->nextPage(); // stays on the last
    EXPECT_EQ(p->currentPage(), pages);
    p->firstPage();
    EXPECT_EQ(p->currentPage(), 1);
    EXPECT_EQ(p->action(int(PreviewItem::PrintSomePages))->text(), QStringLiteral("Print Some Pages"));

    gLM->setLanguageIndex(1); // Italian
    // The open window is told to take its texts again; it stays on page 1 and keeps its page
    // count.
    p->translate();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Anteprima di stampa"));
    EXPECT_EQ(p->pageIndicator(), QStringLiteral("Pagina 1 di %1").arg(pages));
    EXPECT_EQ(p->action(int(PreviewItem::File))->text(), QStringLiteral("File"));
    EXPECT_EQ(p->action(int(PreviewItem::LastPage))->text(), QStringLiteral("Ultima pagina"));
    EXPECT_EQ(PreviewText(PreviewItem::SpecifyPages), QStringLiteral("Indicare le pagine da stampare:"));
}

TEST_F(GridPrint, PrintingFromThePreview)
{
    frmPrintPreview *p = preview(150);
    const int pages = p->pageCount();

    printers.acceptPrinterDialog = false; // cancelled: nothing printed
    p->printAll();
    EXPECT_FALSE(QFile::exists(pdf()));

    printers.acceptPrinterDialog = true;
    p->printAll();
    EXPECT_EQ(PdfPages(pdf()), pages);

    p->setCurrentPage(2);
    p->printCurrentPage();
    EXPECT_EQ(PdfPages(pdf()), 1);
    // A page printed alone keeps its number from the whole print-out and does not become page 1.
    EXPECT_TRUE(PdfText(pdf()).contains(QStringLiteral("Page : 2")));

    // Both ends belong to the range, so 2 to 3 gives two pages.
    printers.rangeFrom = 2;
    printers.rangeTo = 3;
    p->printSomePages();
    EXPECT_EQ(PdfPages(pdf()), 2);
    EXPECT_TRUE(PdfText(pdf()).contains(QStringLiteral("Page : 3")));
    EXPECT_EQ(printers.ranges, 1);
    // One printer dialog for each print: the cancelled one, all pages, the current page and the
    // range. The range question has its own count.
    EXPECT_EQ(printers.printerDialogs, 4);
}

TEST_F(GridPrint, APrinterThatFailsIsReported)
{
    frmPrintPreview *p = preview(3);
    printers.onPrinterDialog = [this](QPrinter &printer) {
        printer.setOutputFileName(folder.file("no such folder/out.pdf"));
    };
    // The failure comes from the missing folder, which the printer does not create; the message is
    // queued first because printAll shows it while running.
    dialogs.expectMessage(platform::Answer::Ok, PrinterFailureText());
    p->printAll();
}

// A print into a file named after one of the program's database files
// would cut the database to a PDF.
TEST_F(GridPrint, NoPrintGoesIntoADatabaseFileOfTheProgram)
{
    // The test opens no connection to this copy, so the refusal must not depend on the database
    // being in use.
    const QString gas = folder.copyFromApp("Gas.mdb");
    const QString before = fileStamp(gas);
    frmPrintPreview *p = preview(3);
    printers.onPrinterDialog = [&](QPrinter &printer) { printer.setOutputFileName(gas); };
    dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
    p->printAll();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(fileStamp(gas).toStdString(), before.toStdString());
}

TEST_F(GridPrint, ThePageSetUpHoldsForTheRun)
{
    printers.acceptPageSetup = false;
    EXPECT_FALSE(SetupMeasuresPrinter());
    // A cancelled dialog must leave no settings behind, or later print-outs would take a set-up
    // the user refused.
    EXPECT_FALSE(gGridPrintSettings.isValid());

    printers.acceptPageSetup = true;
    printers.onPageSetup = [](QPrinter &printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
    };
    EXPECT_TRUE(SetupMeasuresPrinter());
    GridPageSetup kept;
    ASSERT_TRUE(CurrentGridPageSetup(kept));
    EXPECT_EQ(kept.layout.orientation(), QPageLayout::Landscape);

    // A later print-out takes it.
    frmPrintPreview *p = preview(3);
    // The scripted service makes a new printer on every request and sets no orientation on it, so
    // landscape can come only from the set-up kept above.
    EXPECT_EQ(p->printer().pageLayout().orientation(), QPageLayout::Landscape);
    p->printAll();
    const QSizeF page = PdfPageSize(pdf());
    EXPECT_GT(page.width(), page.height());
}

// A page of the preview is drawn when it is shown, and no other.
TEST_F(GridPrint, ThePreviewDrawsAPageWhenItIsShown)
{
    frmPrintPreview *p = preview(150);
    const int pages = p->pageCount();
    ASSERT_GE(pages, 3);
    // Drawing happens while events run, so the first page is waited for before the set is
    // compared.
    ASSERT_TRUE(runEventsUntil([&] { return !p->drawnPages().isEmpty(); }, 10000));
    EXPECT_EQ(p->drawnPages(), QSet<int>{1});
    p->lastPage();
    ASSERT_TRUE(runEventsUntil([&] { return p->drawnPages().contains(pages); }, 10000));
    // The whole set is compared: a jump from the first page to the last must not draw the pages
    // between.
    EXPECT_EQ(p->drawnPages(), (QSet<int>{1, pages}));
}

// The texts of a large grid are read in steps, the window answering and
// showing how far it got; its first page shows once they are read.
// Cancel (or Escape) before that ends the preview.
TEST_F(GridPrint, ALargeGridIsLaidOutInStepsThatCanBeCancelled)
{
    const MeasuresSheet sheet = measures(20000);
    QPointer<frmPrintPreview> p = PrintMeasures(sheet, kShown, kHeader);
    // PrintMeasures returns before the texts are read, so the window exists with no pages yet and
    // the progress bar showing.
    EXPECT_FALSE(p->isReady());
    EXPECT_EQ(p->pageCount(), 0);
    auto *bar = p->findChild<QProgressBar *>("progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(runEventsUntil([&] { return p->isReady(); }, 60000));
    EXPECT_GT(p->pageCount(), 100);
    EXPECT_EQ(p->pageIndicator(), QStringLiteral("Page 1 of %1").arg(p->pageCount()));
    EXPECT_FALSE(bar->isVisible());

    QPointer<frmPrintPreview> q = PrintMeasures(sheet, kShown, kHeader);
    ASSERT_FALSE(q->isReady());
    // Before the preview is ready Escape ends the window itself; during a print it stops only the
    // print.
    QTest::keyClick(q, Qt::Key_Escape);
    EXPECT_TRUE(runEventsUntil([&] { return q.isNull(); }, 10000));
    QPointer<frmPrintPreview> r = PrintMeasures(sheet, kShown, kHeader);
    r->close();
    EXPECT_TRUE(runEventsUntil([&] { return r.isNull(); }, 10000));
    // The first preview must outlive the two that were cancelled, though all three show the same
    // sheet.
    EXPECT_FALSE(p.isNull());
}

// Many pages print in steps; Cancel stops the print-out, and so does
// closing the window.
TEST_F(GridPrint, ManyPagesPrintInStepsThatCanBeStopped)
{
    const MeasuresSheet sheet = measures(20000);
    QPointer<frmPrintPreview> p = PrintMeasures(sheet, kShown, kHeader);
    ASSERT_TRUE(runEventsUntil([&] { return p->isReady(); }, 60000));
    const int pages = p->pageCount();
    p->printAll();
    // printAll returns with pages still to print. Until they are done the print action is
    // disabled, so the user cannot start a second print over the first.
    EXPECT_TRUE(p->isPrinting());
    EXPECT_FALSE(p->action(int(PreviewItem::Print))->isEnabled());
    ASSERT_TRUE(runEventsUntil([&] { return !p->isPrinting(); }, 120000));
    EXPECT_EQ(PdfPages(pdf()), pages);
    EXPECT_TRUE(p->action(int(PreviewItem::Print))->isEnabled());

    // Removes the complete print-out, so that the page count below cannot be that of the earlier
    // file.
    QFile::remove(pdf());
    p->printAll();
    ASSERT_TRUE(p->isPrinting());
    QTest::keyClick(p, Qt::Key_Escape);
    // Checked without running further events: the key must have stopped the print by the time it
    // returns. The preview stays open and can print again.
    EXPECT_FALSE(p->isPrinting());
    EXPECT_LT(PdfPages(pdf()), pages);
    // A print the user stops is no printer failure, so no message may appear.
    EXPECT_TRUE(dialogs.messages().isEmpty());

    p->printAll();
    ASSERT_TRUE(p->isPrinting());
    p->close();
    EXPECT_TRUE(runEventsUntil([&] { return p.isNull(); }, 10000));
}

// A print-out into a file that is stopped leaves no file under the name the
// user chose (it would look like the whole print-out): neither Cancel nor
// closing the preview leaves one, even where a file of that name was.
TEST_F(GridPrint, AStoppedPrintIntoAFileLeavesNoFile)
{
    // The name is already taken by an older file, so the checks also cover a print that replaces
    // something.
    const QString chosen = folder.write("chosen.pdf", "an older file");
    printers.onPrinterDialog = [&chosen](QPrinter &printer) { printer.setOutputFileName(chosen); };
    QPointer<frmPrintPreview> p = PrintMeasures(measures(3000), kShown, kHeader);
    ASSERT_TRUE(runEventsUntil([&] { return p->isReady(); }, 60000));
    auto *cancel = p->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    ASSERT_NE(cancel, nullptr);

    p->printAll();
    ASSERT_TRUE(p->isPrinting());
    EXPECT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(p->isPrinting());
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // A print-out to its end stays.
    p->printAll();
    ASSERT_TRUE(runEventsUntil([&] { return !p->isPrinting(); }, 60000));
    // The same name works again after a stopped print, and the finished file holds as many pages
    // as the preview.
    EXPECT_EQ(PdfPages(chosen), p->pageCount());

    p->printAll();
    ASSERT_TRUE(p->isPrinting());
    p->close();
    ASSERT_TRUE(runEventsUntil([&] { return p.isNull(); }, 10000));
    // The complete print-out from the step before is gone as well, because the stopped print had
    // begun to replace it.
    EXPECT_FALSE(QFile::exists(chosen));
}

} // namespace
