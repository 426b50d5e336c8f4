/*
 * Plays the instrument's side of a framed request-and-reply protocol on a pseudo-terminal, with
 * memory, clock and faults that can be set from outside. The server thread sits in State::run():
 * bytes go through feed(), which collects frames, to handle(), which checks and logs them, then to
 * answer(), which builds the reply, and to send(), which writes it at the pace of the chosen baud
 * rate. The public methods may be called meanwhile from other threads, so both sides share State
 * under its one mutex. That mutex is not held while the thread sleeps or writes, and code that
 * holds it must not call a function that locks it again.
 */
#include "tools/sim/analysersim.h"
#include "tools/sim/simline.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr quint8 STX = kSTX;
// As used below: ENQ opens a two-byte refusal, ACK alone accepts a command that returns no data,
// NAK alone rejects a frame with a wrong checksum, and CAN alone means busy.
constexpr quint8 ENQ = 0x05;
constexpr quint8 ACK = 0x06;
constexpr quint8 NAK = 0x15;
constexpr quint8 CAN = 0x18;
// A request whose bytes stop for this long is dropped.
constexpr qint64 kFrameGapUs = 500000;

// A refusal with its reason. answer() uses 0x20 for a foreign type code, 0x21 for an unknown
// command, 0x22 for a wrong length or memory range and 0x23 for more bytes than the buffer holds.
QByteArray enq(quint8 code)
{
    QByteArray r;
    r.append(char(ENQ));
    r.append(char(code));
    return r;
}

// Lowest byte first: 01 02 00 00 gives 513. The casts to quint8 keep bytes from 0x80 up from being
// sign-extended. The caller must have checked that four bytes are there.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

// One entry is used up by one request. The fault counts only for FaultKind and the code only for
// Failure.
struct Scripted {
    enum Kind { FaultKind, Failure } kind;
    Fault fault;
    quint8 code;
};

// A fault or a refusal that waits for a number of requests (or writes) of
// its kind first: requests of one command, or memory writes (kind 0).
template <typename What>
struct Delayed {
    quint16 kind;
    What what;
    // The requests still to be let through before the first strike; times is how often it then
    // strikes, and is above zero for an entry in a list.
    int after;
    int times;
};

// Whether the first pending entry of the kind strikes now; counts the
// request either way.
template <typename What>
bool strikes(QList<Delayed<What>> &pending, quint16 kind, What *what)
{
    // Only the first entry of a kind is counted down; a second one for the same kind starts
    // counting when the first is used up. With after = 2 and times = 1, two requests pass, the
    // third is struck and the entry is removed.
    const auto first = std::find_if(pending.begin(), pending.end(),
                                    [kind](const Delayed<What> &p) { return p.kind == kind; });
    if (first == pending.end())
        return false;
    if (first->after > 0) {
        --first->after;
        return false;
    }
    *what = first->what;
    if (--first->times <= 0)
        pending.erase(first);
    return true;
}

} // namespace

// Sizes in bytes, from which the constructor and setTypeCode() make the memories. Only Measures
// depends on the type code, which is why a change of type resizes that one alone.
qint64 deviceSize(quint8 typeCode, int device)
{
    switch (device) {
    case Calibration:
    case Configuration:
        return 2048;
    case Tags:
        return 16384;
    case Measures:
        switch (typeCode) {
        case 12:
        case 13:
            return 589823;
        case 14:
            return 65535;
        case 15:
            return 65536;
        default:
            return 16384;
        }
    default:
        return 0;
    }
}

