// Benchmark: the window thread under the transfer window (frmadvance) while
// its transfer waits on the link, fails or is aborted, against the simulated
// analyser on a pseudo-terminal with wire timing at 9600 Bd. The window
// thread is watched by two timers: the longest time between two ticks of
// one of 5 ms (a stall, when the window answers nothing), and the share of
// the ticks of one of 20 ms that came.
//
//   1. A silent analyser: the identification waits its four tries of a
//      second, to the outcome with its details open. Goal: no stall over
//      100 ms, at least 90 % of the ticks.
//   2. A download whose link is cut in the middle of the tag sector: the
//      failure path from the cut to the outcome shown with its details pane
//      open and the operation gone. Goal: no stall over 100 ms.
//   3. Abort pressed while a download reads the tag sector: the time to the
//      outcome. Goal: under 1 s.
//   4. Another program holding Gas.mdb locked while a download comes to
//      store: the wait for the lock and the failure. Goal: no stall over
//      100 ms.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (on
// an X desktop the window's drawing goes through the server). Exits with 2
// when a goal is missed.
//
//   bench-transfer-window [runs]   (3 runs of each)
#include "analyser/imagebuilder.h"
#include "bench/bench_home.h"
#include "core/database.h"
#include "core/linksettings.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/simimages.h"
#include "transfer/frmadvance.h"
#include "transfer/transferoperation.h"
#include "transfer/transfers.h"
#include "ui/windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kBaud = 9600;
constexpr double kStallGoalMs = 100;
constexpr double kTickShareGoal = 0.90;
constexpr double kAbortGoalMs = 1000;
// Identification (10 bytes), remote (1 + 10), then ten tag blocks of 41
// bytes and half of the eleventh.
constexpr qint64 kMidTagSector = 10 + 11 + 10 * 41 + 20;

// Two timers on the window thread: one of 5 ms, whose longest time between
// two ticks is the longest stall, and one of 20 ms, whose ticks that came
// are counted against those due.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kStallTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            if (now - last_ > longest_) {
                longest_ = now - last_;
                longestAtMs_ = now;
                longestWhere_ = where_ ? where_() : QString();
            }
            last_ = now;
        });
        ticker_.setInterval(kTickMs);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { ++ticks_; });
    }
    // What the window shows, named with the longest stall (at its end).
    void describeWith(std::function<QString()> where) { where_ = std::move(where); }
    void start()
    {
        longest_ = 0;
        longestAtMs_ = 0;
        longestWhere_.clear();
        ticks_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
        ticker_.start();
    }
    void stop()
    {
        timer_.stop();
        ticker_.stop();
        const double now = clock_.nsecsElapsed() / 1e6;
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestAtMs_ = now;
            longestWhere_ = QStringLiteral("(at the end)");
        }
        elapsed_ = now;
    }
    double longestMs() const { return longest_; }
    double longestAtMs() const { return longestAtMs_; }
    const QString &longestWhere() const { return longestWhere_; }
    double elapsedMs() const { return elapsed_; }
    double tickShare() const { return elapsed_ > 0 ? ticks_ / (elapsed_ / kTickMs) : 0; }

private:
    static constexpr int kStallTickMs = 5;
    static constexpr int kTickMs = 20;
    QTimer timer_;
    QTimer ticker_;
    QElapsedTimer clock_;
    std::function<QString()> where_;
    double last_ = 0;
    double longest_ = 0;
    double longestAtMs_ = 0;
    QString longestWhere_;
    double elapsed_ = 0;
    int ticks_ = 0;
};

frmadvance *transferWindow()
{
    return qobject_cast<frmadvance *>(Windows::loaded(QStringLiteral("frmadvance")));
}

QString status()
{
    frmadvance *w = transferWindow();
    return w ? w->findChild<QLabel *>(QStringLiteral("lblinfo"))->text() : QString();
}

void runEventsUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

