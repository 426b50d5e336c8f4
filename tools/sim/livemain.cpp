/*
 * Runs a simulated live-protocol analyser from the command line until a signal ends it. The run
 * goes through the arguments twice: a first scan finds the type code the analyser is built with,
 * then the parser checks every option in turn. Reply tables, measured values and status go
 * straight into the analyser during parsing, while address, wire rate, frame set, period and
 * listening mode wait in a plain struct and are applied afterwards, before the start. Once
 * started, the main thread only sleeps, prints new requests if asked to, and watches a flag set by
 * the signal handler. Exit codes are 0 after a signal, 1 when the start fails and 2 for bad
 * arguments.
 */
#include "tools/sim/livemain.h"
#include "tools/sim/livesim.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace sim {

namespace {

// Volatile sig_atomic_t is the type a signal handler may portably write while the main loop reads
// it.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    // Only the flag is set here: printing or stopping the analyser inside a handler would not be
    // async-signal-safe.
    stopRequested = 1;
}

// Both bounds are inclusive, and out keeps its old value on failure, so defaults survive a bad
// argument.
bool number(const QString &text, int min, int max, int *out)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: 12 and 0x0C both give 12, but a leading zero means
    // octal, so 010 gives 8. Empty text fails, which is how a missing value is caught.
    const int v = text.toInt(&ok, 0);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

bool decimal(const QString &text, float *out)
{
    bool ok = false;
    // QString::toFloat reads the C locale, so the decimal sign is a point whatever the user's
    // locale; 1,5 is refused.
    const float v = text.toFloat(&ok);
    if (ok)
        *out = v;
    return ok;
}

// "0300=8600": a poll and its reply in hexadecimal.
bool replyPair(const QString &text, quint16 *poll, quint16 *reply)
{
    const QStringList parts = text.split(QLatin1Char('='));
    bool ok1 = false, ok2 = false;
    // Without exactly one equals sign both flags stay false and the pair is refused.
    if (parts.size() == 2) {
        const uint p = parts[0].toUInt(&ok1, 16);
        const uint r = parts[1].toUInt(&ok2, 16);
        // toUInt accepts 32-bit numbers, so the range is checked before the cast; otherwise 10300
        // would silently become 0300.
        ok1 = ok1 && p <= 0xFFFF;
        ok2 = ok2 && r <= 0xFFFF;
        *poll = quint16(p);
        *reply = quint16(r);
    }
    return ok1 && ok2;
}

// Settings the run applies after parsing; options missing here act on the analyser directly. The
// usage text repeats the defaults for type and period and must change with them.
struct Options {
    int type = 12;
    int address = 0;
    int baud = 0;
    int com = 1;
    int period = 100;
    bool listen = false;
    int set = -1; // -1 by the type, 0 basic, 1 extended
    bool verbose = false;
};