// Everything the simulated analyser knows. The mutex guards the fields up to the receiving part,
// which belongs to the server thread alone; hungUp is atomic because it is read without the lock.
struct Analyser::State : PtyServer {
    mutable std::mutex m;
    // identity
    quint8 typeCode;
    quint8 address;
    QByteArray firmware = QByteArrayLiteral("V1.00");
    // Limits both the data of a request and the number of bytes one read may ask for.
    int bufferSize = 1024;
    // memory and state
    QByteArray mem[4];
    QList<MemoryWrite> writes;
    // The clock is kept as a start time and the moment it was set, so it runs on without being
    // ticked.
    QDateTime clockBase;
    qint64 clockSetUs = 0;
    bool remote = false;
    // Memory writes over the line are carried out only while this is true.
    bool writeTransaction = false;
    int writeTransactionValue = -1;
    // The outcome of the last write, clock, remote or transaction command that had the right
    // length. Such commands are acknowledged even when they are refused, so the other side learns
    // the outcome only by asking with 0x5A03.
    quint8 writeStatus = 0;
    // faults
    QList<Scripted> script;
    // Looked at before the general script, which keeps its entries for a later request when one of
    // these strikes.
    QList<Delayed<Fault>> commandFaults;
    QList<Delayed<quint8>> writeRefusals;
    QList<quint8> statusOverrides;
    qint64 busyForMs = 0;
    // Set until the next request arrives: the busy time starts with that request, not with the
    // call of setBusyFor().
    bool busyArmed = false;
    qint64 busyUntilUs = 0;
    // Serves for one reply and then goes back to -1.
    int pauseAfter = -1;
    qint64 pauseMs = 0;
    qint64 linkBudget = -1; // bytes the analyser may still send; -1 no limit
    bool hangUpAtEnd = false; // the budget spent, the line hangs up
    std::atomic<bool> hungUp{false};
    // Zero means that bytes take no time on the wire.
    qint32 wireBaud = 0;
    // log
    QList<Request> requests;
    int badRequests = 0;
    qint64 lastTurnaroundUs = 0;
    double turnaroundSumUs = 0;
    qint64 turnaroundCount = 0;

    // receiving (thread only)
    FrameCollector rx;
    qint64 rxLastUs = 0;
    qint64 rxFreeUs = 0; // when the last byte received ends on the wire

    void run();
    void feed(const char *bytes, int n);
    void handle(const QByteArray &frame, qint64 completeUs);
    QByteArray answer(const Request &r);
    void send(const QByteArray &bytes, qint64 completeUs, int pauseAfterBytes, qint64 pauseForMs);
    // Takes the lock itself, so it must not be called with the lock held.
    bool linkCut()
    {
        std::lock_guard<std::mutex> l(m);
        return linkBudget == 0;
    }
    // Thread only: hangs the line up once its budget is spent.
    void hangUpWhenSpent()
    {
        {
            std::lock_guard<std::mutex> l(m);
            if (!hangUpAtEnd || linkBudget != 0 || hungUp)
                return;
        }
        // Done after the lock is released. Setting hungUp afterwards makes sure that the line is
        // hung up only once.
        pty.hangUp();
        hungUp = true;
    }
    // Ten bit times for a byte with its start and stop bit: at 9600 baud 1041 microseconds.
    qint64 byteUs() const { return wireBaud > 0 ? 10000000LL / wireBaud : 0; }
    // Call with the lock held. Set to 12:00:00, it gives 12:01:30 ninety seconds later.
    QDateTime clockNow() const
    {
        return clockBase.addMSecs((nowUs() - clockSetUs) / 1000);
    }
};

Analyser::Analyser(quint8 typeCode, quint8 address) : d(std::make_unique<State>())
{
    d->typeCode = typeCode;
    d->address = address;
    // Tags and Measures start filled with 0xFF, the other two with zeros. No lock is needed, as
    // the thread does not run yet.
    for (int dev = 0; dev < 4; ++dev)
        d->mem[dev] = QByteArray(int(sim::deviceSize(typeCode, dev)),
                                 char(dev == Tags || dev == Measures ? 0xFF : 0x00));
    d->clockBase = QDateTime::currentDateTime();
    d->clockSetUs = nowUs();
}

Analyser::~Analyser()
{
    // The thread works on State through a captured pointer, so it has to end before State is
    // destroyed.
    stop();
}

bool Analyser::start(QString *error)
{
    return d->start(error, [this] { d->run(); });
}

void Analyser::stop()
{
    d->stop();
}

bool Analyser::isRunning() const
{
    return d->isRunning();
}

QString Analyser::portPath() const
{
    return d->pty.path();
}

// ----------------------------------------------------------------- identity