// The window closed and every operation gone, before the next run.
void closeTransferWindow()
{
    runEventsUntil([] { return !TransferOperation::anyRunning(); });
    if (frmadvance *w = transferWindow())
        w->close();
    runEventsUntil([] { return !transferWindow(); });
}

// The details pane has reached its full height (it opens by itself after a
// lost link).
bool paneOpen()
{
    frmadvance *w = transferWindow();
    return w && w->height() >= 4845 / 15;
}

AnalyserImageBuilder images()
{
    AnalyserImageBuilder b(10);
    for (int t = 0; t < 20; ++t) {
        TagSpec tag;
        tag.plant = QStringLiteral("Plant %1").arg(t);
        tag.boiler = QStringLiteral("Boiler");
        MeasureSpec m;
        m.when = QDateTime(QDate(2024, 3, 7), QTime(8, 0)).addSecs(60 * t);
        m.param80 = 1013.25f;
        b.addTag(tag, {m});
    }
    return b;
}

struct Figures {
    double worstStallMs = 0;
    double worstShare = 1;
    double worstMs = 0;
    void add(const StallWatch &w)
    {
        worstStallMs = std::max(worstStallMs, w.longestMs());
        worstShare = std::min(worstShare, w.tickShare());
        worstMs = std::max(worstMs, w.elapsedMs());
    }
};

