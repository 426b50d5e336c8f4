/*
 * Drives the picture viewer frmSnap with scripted dialogs and printers, then judges it by the
 * files, widgets and messages that result. The fixture puts the white page picture in the program
 * folder, as the viewer does not open without it. A test writes a picture there, queues the
 * answers of the coming dialogs and then calls Load, Save or Print, which use up those answers
 * while they run. The tests of stacking and typed keys need a real window manager and are skipped
 * elsewhere. A plain test checks the path search that ignores letter case.
 */
#include "core/database.h"
#include "reports/frmsnap.h"
#include "reports/nocasepath.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>

#include <memory>

namespace {

class SnapViewer : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        copy("Icone/whitepaper.bmp");
    }

    // A picture of the given size in the program folder's SnapShots.
    QString picture(int width, int height, const QString &name = QStringLiteral("snap.bmp"))
    {
        // QImage::save makes no folders, so the folder must be there first; mkpath also succeeds
        // when it already exists, so a test may call this more than once.
        QDir().mkpath(folder.file("SnapShots"));
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        const QString path = folder.file("SnapShots/" + name);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }

    // The answer is queued before Load, which asks for the file while it runs. The caller owns the
    // window returned.
    frmSnap *openWith(const QString &file)
    {
        auto *w = new frmSnap;
        EXPECT_TRUE(w->opened());
        dialogs.expectOpenFile(file);
        w->Load();
        return w;
    }

    // Rounds to the nearest pixel, as the tests compare exact positions. At 15 twips to the pixel,
    // 450 twips give 30 pixels.
    static int twips(const frmSnap &w, double value) { return int(std::lround(value * w.pixelsPerTwip())); }

    // The images pdfimages lists in a PDF.
    static int pdfImages(const QString &path)
    {
        // Trimming drops the last line end, which would count as a line: three lines left mean one
        // image. If the tool does not start, the empty output still splits into one part and the
        // result is -1, so a test expecting 1 fails.
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        p.waitForFinished(30000);
        // Two heading lines, then one line per image.
        return int(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n').size()) - 2;
    }
};

TEST(NoCasePath, PartsAreMatchedWithoutLetterCase)
{
    TestFolder folder;
    folder.write("ICONE/WhitePaper.BMP", "x");
    EXPECT_EQ(FindPathNoCase(folder.path(), "Icone/whitepaper.bmp"), folder.file("ICONE/WhitePaper.BMP"));
    // Backslashes separate parts just as slashes do, and the result has the spelling found on
    // disk.
    EXPECT_EQ(FindPathNoCase(folder.path(), "icone\\WHITEPAPER.bmp"), folder.file("ICONE/WhitePaper.BMP"));
    // A missing part keeps its spelling.
    EXPECT_EQ(FindPathNoCase(folder.path(), "Icone/none.bmp"), folder.file("ICONE/none.bmp"));
    EXPECT_EQ(FindPathNoCase(folder.path(), "SnapShots"), folder.file("SnapShots"));
}