void Analyser::setTypeCode(quint8 typeCode)
{
    std::lock_guard<std::mutex> l(d->m);
    d->typeCode = typeCode;
    QByteArray &measures = d->mem[Measures];
    const int size = int(sim::deviceSize(typeCode, Measures));
    const int old = int(measures.size());
    // Bytes up to the smaller size are kept. resize() leaves added bytes undefined, so they are
    // set to 0xFF, as in a new memory; going from type 14 to type 12 this concerns everything from
    // offset 65535 on.
    measures.resize(size);
    if (size > old)
        std::fill(measures.begin() + old, measures.end(), char(0xFF));
}

quint8 Analyser::typeCode() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->typeCode;
}

void Analyser::setAddress(quint8 address)
{
    std::lock_guard<std::mutex> l(d->m);
    d->address = address;
}

quint8 Analyser::address() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->address;
}

void Analyser::setFirmwareVersion(const QByteArray &version)
{
    std::lock_guard<std::mutex> l(d->m);
    d->firmware = version;
}

void Analyser::setBufferSize(int bytes)
{
    std::lock_guard<std::mutex> l(d->m);
    d->bufferSize = bytes;
}

// ------------------------------------------------------------------- memory

qint64 Analyser::deviceSize(int device) const
{
    std::lock_guard<std::mutex> l(d->m);
    return device >= 0 && device < 4 ? d->mem[device].size() : 0;
}

QByteArray Analyser::memory(int device) const
{
    std::lock_guard<std::mutex> l(d->m);
    return device >= 0 && device < 4 ? d->mem[device] : QByteArray();
}

// A range that runs past the end is cut short there, so the result may be smaller than count; an
// unknown device or a negative number gives nothing.
QByteArray Analyser::memory(int device, qint64 start, qint64 count) const
{
    std::lock_guard<std::mutex> l(d->m);
    if (device < 0 || device >= 4 || start < 0 || count < 0)
        return QByteArray();
    return d->mem[device].mid(start, count);
}

// Sets the memory directly: no write transaction is needed and memoryWrites() does not show it.
// Bytes that do not fit entirely are refused and nothing is changed.
bool Analyser::loadMemory(int device, const QByteArray &bytes, qint64 start)
{
    std::lock_guard<std::mutex> l(d->m);
    if (device < 0 || device >= 4 || start < 0 || start + bytes.size() > d->mem[device].size())
        return false;
    std::copy(bytes.begin(), bytes.end(), d->mem[device].begin() + start);
    return true;
}

void Analyser::fillMemory(int device, quint8 value)
{
    std::lock_guard<std::mutex> l(d->m);
    if (device >= 0 && device < 4)
        d->mem[device].fill(char(value));
}

// Only the writes that were carried out on request over the protocol; refused ones are missing.
QList<MemoryWrite> Analyser::memoryWrites() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->writes;
}

// ------------------------------------------------------------ clock, state

QDateTime Analyser::clock() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->clockNow();
}

void Analyser::setClock(const QDateTime &when)
{
    std::lock_guard<std::mutex> l(d->m);
    d->clockBase = when;
    d->clockSetUs = nowUs();
}

bool Analyser::isRemote() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->remote;
}

void Analyser::setRemote(bool on)
{
    std::lock_guard<std::mutex> l(d->m);
    d->remote = on;
}

bool Analyser::inWriteTransaction() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->writeTransaction;
}

// Is -1 until the first transaction is opened, and keeps its value after the transaction has
// ended.
int Analyser::writeTransactionValue() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->writeTransactionValue;
}

// ------------------------------------------------------------------- faults

void Analyser::injectFault(Fault fault, int times)
{
    std::lock_guard<std::mutex> l(d->m);
    // One entry for each request to be spoilt, whatever its command; they wait behind entries
    // queued earlier.
    for (int i = 0; i < times; ++i)
        d->script.append(Scripted{Scripted::FaultKind, fault, 0});
}

void Analyser::injectFailureCode(quint8 code, int times)
{
    std::lock_guard<std::mutex> l(d->m);
    // The fault is only a filler here, since answer() looks at the code alone for this kind.
    for (int i = 0; i < times; ++i)
        d->script.append(Scripted{Scripted::Failure, Fault::Nak, code});
}

// Called with 0x5C00, Silence, 2 and 1, two memory reads are answered, the third gets no reply and
// the fourth is answered again. Other commands in between are not counted.
void Analyser::injectFaultOn(quint16 command, Fault fault, int after, int times)
{
    std::lock_guard<std::mutex> l(d->m);
    if (times > 0)
        d->commandFaults.append(Delayed<Fault>{command, fault, std::max(after, 0), times});
}