// Stops at the first bad option and returns false; options before it have already changed the
// analyser, so the caller must give up the run.
bool parse(int argc, char **argv, Options &o, LiveAnalyser &analyser)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The next argument is read ahead before it is known whether the option takes one. After
        // the last argument it is empty, which the value checks refuse.
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        bool ok = true;
        bool takesValue = true;
        if (arg == QLatin1String("--type")) {
            ok = number(value, 0, 255, &o.type);
        } else if (arg == QLatin1String("--address")) {
            ok = number(value, 0, 255, &o.address);
        } else if (arg == QLatin1String("--wire-baud")) {
            ok = number(value, 0, 4000000, &o.baud);
        } else if (arg == QLatin1String("--com")) {
            ok = number(value, 1, 256, &o.com);
        } else if (arg == QLatin1String("--period")) {
            ok = number(value, 0, 60000, &o.period);
        } else if (arg == QLatin1String("--reply")) {
            quint16 poll = 0, reply = 0;
            ok = replyPair(value, &poll, &reply);
            if (ok)
                analyser.setReply(poll, reply);
        } else if (arg == QLatin1String("--unanswered")) {
            // Always hexadecimal, with or without 0x: 0D00 is 0x0D00.
            const uint request = value.toUInt(&ok, 16);
            ok = ok && request <= 0xFFFF;
            if (ok)
                analyser.setUnanswered(quint16(request));
        } else if (arg == QLatin1String("--autozero-timing")) {
            const QStringList parts = value.split(QLatin1Char(','));
            int leave = 0, back = 0, word = 0;
            // The size is tested first, so parts[2] is only touched when it exists; with two parts
            // word stays 0. The lower bound of -1 admits the "never" value.
            ok = (parts.size() == 2 || parts.size() == 3) &&
                 number(parts[0], -1, 3600000, &leave) && number(parts[1], -1, 3600000, &back) &&
                 (parts.size() == 2 || number(parts[2], -32768, 32767, &word));
            if (ok)
                analyser.setAutozero({leave, back, qint16(word)});
        } else if (arg == QLatin1String("--value")) {
            const QStringList parts = value.split(QLatin1Char('='));
            int code = 0;
            float v = 0;
            ok = parts.size() == 2 && number(parts[0], 0, 255, &code) && decimal(parts[1], &v);
            // These two codes take whole numbers, so the fraction is cut off: 252=12.7 sets 12.
            if (ok && (code == 252 || code == 253))
                analyser.setAuxValue(quint8(code), qint32(v));
            else if (ok)
                analyser.setValue(quint8(code), v);
        } else if (arg == QLatin1String("--pressure")) {
            float v = 0;
            ok = decimal(value, &v);
            analyser.setPressure(v);
        } else if (arg == QLatin1String("--cells")) {
            const QStringList parts = value.split(QLatin1Char(','));
            QByteArray codes;
            for (const QString &p : parts) {
                int c = 0;
                // ok accumulates over the list, so one bad code refuses all; the count of ten is
                // checked after the loop.
                ok = ok && number(p, 0, 255, &c);
                codes.append(char(c));
            }
            ok = ok && parts.size() == 10;
            if (ok)
                analyser.setCellCodes(codes);
        } else if (arg == QLatin1String("--status")) {
            const QStringList parts = value.split(QLatin1Char(','));
            int state = 0, w1 = 0, w2 = 0;
            ok = parts.size() == 3 && number(parts[0], 0, 255, &state) &&
                 number(parts[1], -32768, 32767, &w1) && number(parts[2], -32768, 32767, &w2);
            // Read, change and write back, so that fields set by an earlier --autozero are kept.
            LiveStatus s = analyser.status();
            s.instrumentState = quint8(state);
            s.statusWord1 = qint16(w1);
            s.statusWord2 = qint16(w2);
            analyser.setStatus(s);
        } else if (arg == QLatin1String("--autozero")) {
            int count = 0;
            ok = number(value, 0, 255, &count);
            LiveStatus s = analyser.status();
            s.autozeroFlag = 1;
            s.autozeroCount = quint8(count);
            analyser.setStatus(s);
        } else {
            takesValue = false;
            // Accepted without effect because answering polls is the default; given together with
            // --listen, listening wins in either order.
            if (arg == QLatin1String("--live"))
                ;
            else if (arg == QLatin1String("--listen"))
                o.listen = true;
            else if (arg == QLatin1String("--extended"))
                o.set = 1;
            else if (arg == QLatin1String("--basic"))
                o.set = 0;
            else if (arg == QLatin1String("--verbose"))
                o.verbose = true;
            else
                ok = false;
        }
        // Skips the value just used, so that a value such as -1 is not taken for an option.
        if (takesValue)
            ++i;
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