TEST_F(SnapViewer, WithoutTheWhitePageTheViewerDoesNotOpen)
{
    QFile::remove(folder.file("Icone/whitepaper.bmp"));
    dialogs.expectMessage(platform::Answer::Ok, "File whitepaper.bmp not found");
    // The pointer turns null when the window is destroyed, which is how the test sees that the
    // viewer closed itself.
    QPointer<frmSnap> w = new frmSnap;
    w->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_FALSE(w->opened());
    QApplication::processEvents(); // it closes itself
    // processEvents() leaves deferred deletes waiting, so they are sent here; otherwise the closed
    // window would still exist at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(SnapViewer, PictureFoldersAreFoundWhateverTheirLetterCase)
{
    QFile::rename(folder.file("Icone"), folder.file("icone"));
    QFile::rename(folder.file("icone/whitepaper.bmp"), folder.file("icone/WhitePaper.BMP"));
    QDir().mkpath(folder.file("snapshots"));
    frmSnap w;
    EXPECT_TRUE(w.opened());
    dialogs.expectOpenFile(QString());
    w.Load();
    // The dialog must start in the folder that exists, spelled as on disk, and not in a new
    // "SnapShots" beside it.
    EXPECT_EQ(dialogs.fileRequests().last().initialFolder, folder.file("snapshots"));
    EXPECT_TRUE(w.picture().isNull()); // cancelled: nothing loaded
}

TEST_F(SnapViewer, LoadAndSaveAPicture)
{
    // The sides differ, so a mix-up of width and height would show.
    std::unique_ptr<frmSnap> w(openWith(picture(96, 48)));
    EXPECT_EQ(w->picture().size(), QSize(96, 48));
    EXPECT_TRUE(w->isVisible());
    // Outside the preview the picture fills the window below the tool row.
    EXPECT_EQ(w->image()->y(), twips(*w, 450));
    EXPECT_EQ(w->image()->width(), w->width() - twips(*w, 200));

    const QString copyPath = folder.file("SnapShots/copy.bmp");
    dialogs.expectSaveFile(copyPath);
    w->Save();
    EXPECT_EQ(QImage(copyPath).size(), QSize(96, 48));

    // The folder "gone" does not exist, so the write fails, and the message must name the file
    // that could not be written.
    const QString nowhere = folder.file("gone/copy.bmp");
    dialogs.expectSaveFile(nowhere);
    dialogs.expectMessage(platform::Answer::Ok, nowhere);
    w->Save();
}

// Saving or printing a picture into the program's database would replace or
// cut it, and even loading it as a picture would drop the locks the engine
// holds on it.
TEST_F(SnapViewer, NeitherLoadsNorSavesNorPrintsIntoADatabaseFileOfTheProgram)
{
    const QString gas = copy("Gas.mdb");
    gDB.open(gas);
    // Declared before the viewer, so the viewer is destroyed first and the database closed after
    // it, also when the test ends early.
    const auto closeDatabase = qScopeGuard([] { gDB.close(); });
    gDB.useWriteAheadLog();
    // A real query makes the engine use the file, so that there are locks to lose when the viewer
    // is asked to load it.
    gDB.value("SELECT COUNT(*) FROM tabPlants");
    // Taken after the switch to the write-ahead log, since that switch can itself change the file.
    const QString before = fileStamp(gas);
    std::unique_ptr<frmSnap> w(openWith(picture(20, 10)));
    for (const char *name : {"Gas.mdb", "Gas.mdb-wal"}) {
        SCOPED_TRACE(name);
        const QString path = folder.file(QString::fromLatin1(name));
        dialogs.expectOpenFile(path);
        dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
        w->Load();
        // POSIX locks belong to the whole process: closing a second handle on the file drops them
        // all. A load that refused the file only after reading it would fail here.
        EXPECT_TRUE(ThisProcessHoldsTheLockOn(gas));
        dialogs.expectSaveFile(path);
        dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
        w->Save();
        // One refusal for Load and one for Save. Clearing the list afterwards starts the next
        // round, and the print below, from zero.
        EXPECT_EQ(dialogs.messages().size(), 2);
        dialogs.clear();
    }
    // The refused loads leave the picture loaded before them in place.
    EXPECT_EQ(w->picture().size(), QSize(20, 10));
    printers.onPrinterDialog = [&](QPrinter &p) { p.setOutputFileName(gas); };
    dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
    w->Print();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(fileStamp(gas).toStdString(), before.toStdString());
    EXPECT_EQ(gDB.value("PRAGMA quick_check").toString(), "ok");
}

TEST_F(SnapViewer, ThePreviewDrawsThePageToScale)
{
    std::unique_ptr<frmSnap> w(openWith(picture(96, 96)));
    w->PrintPreview();
    ASSERT_TRUE(w->inPreview());
    EXPECT_EQ(w->orientationList()->currentIndex(), 2); // automatic: a square picture is portrait
    // isVisibleTo asks whether the widget would show along with its window, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(w->page()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->fitBox()->isVisibleTo(w.get()));
    const SnapLayout &l = w->layout();
    EXPECT_EQ(w->page()->width(), twips(*w, l.PageWidth));
    EXPECT_EQ(w->page()->height(), twips(*w, l.PageHeight));
    EXPECT_LT(l.PageWidth, l.PageHeight);
    EXPECT_EQ(w->image()->width(), twips(*w, l.ShownWidth));

    // Options lay the page out again.
    const float natural = l.ShownWidth;
    // The natural width was copied above because l is a reference and may already show the new
    // layout after this call.
    w->fitBox()->setChecked(true);
    EXPECT_GT(w->layout().ShownWidth, natural);
    EXPECT_EQ(w->layout().FitToScreen, 1);
    w->orientationList()->setCurrentIndex(0);
    EXPECT_GT(w->layout().PageWidth, w->layout().PageHeight);

    w->Back();
    EXPECT_FALSE(w->inPreview());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SnapViewer, APreviewWithoutPictureIsAPrinterError)
{
    frmSnap w;
    dialogs.expectMessage(platform::Answer::Ok, "Printer Error.");
    w.PrintPreview();
    EXPECT_EQ(dialogs.messages().last().icon, platform::Icon::Critical);
}

TEST_F(SnapViewer, PrintingThePicture)
{
    std::unique_ptr<frmSnap> w(openWith(picture(192, 96)));
    const QString pdf = printers.pdfOf(QStringLiteral("current"));

    printers.acceptPrinterDialog = false;
    w->Print();
    // The cancelled print comes first, while no earlier print-out exists, so a missing file proves
    // that nothing was printed.
    EXPECT_FALSE(QFile::exists(pdf));

    // Outside the preview: the picture on a landscape page of its own.
    printers.acceptPrinterDialog = true;
    w->Print();
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(pdfImages(pdf), 1);
    EXPECT_EQ(w->image()->y(), twips(*w, 450));

    // In the preview: as laid out there, portrait when chosen.
    w->PrintPreview();
    // Index 1 is portrait, 0 landscape and 2 automatic. The new print-out replaces current.pdf, so
    // the size read below is that of this page.
    w->orientationList()->setCurrentIndex(1);
    w->Print();
    const QSizeF page = PdfPageSize(pdf);
    EXPECT_LT(page.width(), page.height());
    EXPECT_EQ(pdfImages(pdf), 1);
}

TEST_F(SnapViewer, APrinterThatFailsIsAPrinterError)
{
    std::unique_ptr<frmSnap> w(openWith(picture(96, 96)));
    // The printer cannot create a file in a folder that does not exist, so the print fails at its
    // start.
    printers.onPrinterDialog = [this](QPrinter &p) { p.setOutputFileName(folder.file("gone/x.pdf")); };
    dialogs.expectMessage(platform::Answer::Ok, "Printer Error");
    w->Print();
    // The failure has been reported, and the global error must not stay set for later code to
    // find.
    EXPECT_EQ(gErr.Number, 0);
}

} // namespace