// A refused write is still acknowledged and leaves the memory unchanged; the status shows in the
// next status reply. Only writes with an open transaction and a valid range are counted.
void Analyser::refuseMemoryWrites(quint8 status, int after, int times)
{
    std::lock_guard<std::mutex> l(d->m);
    if (times > 0)
        d->writeRefusals.append(Delayed<quint8>{0, status, std::max(after, 0), times});
}

// Each entry replaces the answer to one status request; the true status stays stored and shows
// again afterwards.
void Analyser::injectWriteStatus(quint8 status, int times)
{
    std::lock_guard<std::mutex> l(d->m);
    for (int i = 0; i < times; ++i)
        d->statusOverrides.append(status);
}

// Only arms the busy time, which starts at the next request. Zero or less ends one that is already
// running.
void Analyser::setBusyFor(qint64 ms)
{
    std::lock_guard<std::mutex> l(d->m);
    d->busyForMs = ms;
    d->busyArmed = ms > 0;
    d->busyUntilUs = 0;
}

void Analyser::pauseReply(int afterBytes, qint64 ms)
{
    std::lock_guard<std::mutex> l(d->m);
    d->pauseAfter = afterBytes;
    d->pauseMs = ms;
}

// Lets that many more bytes of replies out, then nothing in either direction until restoreLink()
// or clearFaults(). Zero or less cuts at once.
void Analyser::cutLinkAfter(qint64 bytes)
{
    std::lock_guard<std::mutex> l(d->m);
    d->linkBudget = std::max<qint64>(bytes, 0);
}

// Only notes the wish; the server thread does the hanging up, after the reply that spends the
// budget or on its next round.
void Analyser::hangUpAfter(qint64 bytes)
{
    std::lock_guard<std::mutex> l(d->m);
    d->linkBudget = std::max<qint64>(bytes, 0);
    d->hangUpAtEnd = true;
}

bool Analyser::hungUp() const
{
    return d->hungUp;
}

bool Analyser::linkIsCut() const
{
    return d->linkCut();
}

// Lifts the limit, but a line that has been hung up is not opened again here and hungUp() stays
// true.
void Analyser::restoreLink()
{
    std::lock_guard<std::mutex> l(d->m);
    d->linkBudget = -1;
    d->hangUpAtEnd = false;
}

// Leaves memory, clock, stored write status, baud rate and log as they are.
void Analyser::clearFaults()
{
    std::lock_guard<std::mutex> l(d->m);
    d->script.clear();
    d->commandFaults.clear();
    d->writeRefusals.clear();
    d->statusOverrides.clear();
    d->busyArmed = false;
    d->busyUntilUs = 0;
    d->pauseAfter = -1;
    d->linkBudget = -1;
    d->hangUpAtEnd = false;
}

void Analyser::setWireBaud(qint32 baud)
{
    std::lock_guard<std::mutex> l(d->m);
    d->wireBaud = std::max(baud, 0);
}

qint32 Analyser::wireBaud() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->wireBaud;
}

// -------------------------------------------------------------------- log

QList<Request> Analyser::requests() const
{
    // Requests for other addresses are in the log too; frames with a wrong checksum are only
    // counted, by badRequestCount().
    std::lock_guard<std::mutex> l(d->m);
    return d->requests;
}

int Analyser::requestCount() const
{
    std::lock_guard<std::mutex> l(d->m);
    return int(d->requests.size());
}

// The count of bad requests and the turnaround figures start afresh as well.
void Analyser::clearRequests()
{
    std::lock_guard<std::mutex> l(d->m);
    d->requests.clear();
    d->badRequests = 0;
    d->lastTurnaroundUs = 0;
    d->turnaroundSumUs = 0;
    d->turnaroundCount = 0;
}

int Analyser::badRequestCount() const
{
    // Counts wrong checksums only, not requests dropped because the rest of their bytes never
    // came.
    std::lock_guard<std::mutex> l(d->m);
    return d->badRequests;
}

qint64 Analyser::lastTurnaroundUs() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->lastTurnaroundUs;
}

double Analyser::meanTurnaroundUs() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->turnaroundCount ? d->turnaroundSumUs / double(d->turnaroundCount) : 0.0;
}

