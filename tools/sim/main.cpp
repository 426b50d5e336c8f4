// cindral-sim: a simulated analyser on a pseudo-terminal, for trying the
// program without an instrument. It prints the device to put into the port
// table of Config.ini and answers until it is stopped with Ctrl-C.
#include "tools/sim/analysersim.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

void usage()
{
    std::printf(
        "usage: cindral-sim [--type CODE] [--address ADDR] [--wire-baud RATE]\n"
        "                   [--com NUMBER] [--verbose]\n"
        "  --type CODE        analyser type code (default 10)\n"
        "  --address ADDR     analyser address, 0 to 255 (default 0)\n"
        "  --wire-baud RATE   send and receive no faster than a line at RATE\n"
        "  --com NUMBER       COM number shown in the Config.ini lines (default 1)\n"
        "  --verbose          print every request received\n");
}

bool number(const QString &text, int min, int max, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 0);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int type = 10, address = 0, baud = 0, com = 1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        bool ok = true;
        if (arg == QLatin1String("--type"))
            ok = number(value, 0, 255, &type), ++i;
        else if (arg == QLatin1String("--address"))
            ok = number(value, 0, 255, &address), ++i;
        else if (arg == QLatin1String("--wire-baud"))
            ok = number(value, 0, 4000000, &baud), ++i;
        else if (arg == QLatin1String("--com"))
            ok = number(value, 1, 256, &com), ++i;
        else if (arg == QLatin1String("--verbose"))
            verbose = true;
        else
            ok = false;
        if (!ok) {
            usage();
            return 2;
        }
    }

    sim::Analyser analyser{quint8(type), quint8(address)};
    analyser.setWireBaud(baud);
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "cindral-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::printf("Simulated analyser: type %d, address %d, on %s\n", type, address,
                qPrintable(analyser.portPath()));
    std::printf("Put these lines into Config.ini of the program folder:\n\n"
                "[Ports]\n%d=%s\n\n"
                "and choose COM%d in the options. Ctrl-C ends the simulator.\n",
                com, qPrintable(analyser.portPath()), com);
    std::fflush(stdout);

    int shown = 0;
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!verbose)
            continue;
        const QList<sim::Request> requests = analyser.requests();
        for (; shown < requests.size(); ++shown) {
            const sim::Request &r = requests[shown];
            std::printf("%8lld ms  addr %02X  type %02X  command %04X  data %s\n",
                        static_cast<long long>(r.atMs), r.address, r.typeId, r.command(),
                        r.data.toHex(' ').constData());
        }
        std::fflush(stdout);
    }
    analyser.stop();
    return 0;
}