namespace {

// On a desktop with a window manager.
class SnapViewerOnX11 : public SnapViewer {
protected:
    void SetUp() override
    {
        // The skip returns from here before the base set-up runs, and the test body is then left
        // out.
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        SnapViewer::SetUp();
    }
};

} // namespace

// The viewer opens over the middle of the window the user works in, and
// stays in front of it when the user clicks that window.
TEST_F(SnapViewerOnX11, OpensOverTheWindowTheUserWorksInAndStaysInFrontOfIt)
{
    QWidget working;
    working.resize(900, 700);
    working.show();
    // The viewer gets no parent passed in, so it has to find the window it belongs to; that window
    // must be active before the viewer is made.
    ASSERT_TRUE(desktop::makeActive(&working));
    std::unique_ptr<frmSnap> w(new frmSnap);
    ASSERT_TRUE(w->opened());
    w->show();
    // The window manager shows and activates windows in its own time, so the state is polled while
    // events run.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return desktop::isShownOnScreen(w.get())
                   && desktop::activeWindow() == desktop::windowOf(w.get());
        },
        10000));
    EXPECT_EQ(desktop::transientFor(w.get()), desktop::windowOf(&working));
    const QPoint offCentre =
        desktop::screenGeometry(w.get()).center() - desktop::screenGeometry(&working).center();
    // The length is the sum of both offsets: 20 pixels across and 40 down still pass, which leaves
    // room for window frames.
    EXPECT_LE(offCentre.manhattanLength(), 60) << "centred over the window";
    ASSERT_TRUE(desktop::makeActive(&working));
    EXPECT_TRUE(runEventsUntil([&] { return desktop::isAbove(w.get(), &working); }, 10000));
}

// Escape or Ctrl+W typed in the viewer closes it, as the keys close the
// program's other windows.
TEST_F(SnapViewerOnX11, EscapeAndCtrlWCloseIt)
{
    QWidget working;
    working.resize(900, 700);
    working.show();
    ASSERT_TRUE(desktop::makeActive(&working));
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QPointer<frmSnap> w = new frmSnap;
        w->setAttribute(Qt::WA_DeleteOnClose);
        ASSERT_TRUE(w->opened());
        w->show();
        // Typed keys go to the active window, so typing earlier could send them to the working
        // window.
        ASSERT_TRUE(desktop::waitUntilActive(w));
        desktop::typeKeys(QKeySequence(key));
        EXPECT_TRUE(runEventsUntil([&] { return !w; }, 10000));
        // Does nothing when the key closed the window, as the pointer is null by then. After a
        // failure it removes the window, so that the next key starts afresh.
        delete w.data();
    }
}
