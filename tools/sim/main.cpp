// cindral-sim: a simulated analyser on a pseudo-terminal, for trying the
// program without an instrument. It prints the device to put into the port
// table of Config.ini and answers until it is stopped with Ctrl-C.
#include "analyser/imagebuilder.h"
#include "platform/programfolder.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/livemain.h"
#include "tools/sim/simimages.h"
#include "tools/sim/simfuels.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// The type a signal handler may write; volatile makes the main loop read it anew on each turn.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    // Nothing more is done here, because printing or stopping a thread is not allowed in a signal
    // handler; main() does the rest when it sees the flag.
    stopRequested = 1;
}

void usage()
{
    std::printf(
        "usage: cindral-sim [--type CODE] [--address ADDR] [--wire-baud RATE]\n"
        "                   [--com NUMBER] [--sample] [--fuels] [--verbose]\n"
        "  --type CODE        analyser type code (default 10)\n"
        "  --address ADDR     analyser address, 0 to 255 (default 0)\n"
        "  --wire-baud RATE   send and receive no faster than a line at RATE\n"
        "  --com NUMBER       COM number shown in the Config.ini lines (default 1)\n"
        "  --fuels            hold the program's default fuels (English names, from\n"
        "                     Fuels.mdb of the program folder) in the fuel table\n"
        "  --sample           store three analyses, so that a download brings something\n"
        "  --verbose          print every request received\n"
        "%s", sim::liveUsage());
}

// Base 0 also takes C notation: 0x0C gives 12, and 010 gives 8. Empty text fails, which is how an
// option without its value is caught. On failure *out keeps what it had.
bool number(const QString &text, int min, int max, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 0);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

// Three boilers of two plants, visited on the last three days, with a few
// measures each; one value of the last measure carries an error code.
AnalyserImageBuilder sampleImages(quint8 type)
{
    AnalyserImageBuilder b(type);
    // Read once, so that the dates of all the measures count from the same day.
    const QDateTime today(QDate::currentDate(), QTime(9, 30));
    const char *const plants[3] = {"Rossi", "Rossi", "Hotel Lago"};
    const char *const boilers[3] = {"Basement", "Roof", "Main"};
    for (int t = 0; t < 3; ++t) {
        TagSpec tag;
        tag.plant = QString::fromLatin1(plants[t]);
        tag.boiler = QString::fromLatin1(boilers[t]);
        tag.shortName = tag.plant;
        tag.shortCity = QStringLiteral("Torino");
        tag.operatorName = QStringLiteral("Demo");
        tag.refO2CO = 30;
        tag.refO2Others = 30;
        QList<MeasureSpec> measures;
        // Three, four and five measures for the three boilers, twelve in all.
        for (int i = 0; i < 3 + t; ++i) {
            MeasureSpec m;
            // Boiler 0 falls three days back and boiler 2 on yesterday, with measures two minutes
            // apart: 9:30, 9:32 and so on.
            m.when = today.addDays(t - 3).addSecs(120 * i);
            m.gas = {float(20.9 - 3 - i * 0.2), float(40 + 5 * i), float(9.5 + 0.1 * i), 0, 0, 0, 0, 0, 0};
            // True once: for the third boiler i runs to 4, and 2 + t is 4, its last measure.
            if (t == 2 && i == 2 + t)
                m.gas[1] = analyserError(5);
            m.param253 = float(180 + i);
            m.param252 = 21.5f;
            m.param60 = qint16(215 + i);
            m.param61 = -12;
            measures << m;
        }
        b.addTag(tag, measures);
    }
    for (int cell = 1; cell <= 10; ++cell)
        b.setCellCode(cell, quint8(cell));
    b.setNo2Share(50);
    return b;
}

// Puts the default fuels of Fuels.mdb in the program folder into the
// analyser's fuel table; false (and why, on stderr) when there are none.
bool loadDefaultFuels(sim::Analyser &analyser, int &argc, char **argv)
{
    // argc comes in by reference because Qt keeps that reference as long as the application object
    // lives. The object has to exist before readFuels and ends with this function.
    QCoreApplication app(argc, argv); // the program folder, the database driver
    QString why;
    const QList<sim::Fuel> fuels = sim::readFuels(
        platform::programFile(QStringLiteral("Fuels.mdb")), QStringLiteral("tabFuelsEng"), &why);
    // An empty list is not loaded, so a failed read leaves the fuel table alone.
    if (!fuels.isEmpty() && sim::loadFuels(analyser, fuels))
        return true;
    // An empty reason means that the read itself reported nothing: either it found no fuels or
    // loadFuels refused them.
    std::fprintf(stderr, "cindral-sim: no default fuels: %s\n",
                 qPrintable(why.isEmpty() ? QStringLiteral("none, or more than ten") : why));
    return false;
}

} // namespace

// Ends with 0 after a signal, 1 when the fuels or the line cannot be set up and 2 for a bad
// argument; the live mode returns its own code.
int main(int argc, char **argv)
{
    // Asked before the loop below, which would reject the live options as unknown.
    if (sim::wantsLiveSim(argc, argv))
        return sim::runLiveSim(argc, argv);
    int type = 10, address = 0, baud = 0, com = 1;
    bool verbose = false;
    bool sample = false;
    bool fuels = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The next argument is read ahead for options that take a value; these then skip it with
        // ++i. After the last argument it is empty, so number() fails and the usage is shown.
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
        else if (arg == QLatin1String("--sample"))
            sample = true;
        else if (arg == QLatin1String("--fuels"))
            fuels = true;
        else
            ok = false;
        if (!ok) {
            usage();
            return 2;
        }
    }

    // The loop has held both numbers to 0 to 255, so the casts lose nothing.
    sim::Analyser analyser{quint8(type), quint8(address)};
    analyser.setWireBaud(baud);
    // Samples and fuels are loaded before start(), so that the first request already finds them.
    if (sample)
        sim::loadImages(analyser, sampleImages(quint8(type)));
    if (fuels && !loadDefaultFuels(analyser, argc, argv))
        return 1;
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "cindral-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::signal(SIGINT, onSignal);
    // A plain kill takes the same way out as Ctrl-C, through stop() below.
    std::signal(SIGTERM, onSignal);

    std::printf("Simulated analyser: type %d, address %d, on %s\n", type, address,
                qPrintable(analyser.portPath()));
    std::printf("Put these lines into Config.ini of the program folder:\n\n"
                "[Ports]\n%d=%s\n\n"
                "and choose COM%d in the options. Ctrl-C ends the simulator.\n",
                com, qPrintable(analyser.portPath()), com);
    // Output into a pipe is buffered in full, and without this the port path could stay unseen
    // while the loop runs.
    std::fflush(stdout);

    // The number of requests already printed. The log is fetched whole each time, and printing
    // goes on from here: with 5 shown and 7 in the log, entries 5 and 6 follow.
    int shown = 0;
    while (!stopRequested) {
        // Sets how soon a stop request is noticed and how late a request may be printed: about a
        // tenth of a second.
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
