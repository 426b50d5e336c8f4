// The whole live acquisition path at the wire rate of 9600 Bd, as the
// program runs it: the acquisition engine on its own timers in the Qt event
// loop, listening to the simulated analyser that pushes the extended frame
// set back to back (with the polls of its other unit) at the timing of a
// 9600 Bd line; every good frame is decoded, every complete data set goes
// to a sink that only counts (storage and displays are not measured here).
// The figure is the CPU time of the engine's thread against the elapsed
// time; the goal is under 5 % of one core.
//
//   bench-live-engine [seconds, default 20]
#include "bench/live_rig.h"
#include "live/engine.h"
#include "tools/sim/livesim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts what the engine hands on; stores nothing.
class CountingSink : public live::LiveSink {
public:
    void acquisitionStarted(const live::LiveAcquisition &) override {}
    bool checkFirstDataSet(const live::LiveRecord &, const live::LiveAcquisition &) override
    {
        return true;
    }
    bool dataSetComplete(const live::LiveRecord &, const live::LiveAcquisition &,
                         const live::LiveMoment &) override
    {
        ++sets;
        return true;
    }
    int recordCount() const override { return sets; }
    void acquisitionStopped() override {}
    int sets = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    constexpr int kBaud = 9600;

    // A program folder with the parameter files the engine's start loads.
    const bench::BenchHome home;
    if (!home.copyIn(bench::transferFiles().mid(1)))
        return 1;
    sim::LiveAnalyser analyser(12);
    if (!bench::startLiveAnalyser(analyser, home, kBaud))
        return 1;

    live::AcquisitionEngine engine(std::make_unique<live::LiveLink>(),
                                   std::make_unique<live::QtLiveClock>());
    CountingSink sink;
    engine.setSink(&sink);
    engine.setStoredTypeId(12);
    live::EngineTimes times;
    times.acqTimeSec = 0; // every complete data set goes to the sink
    engine.setTimes(times);
    analyser.setListening(true);
    engine.start(live::atStandard);
    if (!engine.isRunning()) {
        std::fprintf(stderr, "the acquisition did not start\n");
        return 1;
    }

    // Let the line fill up once, then measure.
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    const int setsBefore = sink.sets;
    QElapsedTimer wallTimer;
    wallTimer.start();
    const double cpuStart = threadCpuSeconds();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = threadCpuSeconds() - cpuStart;
    const double wall = double(wallTimer.elapsed()) / 1000.0;
    const bool running = engine.isRunning();
    const int sets = sink.sets - setsBefore;
    const int errors = engine.errorCount();
    engine.stop();
    analyser.setListening(false);
    analyser.stop();

    const double share = 100.0 * cpu / wall;
    std::printf("%d Bd, %.1f s: %d complete data sets (%.1f a second), errors in a row at the "
                "end %d, %s; engine thread CPU %.3f s = %.2f %% of one core%s\n",
                kBaud, wall, sets, sets / wall, errors,
                running ? "still running" : "STOPPED", cpu, share,
                share < 5.0 ? "" : "  NOT UNDER 5 %");
    return share < 5.0 && running && sets > 0 ? 0 : 1;
}