// Carries out a request without the line. It changes memory and uses up faults just like a
// received one, but it is not logged and its address is not compared.
QByteArray Analyser::answer(const Request &request)
{
    std::lock_guard<std::mutex> l(d->m);
    return d->answer(request);
}

// ---------------------------------------------------------- the analyser

void Analyser::State::run()
{
    // Wire timing needs wake-ups close to the byte times.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    char buf[4096];
    while (!stopping) {
        hangUpWhenSpent();
        // The wait is limited to 20 ms so that a stop or a due hang-up is noticed on a silent
        // line.
        pollfd p{pty.master(), POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0)
            continue;
        const ssize_t n = ::read(pty.master(), buf, sizeof buf);
        if (n <= 0)
            continue;
        // Tested after reading: the bytes are taken off the line and thrown away, so they are not
        // answered late once the link is restored.
        if (linkCut())
            continue; // nothing reaches a cut link
        feed(buf, int(n));
    }
}

void Analyser::State::feed(const char *bytes, int n)
{
    const qint64 now = nowUs();
    qint64 bt;
    {
        std::lock_guard<std::mutex> l(m);
        bt = byteUs();
    }
    // The gap is measured between two reads, before the new bytes are taken, so that these begin a
    // fresh request instead of completing the abandoned one.
    if (rx.isCollecting() && now - rxLastUs > kFrameGapUs)
        rx.drop(); // the rest of that request never came
    rxLastUs = now;
    for (int i = 0; i < n; ++i) {
        // On a timed wire a byte has arrived only once its time is over.
        rxFreeUs = std::max(rxFreeUs, now) + bt;
        // At 9600 baud, ten bytes that arrive in a single read are complete 10410 microseconds
        // later. A frame may end in the middle of the buffer; the bytes behind it are taken up
        // when handle() returns.
        if (rx.take(bytes[i]))
            handle(rx.frame(), rxFreeUs);
    }
}

void Analyser::State::handle(const QByteArray &frame, qint64 completeUs)
{
    // Waits until the request would have ended on a real wire, in steps of at most 50 ms so that
    // stop() is not held up.
    while (completeUs > nowUs() && !stopping)
        sleepUntilUs(std::min(completeUs, nowUs() + 50000));

    // The sum covers the frame without its last two bytes, which hold it with the low byte first.
    const quint16 sum = frameChecksum(frame.left(frame.size() - 2));
    QByteArray reply;
    int pauseAt = -1;
    qint64 pauseFor = 0;
    {
        std::lock_guard<std::mutex> l(m);
        const bool good = quint8(frame[frame.size() - 2]) == (sum & 0xFF) &&
                          quint8(frame[frame.size() - 1]) == (sum >> 8);
        if (!good) {
            // Rejected whatever address it carries, since no field of a damaged frame can be
            // relied on; it is not logged either.
            ++badRequests;
            reply = QByteArray(1, char(NAK));
        } else {
            Request r;
            r.atMs = (nowUs() - startUs) / 1000;
            r.address = quint8(frame[1]);
            r.typeId = quint8(frame[2]);
            r.cmdl = quint8(frame[3]);
            r.cmdh = quint8(frame[4]);
            // Seven bytes stand before the data and two checksum bytes after it, so a frame of 12
            // bytes carries 3.
            r.data = frame.mid(7, frame.size() - 9);
            requests.append(r);
            // Compared only after logging. No reply goes out, not even a refusal, because the
            // request is meant for somebody else on the line.
            if (r.address != address)
                return; // another analyser's request
            reply = answer(r);
        }
        // A request that gets no answer does not use up the pause.
        if (!reply.isEmpty() && pauseAfter >= 0) {
            pauseAt = pauseAfter;
            pauseFor = pauseMs;
            pauseAfter = -1;
        }
    }
    // Sent after the lock is released: send() takes it itself, and a slow reply would otherwise
    // block the public methods for its whole length.
    if (!reply.isEmpty())
        send(reply, completeUs, pauseAt, pauseFor);
}