void report(const StallWatch &w, int run)
{
    std::printf("    run %d: %.2f s, 20 ms ticks %.0f %%, longest stall %.1f ms at %.2f s (%s)\n",
                run, w.elapsedMs() / 1000, w.tickShare() * 100, w.longestMs(),
                w.longestAtMs() / 1000, qPrintable(w.longestWhere()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    bench::BenchHome home;
    sim::Analyser analyser(10, 0);
    if (!home.copyIn(bench::transferFiles()))
        return 1;
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    analyser.setWireBaud(kBaud);
    if (!home.writeConfig(5, analyser.portPath(),
                          "Serialport=5\nBaudrate=" + QByteArray::number(kBaud) + "\nAddr=0\n"))
        return 1;
    ForgetLinkSettings();
    CurrentLinkSettings().infrared = false;
    const QString gas = home.filePath(QStringLiteral("Gas.mdb"));
    gDB.open(gas);
    Windows::registerWindow(QStringLiteral("frmadvance"), WindowKind::TopLevel, [] {
        auto *w = new frmadvance;
        w->setPortPause([](qint64) {});
        return w;
    });
    QWidget frame; // the caller, greyed out while the window is open
    frame.resize(800, 600);
    frame.show();

    StallWatch watch;
    watch.describeWith([] {
        frmadvance *w = transferWindow();
        return w ? QStringLiteral("%1, height %2").arg(status()).arg(w->height())
                 : QStringLiteral("no window");
    });
    bool goals = true;
    std::printf("the transfer window's thread at %d Bd, %s platform, %d runs each\n", kBaud,
                qPrintable(QGuiApplication::platformName()), runs);

    // 1. The identification of a silent analyser.
    {
        Figures f;
        std::printf("1. a silent analyser: the identification waits its tries\n");
        analyser.setAddress(7);
        for (int run = 1; run <= runs; ++run) {
            watch.start();
            DownloadAnalyses(&frame);
            // To the outcome with its details open (they open by themselves).
            runEventsUntil([] { return !TransferOperation::anyRunning() && paneOpen(); });
            watch.stop();
            report(watch, run);
            f.add(watch);
            closeTransferWindow();
        }
        analyser.setAddress(0);
        const bool met = f.worstStallMs <= kStallGoalMs && f.worstShare >= kTickShareGoal;
        goals = goals && met;
        std::printf(
            "  worst: longest stall %.1f ms (goal <= %.0f), ticks %.0f %% (goal >= %.0f)%s\n",
            f.worstStallMs, kStallGoalMs, f.worstShare * 100, kTickShareGoal * 100,
            met ? "" : "  MISSED");
    }

    // 2. The failure path of a download whose link is cut.
    {
        Figures f;
        std::printf("2. a download cut in the middle of the tag sector: the failure path\n");
        sim::loadImages(analyser, images());
        for (int run = 1; run <= runs; ++run) {
            analyser.clearRequests();
            analyser.cutLinkAfter(kMidTagSector);
            QElapsedTimer sinceStart;
            sinceStart.start();
            DownloadAnalyses(&frame);
            // From the request whose reply the cut breaks off (the identification,
            // the remote mode, ten tag blocks, then the eleventh) on.
            runEventsUntil([&] { return analyser.requestCount() >= 13; });
            watch.start();
            runEventsUntil([] { return !TransferOperation::anyRunning() && paneOpen(); });
            watch.stop();
            report(watch, run);
            std::printf("           the outcome %.2f s after Download: %s\n",
                        sinceStart.nsecsElapsed() / 1e9, qPrintable(status()));
            f.add(watch);
            closeTransferWindow();
            analyser.restoreLink();
        }
        const bool met = f.worstStallMs <= kStallGoalMs;
        goals = goals && met;
        std::printf("  worst: longest stall %.1f ms (goal <= %.0f)%s\n", f.worstStallMs,
                    kStallGoalMs, met ? "" : "  MISSED");
    }

    // 3. Abort while the tag sector is read.
    {
        std::printf("3. Abort while a download reads the tag sector\n");
        double worst = 0;
        for (int run = 1; run <= runs; ++run) {
            DownloadAnalyses(&frame);
            runEventsUntil([] {
                frmadvance *w = transferWindow();
                return w
                       && w->findChild<QProgressBar *>(QStringLiteral("barprogress"))->value() > 0;
            });
            frmadvance *w = transferWindow();
            double answered = -1;
            QElapsedTimer sinceAbort;
            QObject::connect(w->operation(), &TransferOperation::finished,
                             [&] { answered = sinceAbort.nsecsElapsed() / 1e6; });
            watch.start();
            sinceAbort.start();
            w->findChild<QPushButton *>(QStringLiteral("cmdabort"))->click();
            runEventsUntil([&] { return answered >= 0; });
            watch.stop();
            std::printf("    run %d: the outcome %.0f ms after Abort (%s), longest stall %.1f ms\n",
                        run, answered, qPrintable(status()), watch.longestMs());
            worst = std::max(worst, answered);
            closeTransferWindow();
        }
        const bool met = worst < kAbortGoalMs;
        goals = goals && met;
        std::printf("  worst: %.0f ms (goal < %.0f)%s\n", worst, kAbortGoalMs,
                    met ? "" : "  MISSED");
    }

    // 4. Another program's lock on Gas.mdb when the download comes to store.
    {
        Figures f;
        std::printf("4. another program holds Gas.mdb locked: the storage waits and fails\n");
        analyser.setWireBaud(0);
        for (int run = 1; run <= runs; ++run) {
            const QString name = QStringLiteral("another program %1").arg(run);
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                other.setDatabaseName(gas);
                if (!other.open() || !QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                    std::fprintf(stderr, "no lock on Gas.mdb\n");
                    return 1;
                }
                watch.start();
                DownloadAnalyses(&frame);
                runEventsUntil([] { return !TransferOperation::anyRunning(); });
                watch.stop();
                report(watch, run);
                f.add(watch);
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                other.close();
            }
            QSqlDatabase::removeDatabase(name);
            closeTransferWindow();
        }
        analyser.setWireBaud(kBaud);
        const bool met = f.worstStallMs <= kStallGoalMs;
        goals = goals && met;
        std::printf("  worst: longest stall %.1f ms (goal <= %.0f)%s\n", f.worstStallMs,
                    kStallGoalMs, met ? "" : "  MISSED");
    }

    Windows::unloadAllExcept(nullptr);
    Windows::unregisterAll();
    gDB.close();
    analyser.stop();
    return goals ? 0 : 2;
}
