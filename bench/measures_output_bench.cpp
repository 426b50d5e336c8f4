// The print preview and the CSV export of the measures window on an
// analysis of 100,000 measures, through the window's toolbar as the user
// clicks it, with the program's print command:
//   - Print: the time from the click to the first page shown, the longest
//     time the window's thread did not answer meanwhile (a timer ticking
//     every 5 ms measures it), the peak memory above the open window, the
//     time to show each of the next 20 pages, and the memory kept once the
//     preview is closed;
//   - Export: its time, its longest stall and the memory it keeps.
//
// Goals: the first page within 5 s; no stall over 200 ms; the peak under
// 200 MB above the open window; nothing kept once the preview is closed
// (under 10 MB); the export keeps under 100 MB. Exits with 2 when a goal is
// missed.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise;
// prints to PDF files in its own folder.
// Usage: bench-measures-output [measures]   (100000)
#include "bench/bench_home.h"
#include "bench/measures_rig.h"
#include "core/appstate.h"
#include "measures/measureshooks.h"
#include "platform/dialogs.h"
#include "platform/settingsstore.h"
#include "reports/frmprintpreview.h"
#include "reports/measurescommands.h"
#include "reports/printservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <cstdio>

namespace {

// PDF files for printers, and dialogs that say yes.
class PdfPrinters : public PrintService {
public:
    explicit PdfPrinters(QString folder) : folder_(std::move(folder)) {}
    QStringList printerNames() override { return {QStringLiteral("pdf")}; }
    std::unique_ptr<QPrinter> printer(const QString &) override { return currentPrinter(); }
    std::unique_ptr<QPrinter> currentPrinter() override
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(folder_ + QStringLiteral("/print.pdf"));
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }
    bool printerDialog(QPrinter &, QWidget *) override { return true; }
    bool pageSetupDialog(QPrinter &, QWidget *) override { return true; }
    bool pageRange(int, int &, int &, QWidget *) override { return true; }

private:
    QString folder_;
};

class Answers : public platform::DialogService {
public:
    explicit Answers(QString file) : file_(std::move(file)) {}
    platform::Answer message(const platform::MessageRequest &r) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return platform::Answer::Ok;
    }
    QString openFileName(const platform::FileRequest &) override { return QString(); }
    QString saveFileName(const platform::FileRequest &) override { return file_; }

private:
    QString file_;
};

// The longest time between two ticks of a 5 ms timer on the window's thread.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.nsecsElapsed() / 1e6 - last_);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
};

frmPrintPreview *openPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<frmPrintPreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const bench::BenchHome home;
    if (!bench::openMeasuresHome(home, {0, count}))
        return 1;
    PdfPrinters printers(home.filePath(QString()));
    setPrintService(&printers);
    const QString csv = home.filePath(QStringLiteral("measures.csv"));
    Answers answers(csv);
    platform::setDialogs(&answers);
    // The program's print command.
    measuresHooks().printMeasures = [](frmMeasures &w) {
        PrintMeasures(w.sheet(), ShownGridColumns(*w.measuresGrid(), true), w.headerText(), &w);
    };

    frmMeasures window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    bench::openAnalysis(window, 2, count);
    const double windowMb = bench::residentMb();

    StallWatch stalls;
    stalls.start();
    bench::resetPeakMb();
    QElapsedTimer clock;
    clock.start();
    window.buttonClick(QStringLiteral("Print"));
    QPointer<frmPrintPreview> preview;
    while (!(preview = openPreview()) || preview->pageCount() == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    preview->repaint();
    const double firstPage = clock.nsecsElapsed() / 1e6;
    const double printStall = stalls.stop();
    const int pages = preview->pageCount();
    clock.restart();
    for (int i = 0; i < 20; ++i) {
        preview->nextPage();
        preview->repaint();
    }
    const double perPage = clock.nsecsElapsed() / 1e6 / 20;
    const double peak = bench::peakMb() - windowMb;
    preview->close();
    while (preview)
        QApplication::processEvents();
    const double afterPreview = bench::residentMb() - windowMb;

    stalls.start();
    clock.restart();
    window.buttonClick(QStringLiteral("ExportMeasures"));
    while (window.isFilling() || !QFile::exists(csv))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double export_ = clock.nsecsElapsed() / 1e6;
    const double exportStall = stalls.stop();
    const double afterExport = bench::residentMb() - windowMb;

    const bool fast = firstPage < 5000.0;
    const bool smooth = printStall < 200.0;
    const bool lean = peak < 200.0 && afterPreview < 10.0;
    const bool keeps = afterExport < 100.0;
    std::printf(
        "%d measures, %d pages to print\n"
        "  print preview: first page %8.1f ms after the click (goal under 5000 ms) %s\n"
        "    longest stall %7.1f ms (goal under 200 ms) %s\n"
        "    each next page %6.1f ms\n"
        "    memory above the open window: peak %.1f MB (goal under 200 MB), %.1f MB once "
        "closed (goal under 10 MB) %s\n"
        "  export: %8.1f ms, longest stall %7.1f ms, memory kept %.1f MB (goal under 100 MB) %s\n",
        count, pages, firstPage, fast ? "met" : "MISSED", printStall, smooth ? "met" : "MISSED",
        perPage, peak, afterPreview, lean ? "met" : "MISSED", export_, exportStall, afterExport,
        keeps ? "met" : "MISSED");
    window.close();
    platform::setDialogs(nullptr);
    setPrintService(nullptr);
    gDB.close();
    return fast && smooth && lean && keeps ? 0 : 2;
}