// The reply to a request for this analyser (under the lock).
QByteArray Analyser::State::answer(const Request &r)
{
    const qint64 now = nowUs();
    // The first request after setBusyFor() starts the busy time and is itself turned away.
    // Requests refused as busy use up no scripted faults.
    if (busyArmed) {
        busyArmed = false;
        busyUntilUs = now + busyForMs * 1000;
    }
    if (now < busyUntilUs)
        return QByteArray(1, char(CAN));

    bool badChecksum = false;
    // A fault waiting for this command goes first, then the general script.
    Scripted s{Scripted::FaultKind, Fault::Nak, 0};
    bool scripted = false;
    if (strikes(commandFaults, r.command(), &s.fault)) {
        scripted = true;
    } else if (!script.isEmpty()) {
        // Taken off the list by whatever request comes next.
        s = script.takeFirst();
        scripted = true;
    }
    if (scripted) {
        // This and the faults below return before the command is looked at, so it has no effect on
        // memory or state. BadChecksum is the exception: the command is carried out and only its
        // reply is spoilt.
        if (s.kind == Scripted::Failure)
            return enq(s.code);
        switch (s.fault) {
        case Fault::Nak:
            return QByteArray(1, char(NAK));
        case Fault::Busy:
            return QByteArray(1, char(CAN));
        case Fault::Silence:
            return QByteArray();
        case Fault::Garbage:
            return QByteArrayLiteral("GARBAGE?");
        case Fault::WrongTypeCode:
            return enq(0x20);
        case Fault::UnknownCommand:
            return enq(0x21);
        case Fault::BadChecksum:
            badChecksum = true;
            break;
        }
    }

    // This command alone also accepts 0xFF in place of the type code, so the type can be asked for
    // before it is known.
    const bool identify = r.command() == 0x5A00;
    QByteArray reply;
    if (r.typeId != typeCode && !(identify && r.typeId == 0xFF)) {
        reply = enq(0x20);
    } else if (r.data.size() > bufferSize) {
        reply = enq(0x23);
    } else {
        // Repeats the type byte and the command of the request. Asked with 0xFF, the frame
        // therefore carries 0xFF, and the real type code is in its data.
        auto data = [&](const QByteArray &bytes) {
            return dataFrame(address, r.typeId, r.cmdh, r.cmdl, bytes);
        };
        const QByteArray ack(1, char(ACK));
        const int n = int(r.data.size());
        switch (r.command()) {
        case 0x5A00:
            reply = n == 0 ? data(QByteArray(1, char(typeCode))) : enq(0x22);
            break;
        case 0x5A01:
            reply = n == 0 ? data(firmware) : enq(0x22);
            break;
        case 0x5A03: {
            // An injected status is reported once in place of the stored one, which it does not
            // change.
            quint8 status = writeStatus;
            if (!statusOverrides.isEmpty())
                status = statusOverrides.takeFirst();
            reply = n == 0 ? data(QByteArray(1, char(status))) : enq(0x22);
            break;
        }
        case 0x5C00: {
            if (n != 7) {
                reply = enq(0x22);
                break;
            }
            const int device = quint8(r.data[0]);
            const quint32 start = le32(r.data, 1);
            // The seven bytes are device, start in four and count in two, low bytes first: 1, 0 1
            // 0 0, 16 0 asks for 16 bytes at 256 of device 1. The range check below adds in 64
            // bits, because a start near 0xFFFFFFFF would wrap around in 32 and pass.
            const int count = quint8(r.data[5]) | quint8(r.data[6]) << 8;
            if (count > bufferSize)
                reply = enq(0x23);
            else if (device > 3 || qint64(start) + count > mem[device].size())
                reply = enq(0x22);
            else
                reply = data(mem[device].mid(start, count));
            break;
        }
        case 0x5E00: {
            if (n != 0) {
                reply = enq(0x22);
                break;
            }
            const QDateTime c = clockNow();
            // Five bytes without seconds and with a two-digit year: 5 March 2024, 14:07 is sent as
            // 5, 3, 24, 14, 7.
            QByteArray b;
            b.append(char(c.date().day()));
            b.append(char(c.date().month()));
            b.append(char(c.date().year() % 100));
            b.append(char(c.time().hour()));
            b.append(char(c.time().minute()));
            reply = data(b);
            break;
        }
        case 0xDC00: {
            if (n < 5) {
                reply = enq(0x22);
                break;
            }
            const int device = quint8(r.data[0]);
            const quint32 start = le32(r.data, 1);
            // The data follow the five bytes of device and start. The tests below run in a fixed
            // order, so a write outside a transaction is reported with status 3 even if its range
            // is wrong too.
            const QByteArray bytes = r.data.mid(5);
            quint8 refusal = 0;
            if (!writeTransaction) {
                writeStatus = 3;
            } else if (device > 3 || qint64(start) + bytes.size() > mem[device].size()) {
                writeStatus = 4;
            } else if (strikes(writeRefusals, 0, &refusal)) {
                writeStatus = refusal;
            } else {
                std::copy(bytes.begin(), bytes.end(), mem[device].begin() + start);
                writes.append(MemoryWrite{device, start, bytes});
                writeStatus = 0;
            }
            reply = ack;
            break;
        }
        case 0xDE00: {
            if (n != 5) {
                reply = enq(0x22);
                break;
            }
            // Day, month, year after 2000, hour, minute, in the order in which 0x5E00 sends them.
            // The seconds start at zero, and no write transaction is needed.
            const QDate date(2000 + quint8(r.data[2]), quint8(r.data[1]), quint8(r.data[0]));
            const QTime time(quint8(r.data[3]), quint8(r.data[4]));
            if (!date.isValid() || !time.isValid()) {
                writeStatus = 4;
            } else {
                clockBase = QDateTime(date, time);
                clockSetUs = now;
                writeStatus = 0;
            }
            reply = ack;
            break;
        }
        case 0xDF00:
            if (n != 0) {
                reply = enq(0x22);
                break;
            }
            // Only closes the transaction. The writes took effect as they came in, so nothing is
            // left to be stored.
            writeTransaction = false;
            writeStatus = 0;
            reply = ack;
            break;
        case 0xDF01:
            if (n != 1) {
                reply = enq(0x22);
                break;
            }
            // Opening a second time without closing is accepted and just replaces the value.
            writeTransaction = true;
            writeTransactionValue = quint8(r.data[0]);
            writeStatus = 0;
            reply = ack;
            break;
        case 0xDF02:
            if (n != 1) {
                reply = enq(0x22);
                break;
            }
            // Values other than 0 and 1 leave the remote state alone, and as with the other writes
            // only the status tells.
            if (quint8(r.data[0]) > 1) {
                writeStatus = 4;
            } else {
                remote = r.data[0] == 1;
                writeStatus = 0;
            }
            reply = ack;
            break;
        default:
            reply = enq(0x21);
            break;
        }
    }

    if (badChecksum) {
        // A one-byte reply or a refusal has no checksum to spoil, so an empty data frame goes out
        // in its place. Flipping bits with a value other than zero makes sure that the sum really
        // differs.
        if (quint8(reply[0]) != STX)
            reply = dataFrame(address, r.typeId, r.cmdh, r.cmdl, QByteArray());
        reply[reply.size() - 2] = char(quint8(reply[reply.size() - 2]) ^ 0x5A);
    }
    return reply;
}

void Analyser::State::send(const QByteArray &bytes, qint64 completeUs, int pauseAfterBytes,
                           qint64 pauseForMs)
{
    QByteArray out = bytes;
    qint64 bt;
    {
        std::lock_guard<std::mutex> l(m);
        bt = byteUs();
        // A cut link lets through only what is left of its budget.
        if (linkBudget >= 0) {
            // With 10 bytes left, a reply of 25 is cut to its first 10 and the budget is then
            // zero, which linkCut() reports from there on.
            if (out.size() > linkBudget)
                out.truncate(int(linkBudget));
            linkBudget -= out.size();
        }
        if (out.isEmpty())
            return;
        // From the end of the request on the wire to the moment before the reply is written, so
        // the time the bytes themselves take is not in it. A reply swallowed by a cut link does
        // not count.
        const qint64 turnaround = nowUs() - completeUs;
        lastTurnaroundUs = turnaround;
        turnaroundSumUs += double(turnaround);
        ++turnaroundCount;
    }
    writeTimed(pty.master(), out, bt, pauseAfterBytes, pauseForMs, stopping);
    // Hangs up straight after the last permitted byte instead of waiting for the next round of
    // run().
    hangUpWhenSpent();
}

} // namespace sim