const char *liveUsage()
{
    return "live protocol: cindral-sim --live|--listen [--type CODE] [--extended|--basic]\n"
           "                   [--period MS] [--reply POLL=REPLY] [--value CODE=VALUE]\n"
           "                   [--pressure HPA] [--cells C1,...,C10] [--status STATE,W1,W2]\n"
           "                   [--autozero COUNT] [--address ADDR] [--wire-baud RATE]\n"
           "                   [--com NUMBER] [--unanswered REQUEST]\n"
           "                   [--autozero-timing LEAVE,RETURN[,WORD]] [--verbose]\n"
           "  --live             answer the live polls (the program as master)\n"
           "  --listen           push the live frames unasked, as on a listening line\n"
           "  --type CODE        analyser type code (default 12)\n"
           "  --extended, --basic  frame set (default: extended for types 12 and 13)\n"
           "  --period MS        listening: pause between two frames (default 100)\n"
           "  --reply POLL=REPLY poll and reply commands in hex (REPLY 0: no reply);\n"
           "                     default 0100=8100 0200=8500 0300=8600 0400=8700\n"
           "                     0A00=8A00 0101=8A02 0F00=8F00 0E00=8E00 0D00=8D00 0C00=8C00\n"
           "  --value CODE=VALUE a measured value (codes 252 and 253 whole numbers)\n"
           "  --status STATE,W1,W2  instrument state (1 stand-by) and the two status words\n"
           "  --autozero COUNT   the analyser runs an autozero, at this count\n"
           "  --unanswered REQUEST  a request (hex, e.g. 0D00) that gets no reply\n"
           "  --autozero-timing LEAVE,RETURN[,WORD]  after 8203 the second status word\n"
           "                     becomes WORD (default 0) after LEAVE ms and 30 after\n"
           "                     RETURN ms (-1: never; default 2000,25000)\n";
}

// The mode word may stand anywhere among the arguments, not just first.
bool wantsLiveSim(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--live") == 0 || std::strcmp(argv[i], "--listen") == 0)
            return true;
    return false;
}

int runLiveSim(int argc, char **argv)
{
    Options o;
    // The type first: it chooses the defaults the other options change.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--type") == 0 &&
            !number(QString::fromLocal8Bit(argv[i + 1]), 0, 255, &o.type))
            o.type = -1;
    // -1 marks a type that failed the range check; it must be caught before the cast to quint8
    // below, which would turn it into 255.
    if (o.type < 0) {
        std::printf("%s", liveUsage());
        return 2;
    }
    LiveAnalyser analyser{quint8(o.type)};
    if (!parse(argc, argv, o, analyser)) {
        std::printf("%s", liveUsage());
        return 2;
    }
    analyser.analyser().setAddress(quint8(o.address));
    // With neither --extended nor --basic, the set stays as the analyser has it.
    if (o.set >= 0)
        analyser.setFrameSet(o.set ? LiveSet::Extended : LiveSet::Basic);
    analyser.setWireBaud(o.baud);
    analyser.setPeriodMs(o.period);
    analyser.setListening(o.listen);
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "cindral-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::printf("Simulated analyser, live protocol (%s set, %s): type %d, on %s\n",
                analyser.frameSet() == LiveSet::Extended ? "extended" : "basic",
                o.listen ? "listening" : "answering polls", o.type,
                qPrintable(analyser.portPath()));
    // The COM number appears twice and must agree: --com 3 prints a line beginning 3= and names
    // COM3.
    std::printf("Put these lines into Config.ini of the program folder:\n\n"
                "[Ports]\n%d=%s\n\n"
                "and choose COM%d in the options. Ctrl-C ends the simulator.\n",
                o.com, qPrintable(analyser.portPath()), o.com);
    // Into a pipe or file stdout is block-buffered, and without --verbose nothing more is printed,
    // so the port path would stay unseen until exit.
    std::fflush(stdout);

    // Counts the requests already printed: with 3 shown and 5 in the list, the next pass prints
    // indexes 3 and 4. This relies on the list only growing during the run.
    int shown = 0;
    while (!stopRequested) {
        // Sets how long a stop request or a new request line may wait, about 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!o.verbose)
            continue;
        const QList<Request> requests = analyser.requests();
        for (; shown < requests.size(); ++shown) {
            const Request &r = requests[shown];
            std::printf("%8lld ms  addr %02X  type %02X  command %04X  data %s\n",
                        static_cast<long long>(r.atMs), r.address, r.typeId, r.command(),
                        r.data.toHex(' ').constData());
        }
        std::fflush(stdout);
    }
    analyser.stop();
    return 0;
}

} // namespace sim
