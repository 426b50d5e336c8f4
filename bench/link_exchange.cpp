// One 32-byte memory read (request 5C00 and its data reply) through the link
// control against the simulated analyser with wire timing, at 9600 and at
// 115200 Bd, on a plain line and through the infrared path. Each exchange is
// set against its wire time (16 request bytes and 41 reply bytes, 10 bits a
// byte) plus the simulator's own turnaround; the goal is at most 1.10 x.
//
//   bench-link-exchange [exchanges at 115200 Bd, default 1000]
#include "bench/bench_home.h"
#include "quilink/quilink.h"
#include "tools/sim/analysersim.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

QByteArray readRequest()
{
    // Device 3, start 0x400, 32 bytes.
    return QByteArray::fromHex("0300040000" "2000");
}

double nowUs()
{
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool measure(sim::Analyser &analyser, int baud, bool infrared, int exchanges)
{
    analyser.setWireBaud(baud);
    Quilink q;
    q.setComPort(40);
    q.setInfrared(infrared);
    q.setBaudRate(QString::number(baud));
    if (q.OpenCom() != 0 || q.Defineflow(0, analyser.typeCode()) != 0)
        return false;
    for (int i = 0; i < 5; ++i) // warm up
        q.SendFrame(0, 0x5C, 0x00, readRequest());
    analyser.clearRequests();

    std::vector<double> took;
    took.reserve(size_t(exchanges));
    for (int i = 0; i < exchanges; ++i) {
        const double t0 = nowUs();
        const qint32 r = q.SendFrame(0, 0x5C, 0x00, readRequest());
        took.push_back(nowUs() - t0);
        if (r != 0 || q.LastRcvFrame().size() != 32) {
            std::printf("exchange %d failed: %d\n", i, r);
            return false;
        }
    }
    q.CloseCom();
    std::sort(took.begin(), took.end());
    double sum = 0;
    for (double t : took)
        sum += t;
    const double mean = sum / double(took.size());
    const double median = took[took.size() / 2];
    const double wire = 57.0 * 10.0 * 1e6 / double(baud);
    const double turnaround = analyser.meanTurnaroundUs();
    const double budget = wire + turnaround;
    std::printf("%6d Bd %-9s %5d exchanges: mean %8.1f us, median %8.1f us, wire %8.1f us, "
                "turnaround %6.1f us -> %.3f x (median %.3f x)%s\n",
                baud, infrared ? "infrared" : "plain", exchanges, mean, median, wire, turnaround,
                mean / budget, median / budget, mean / budget <= 1.10 ? "" : "  ABOVE 1.10");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int fast = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;

    sim::Analyser analyser{10, 0};
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    const bench::BenchHome home;
    if (!home.writeConfig(40, analyser.portPath()))
        return 1;

    bool ok = true;
    for (bool infrared : {false, true}) {
        ok = measure(analyser, 9600, infrared, std::max(10, fast / 10)) && ok;
        ok = measure(analyser, 115200, infrared, fast) && ok;
    }
    analyser.stop();
    return ok ? 0 : 1;
}
