// Benchmark: a backlog of jobs of the database worker, as a slow or locked
// disk leaves the live rows of an acquisition waiting: N jobs posted with
// their context while the first one holds the worker, then answered one by
// one on the window thread. Prints the time from the release of the worker
// to the last answer for 1,000, 10,000 and 20,000 jobs, and the time per job,
// which must not grow with N (goal: the time per job at 20,000 at most twice
// that at 1,000). Run on demand.

#include "bench/bench_home.h"
#include "core/database.h"
#include "core/dbworker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>

#include <cstdio>

namespace {

constexpr int kSizes[] = {1000, 10000, 20000};
constexpr double kGoalGrowth = 2.0;

struct Figures {
    double postMs = 0;   // posting the N jobs
    double answerMs = 0; // from the release of the worker to the last answer
};

Figures backlogOf(const QString &path, int jobs)
{
    QObject context; // the window that waits for the answers
    QSemaphore release;
    int answered = 0;
    DatabaseWorker worker(path);
    // The disk is slow: the first job holds the worker until every other
    // job is posted.
    worker.post([&release](Database &) { release.acquire(); }, &context,
                [&answered](const platform::Error &) { ++answered; });
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i < jobs; ++i)
        worker.post([](Database &db) { db.value(QStringLiteral("SELECT 1")); }, &context,
                    [&answered](const platform::Error &) { ++answered; });
    Figures f;
    f.postMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    release.release();
    while (answered < jobs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.answerMs = timer.nsecsElapsed() / 1e6;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchHome home;
    if (!home.copyIn({QStringLiteral("Gas.mdb")}))
        return 1;
    const QString path = home.filePath(QStringLiteral("Gas.mdb"));
    gDB.open(path);
    gDB.useWriteAheadLog();

    std::printf("database worker: a backlog of N jobs answered on the window thread\n");
    std::printf("%8s %12s %12s %14s\n", "jobs", "post (ms)", "answer (ms)", "per job (us)");
    double firstPerJob = 0;
    double lastPerJob = 0;
    for (int jobs : kSizes) {
        const Figures f = backlogOf(path, jobs);
        const double perJob = (f.postMs + f.answerMs) * 1000 / jobs;
        if (firstPerJob == 0)
            firstPerJob = perJob;
        lastPerJob = perJob;
        std::printf("%8d %12.1f %12.1f %14.2f\n", jobs, f.postMs, f.answerMs, perJob);
    }
    const double growth = lastPerJob / firstPerJob;
    std::printf("time per job at %d against %d: %.2f x (goal at most %.1f x): %s\n",
                kSizes[std::size(kSizes) - 1], kSizes[0], growth, kGoalGrowth,
                growth <= kGoalGrowth ? "met" : "NOT met");
    gDB.close();
    return 0;
}
