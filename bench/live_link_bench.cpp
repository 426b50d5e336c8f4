// The live link and the frame decoders at the wire rate of 9600 Bd: the
// simulated analyser pushes the extended frame set back to back (the polls of
// its other unit included, as on a listening line) with the timing of a
// 9600 Bd line, and the receiving side takes what came on every 100 ms tick,
// as the acquisition's received-characters timer does, and decodes every
// frame. The figure is the CPU time of the receiving thread against the
// elapsed time; the goal is under 5 % of one core.
//
//   bench-live-link [seconds, default 20]
#include "analyser/livedecoders.h"
#include "bench/live_rig.h"
#include "live/livelink.h"
#include "tests/live/link_driver.h"
#include "tools/sim/livesim.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>

namespace {

double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    constexpr int kBaud = 9600;
    constexpr qint64 kTickMs = 100;

    const bench::BenchHome home;
    sim::LiveAnalyser analyser(12);
    if (!bench::startLiveAnalyser(analyser, home, kBaud))
        return 1;

    live::LiveLink link;
    link.setPortOpen(true);
    if (!link.PortOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    LinkDriver driver(link, true);
    analyser.setListening(true);

    // Let the line fill up once, then measure.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    driver.tick();
    const int goodBefore = int(driver.good.size());
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    auto next = start;
    const auto end = start + std::chrono::seconds(seconds);
    while (next < end) {
        next += std::chrono::milliseconds(kTickMs);
        std::this_thread::sleep_until(next);
        driver.tick();
    }
    const double cpu = threadCpuSeconds() - cpuStart;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    analyser.setListening(false);

    const int frames = int(driver.good.size()) - goodBefore;
    int decoded = 0;
    for (int i = goodBefore; i < driver.decodings.size(); ++i)
        decoded += driver.decodings[i].ok() ? 1 : 0;
    const double share = 100.0 * cpu / wall;
    std::printf("%d Bd, %.1f s: %d frames (%.1f a second, %d decoded, %d data sets), "
                "%d bad, %d timeouts; receiving thread CPU %.3f s = %.2f %% of one core%s\n",
                kBaud, wall, frames, frames / wall, decoded, driver.completeSets, driver.bad,
                driver.timeouts, cpu, share, share < 5.0 ? "" : "  NOT UNDER 5 %");
    link.setPortOpen(false);
    analyser.stop();
    return share < 5.0 && driver.bad == 0 && frames > 0 ? 0 : 1;
}
