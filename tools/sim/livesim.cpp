/*
 * Plays an analyser on a pseudo-terminal from a thread of its own, building its frames from values
 * that callers can change at any moment. Setters write into State under its mutex; run() copies or
 * builds what it needs under the same lock and writes to the line without it. A reply is made by
 * data(), wrapped by frame(), passed through damaged(), which may spend one queued fault on it,
 * and sent by transmit(), which also logs it. When polled, received bytes are collected into
 * requests for answer(); when listening, run() drops them and steps through the poll cycle itself.
 */
#include "tools/sim/livesim.h"
#include "tools/sim/simline.h"

#include <QSet>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr quint16 kIdentify = 0x5A00;
constexpr quint16 kAutozeroBegin = 0x8203;
constexpr quint16 kAutozeroEnd = 0x8103;
// The second status word once an autozero has returned; it stands until 8103 ends the autozero,
// whatever setStatus gives meanwhile.
constexpr qint16 kIdleWord2 = 30;
// One less than the 32 entries that four blocks of eight could carry, so loops over the blocks
// must check it.
constexpr int kRangeCount = 31;
// Where a cell read finds the code of cells 1 to 10.
constexpr int kCellAddress[10] = {76, 142, 208, 340, 406, 472, 406, 472, 406, 472};

LiveSet setOfType(quint8 typeCode)
{
    return typeCode == 12 || typeCode == 13 ? LiveSet::Extended : LiveSet::Basic;
}

// A firmware text new enough for the live polls of the type: seven
// characters for types 10 and 11, six for the others.
QByteArray firmwareOfType(quint8 typeCode)
{
    if (typeCode == 10)
        return QByteArrayLiteral("V10.016"); // 10.6
    if (typeCode == 11)
        return QByteArrayLiteral("V6.4016"); // 6.46
    // The explicit size keeps the closing NUL as the sixth character; without it the text would be
    // cut to five.
    return QByteArray("5.036\0", 6);        // 5.6
}

QByteArray defaultCells(LiveSet set)
{
    // Both texts give ten bytes, one for each cell, so putCells neither cuts nor pads them.
    if (set == LiveSet::Extended)
        return QByteArray::fromHex("0102050406070316091" "9");
    return QByteArray::fromHex("01020507ffffffffffff");
}

// Data bytes with values put at given positions.
class DataBytes {
public:
    // The size is fixed here and is the length of the reply's data. Positions that no setter
    // touches stay 0. Apart from raw(), the setters do not check their position, so a value must
    // fit: a float in 25 bytes may start at 21 at the latest.
    explicit DataBytes(int size) : bytes_(size, '\0') {}
    DataBytes &single(int at, float v)
    {
        // Copying the bits keeps the IEEE pattern, and u32() then puts them out byte by byte, so
        // positions such as 14 need no alignment.
        quint32 u;
        std::memcpy(&u, &v, 4);
        return u32(at, u);
    }
    DataBytes &u32(int at, quint32 v)
    {
        // Lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    DataBytes &u16(int at, quint16 v)
    {
        bytes_[at] = char(v & 0xFF);
        bytes_[at + 1] = char(v >> 8);
        return *this;
    }
    DataBytes &u8(int at, quint8 v)
    {
        bytes_[at] = char(v);
        return *this;
    }
    DataBytes &raw(int at, const QByteArray &b)
    {
        // Bytes beyond the end are dropped, so a long text cannot lengthen the frame.
        for (int i = 0; i < b.size() && at + i < bytes_.size(); ++i)
            bytes_[at + i] = b[i];
        return *this;
    }
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace

QByteArray liveGarbage()
{
    return QByteArray::fromHex("ff00557e13a5c381");
}

// m guards what the callers and the line's thread share. It is not recursive: data(), frame() and
// damaged() expect it held, while answer() and transmit() take it themselves and must be called
// without it.
struct LiveAnalyser::State : PtyServer {
    mutable std::mutex m;
    Analyser analyser;
    // how it talks
    bool listening = false;
    int periodMs = 100;
    bool pollsOnLine = true;
    LiveSet set;
    qint32 wireBaud = 0;
    QMap<quint16, quint16> replies = defaultReplies();
    // what it measures
    QMap<quint8, float> values;
    qint32 aux253 = 0;
    qint32 aux252 = 0;
    float pressure = 1013.2f;
    QByteArray cells;
    LiveStatus status;
    std::array<quint32, kRangeCount> range{};
    QSet<quint16> unanswered;
    LiveAutozero autozero;
    // Set by 8203 and cleared by 8103 in answer(); the status word is worked out from it on
    // demand, so no timer is needed.
    qint64 autozeroStartUs = -1; // -1: none running
    // sending
    QList<LiveFault> faults;
    // Bytes to go on the line with the pause a Split fault puts into them.
    struct Outgoing {
        QByteArray bytes;
        // -1 stands for no pause; otherwise the number of bytes sent before it.
        int pauseAfter = -1;
        qint64 pauseMs = 0;
    };
    QList<Outgoing> outbox; // pushed, not yet sent
    bool vanishAsked = false;
    // log
    QList<Request> requests;
    QList<QByteArray> sent;

    explicit State(quint8 typeCode) : analyser(typeCode, 0), set(setOfType(typeCode))
    {
        const std::pair<quint8, float> readings[] = {
            {1, 5.8f},  {2, 42.0f}, {3, 0.4f},  {4, 182.5f}, {5, 21.3f}, {6, 9.4f},
            {7, 12.0f}, {9, 1.2f},  {12, 0.0f}, {15, 0.0f},  {22, 3.1f}, {23, 0.0f},
            {24, 0.0f}, {60, 21.5f}, {61, 18.2f}, {80, 0.0f}, {131, 0.0f}, {138, 2.6f}};
        for (const auto &r : readings)
            values.insert(r.first, r.second);
        // The firmware text and the cell codes go into the plain analyser too, because it answers
        // the firmware and memory requests that the reply map does not cover.
        analyser.setFirmwareVersion(firmwareOfType(typeCode));
        putCells(defaultCells(set));
    }

    void putCells(const QByteArray &codes)
    {
        // Exactly ten codes are kept: a longer list is cut and a shorter one filled with zeros, so
        // the loop below and the 8A00 frame can count on the length.
        cells = codes.left(10).leftJustified(10, '\0');
        // Some cells share an address, so the order matters: 406 is loaded for cells 5, 7 and 9,
        // with cell 9's code last, and 472 ends with that of cell 10.
        for (int cell = 0; cell < 10; ++cell)
            analyser.loadMemory(Calibration, cells.mid(cell, 1), kCellAddress[cell]);
    }
    // A code that was never set reads as 0.
    float v(quint8 code) const { return values.value(code, 0.0f); }
    // The second status word as the autozero's timing makes it now.
    qint16 statusWord2() const
    {
        if (autozeroStartUs < 0)
            return status.statusWord2;
        const qint64 ms = (nowUs() - autozeroStartUs) / 1000;
        const auto reached = [ms](qint64 at) { return at >= 0 && ms >= at; };
        // The later stage is tested first, since both times have passed by then. With the default
        // times the set word holds at 1999 ms, the busy word from 2000 ms and the idle word from
        // 25000 ms. A time of -1 is never reached.
        if (reached(autozero.returnAfterMs))
            return kIdleWord2;
        if (reached(autozero.leaveAfterMs))
            return autozero.busyWord;
        return status.statusWord2;
    }
    QByteArray data(quint16 command) const; // under the lock
    QByteArray frame(quint16 command) const
    {
        const QByteArray d = data(command);
        // No data means that the set in use lacks the command. The empty result goes on through
        // damaged() and transmit(), which leave it alone, so nothing is sent.
        if (d.isEmpty())
            return QByteArray();
        return dataFrame(analyser.address(), analyser.typeCode(), quint8(command >> 8),
                         quint8(command & 0xFF), d);
    }

    void run();
    void answer(const QByteArray &request);
    // The frame as it goes out, the next fault applied (under the lock);
    // empty when the fault silences it.
    Outgoing damaged(const QByteArray &frame);
    void transmit(const Outgoing &out);
};

QByteArray LiveAnalyser::State::data(quint16 command) const
{
    const bool extended = set == LiveSet::Extended;
    switch (command) {
    case 0x8F00:
    case 0x8E00:
    case 0x8D00:
    case 0x8C00: {
        // The blocks count down from 8F: 8C00 gives block 3, entries 24 to 30. Its eighth place
        // would be entry 31, which the loop's second condition leaves at 0.
        const int block = 0x8F - (command >> 8);
        DataBytes d(32);
        for (int k = 0; k < 8 && 8 * block + k < kRangeCount; ++k)
            d.u32(4 * k, range[size_t(8 * block + k)]);
        return d.bytes();
    }
    case 0x8100:
        if (!extended)
            return DataBytes(32).single(0, v(1)).single(4, v(2)).single(8, v(5)).single(12, v(6))
                .single(16, v(138)).single(20, v(7)).single(24, v(9)).single(28, v(15)).bytes();
        // The float at 14 and the word at 23 are not aligned, and the last word fills bytes 23 and
        // 24 of the 25. The word comes from statusWord2(), so two replies during an autozero can
        // differ without any setter call.
        return DataBytes(25).single(8, v(80)).u16(12, quint16(status.statusWord1))
            .single(14, status.statusFloat).single(18, v(61)).u8(22, status.instrumentState)
            .u16(23, quint16(statusWord2())).bytes();
    case 0x8500:
        if (!extended)
            return DataBytes(32).single(0, v(60)).single(4, v(61)).single(8, v(131))
                .single(12, v(80)).single(16, v(3)).u16(24, quint16(status.statusWord1))
                .u8(31, status.instrumentState).bytes();
        return DataBytes(31).single(0, v(60)).u8(12, status.autozeroCount)
            .u8(22, status.autozeroFlag).u32(23, quint32(aux253)).u32(27, quint32(aux252)).bytes();
    default:
        break;
    }
    // The commands above exist in both sets, with layouts of their own where needed; those below
    // belong to the extended set alone.
    if (!extended)
        return QByteArray();
    switch (command) {
    case 0x8600:
        return DataBytes(32).single(0, v(1)).single(4, v(2)).single(8, v(4)).single(12, v(5))
            .single(16, v(6)).single(20, v(7)).single(24, v(138)).single(28, v(9)).bytes();
    case 0x8A02:
        return DataBytes(20).single(0, v(22)).single(4, v(23)).single(8, v(24))
            .single(16, v(12)).bytes();
    case 0x8700:
        return DataBytes(28).single(24, v(3)).bytes();
    case 0x8A00:
        // The factor is applied here, not in the setter: 1013.2 hPa is stored and about 10132 is
        // sent.
        return DataBytes(20).single(6, pressure * 10.0f).raw(10, cells).bytes();
    default:
        return QByteArray();
    }
}

LiveAnalyser::LiveAnalyser(quint8 typeCode) : d(std::make_unique<State>(typeCode)) {}

LiveAnalyser::~LiveAnalyser()
{
    // The thread works on State, so it has to be stopped before the members, and State with them,
    // are destroyed.
    stop();
}

bool LiveAnalyser::start(QString *error)
{
    return d->start(error, [this] { d->run(); });
}

void LiveAnalyser::stop()
{
    d->stop();
}

bool LiveAnalyser::isRunning() const
{
    return d->isRunning();
}

QString LiveAnalyser::portPath() const
{
    return d->pty.path();
}

// ------------------------------------------------------------ how it talks

void LiveAnalyser::setListening(bool on)
{
    std::lock_guard<std::mutex> l(d->m);
    d->listening = on;
}

bool LiveAnalyser::isListening() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->listening;
}

void LiveAnalyser::setPeriodMs(int ms)
{
    std::lock_guard<std::mutex> l(d->m);
    d->periodMs = std::max(ms, 0);
}

void LiveAnalyser::setPollsOnLine(bool on)
{
    std::lock_guard<std::mutex> l(d->m);
    d->pollsOnLine = on;
}

void LiveAnalyser::setFrameSet(LiveSet set)
{
    std::lock_guard<std::mutex> l(d->m);
    d->set = set;
}

LiveSet LiveAnalyser::frameSet() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->set;
}

void LiveAnalyser::setTypeCode(quint8 typeCode)
{
    std::lock_guard<std::mutex> l(d->m);
    // Type, firmware text and frame set change under one lock, so no reply mixes the old set with
    // the new type. Measured values, cell codes and the reply map stay as they are, and a set
    // chosen earlier with setFrameSet is replaced.
    d->analyser.setTypeCode(typeCode);
    d->analyser.setFirmwareVersion(firmwareOfType(typeCode));
    d->set = setOfType(typeCode);
}

quint8 LiveAnalyser::typeCode() const
{
    return d->analyser.typeCode();
}

void LiveAnalyser::setWireBaud(qint32 baud)
{
    std::lock_guard<std::mutex> l(d->m);
    d->wireBaud = std::max(baud, 0);
}

QList<quint16> LiveAnalyser::pollCycle(LiveSet set)
{
    if (set == LiveSet::Extended)
        return {0x0300, 0x0100, 0x0200, 0x0101, 0x0400, 0x0A00};
    return {0x0100, 0x0200};
}

QMap<quint16, quint16> LiveAnalyser::defaultReplies()
{
    return {{0x0100, 0x8100}, {0x0200, 0x8500}, {0x0300, 0x8600}, {0x0400, 0x8700},
            {0x0A00, 0x8A00}, {0x0101, 0x8A02}, {0x0F00, 0x8F00}, {0x0E00, 0x8E00},
            {0x0D00, 0x8D00}, {0x0C00, 0x8C00}};
}

void LiveAnalyser::setReply(quint16 poll, quint16 reply)
{
    std::lock_guard<std::mutex> l(d->m);
    if (reply == 0)
        d->replies.remove(poll);
    else
        d->replies.insert(poll, reply);
}

void LiveAnalyser::resetReplies()
{
    std::lock_guard<std::mutex> l(d->m);
    d->replies = defaultReplies();
}

QMap<quint16, quint16> LiveAnalyser::replies() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->replies;
}

// ------------------------------------------------------- what it measures

void LiveAnalyser::setValue(quint8 code, float value)
{
    std::lock_guard<std::mutex> l(d->m);
    d->values.insert(code, value);
}

float LiveAnalyser::value(quint8 code) const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->v(code);
}

void LiveAnalyser::setAuxValue(quint8 code, qint32 value)
{
    std::lock_guard<std::mutex> l(d->m);
    (code == 253 ? d->aux253 : d->aux252) = value;
}

void LiveAnalyser::setPressure(float hPa)
{
    std::lock_guard<std::mutex> l(d->m);
    d->pressure = hPa;
}

void LiveAnalyser::setCellCodes(const QByteArray &codes)
{
    std::lock_guard<std::mutex> l(d->m);
    d->putCells(codes);
}

QByteArray LiveAnalyser::cellCodes() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->cells;
}

void LiveAnalyser::setStatus(const LiveStatus &status)
{
    std::lock_guard<std::mutex> l(d->m);
    d->status = status;
}

LiveStatus LiveAnalyser::status() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->status;
}

void LiveAnalyser::setRangeValue(int index, quint32 value)
{
    std::lock_guard<std::mutex> l(d->m);
    // An index outside 0 to 30 is ignored.
    if (index >= 0 && index < kRangeCount)
        d->range[size_t(index)] = value;
}

void LiveAnalyser::setUnanswered(quint16 request, bool on)
{
    std::lock_guard<std::mutex> l(d->m);
    if (on)
        d->unanswered.insert(request);
    else
        d->unanswered.remove(request);
}

void LiveAnalyser::setAutozero(const LiveAutozero &autozero)
{
    std::lock_guard<std::mutex> l(d->m);
    d->autozero = autozero;
}

bool LiveAnalyser::autozeroRunning() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->autozeroStartUs >= 0;
}

QByteArray LiveAnalyser::replyData(quint16 command) const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->data(command);
}

QByteArray LiveAnalyser::replyFrame(quint16 command) const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->frame(command);
}

// ---------------------------------------------------------- sending unasked

void LiveAnalyser::push(quint16 command)
{
    std::lock_guard<std::mutex> l(d->m);
    // The frame is built now and waits in the outbox, so a value set afterwards does not change
    // it. A command the set lacks queues nothing and uses up no fault.
    const QByteArray f = d->frame(command);
    if (!f.isEmpty())
        d->outbox.append(d->damaged(f));
}

void LiveAnalyser::pushBytes(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> l(d->m);
    // These bytes skip damaged(), so a waiting fault stays for the next real frame.
    d->outbox.append(State::Outgoing{bytes, -1, 0});
}

// ------------------------------------------------------------------- faults

void LiveAnalyser::injectFault(const LiveFault &fault, int times)
{
    std::lock_guard<std::mutex> l(d->m);
    for (int i = 0; i < times; ++i)
        d->faults.append(fault);
}

void LiveAnalyser::clearFaults()
{
    std::lock_guard<std::mutex> l(d->m);
    d->faults.clear();
}

void LiveAnalyser::vanish()
{
    std::lock_guard<std::mutex> l(d->m);
    // Only a request: run() closes the terminal itself, so the descriptor does not go away while
    // that thread polls or writes it.
    d->vanishAsked = true;
}

Analyser &LiveAnalyser::analyser()
{
    return d->analyser;
}

// --------------------------------------------------------------------- log

QList<Request> LiveAnalyser::requests() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->requests;
}

QList<QByteArray> LiveAnalyser::sentFrames() const
{
    std::lock_guard<std::mutex> l(d->m);
    return d->sent;
}

void LiveAnalyser::clearLog()
{
    std::lock_guard<std::mutex> l(d->m);
    d->requests.clear();
    d->sent.clear();
}

// ---------------------------------------------------------------- the line

void LiveAnalyser::State::run()
{
    // Sets this thread's timer slack to one nanosecond, so that short waits between bytes are not
    // stretched by the kernel's grouping of wake-ups. It acts on the calling thread, which is why
    // it stands here.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    FrameCollector rx;
    char buf[4096];
    int step = 0;
    qint64 nextStepUs = nowUs();
    bool gone = false;
    while (!stopping) {
        bool listen;
        QList<Outgoing> pushed;
        qint64 period;
        {
            std::lock_guard<std::mutex> l(m);
            if (vanishAsked && !gone) {
                pty.close();
                gone = true;
            }
            listen = listening;
            period = qint64(periodMs) * 1000;
            // Takes the whole queue at once, in order, so that the slow sending below does not
            // hold up callers who need the lock.
            pushed.swap(outbox);
        }
        if (gone) {
            // The loop goes on idling until stop(). Whatever was pushed meanwhile has been taken
            // from the outbox and is dropped.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        for (const Outgoing &out : pushed)
            transmit(out);

        if (listen && nowUs() >= nextStepUs) {
            Outgoing poll, reply;
            {
                std::lock_guard<std::mutex> l(m);
                const QList<quint16> cycle = pollCycle(set);
                // The remainder is needed because the set may have changed since the last step:
                // step 5 of the six extended polls becomes 5 % 2 = 1 in the basic cycle.
                const quint16 command = cycle[step % cycle.size()];
                step = (step + 1) % int(cycle.size());
                // The poll is built before its reply, so it takes the first waiting fault. With
                // the polls off it stays empty and takes none, and the fault falls on the reply.
                if (pollsOnLine)
                    poll = damaged(dataFrame(analyser.address(), analyser.typeCode(),
                                             quint8(command >> 8), quint8(command & 0xFF),
                                             QByteArray()));
                reply = damaged(frame(replies.value(command, 0)));
            }
            transmit(poll);
            transmit(reply);
            // The period is added to the planned time, not to the present, so the time spent
            // sending does not slow the cycle. With a period of 0 the next step is due at once.
            nextStepUs = std::max(nextStepUs + period, period > 0 ? 0 : nowUs());
        }

        int waitMs = 20;
        // Rounded up, so 400 µs left gives 1 ms and not a spin of zero waits. The lower bound
        // matters as well, since poll() takes a negative time as endless; the upper one lets stops
        // and pushes be noticed within 20 ms.
        if (listen)
            waitMs = int(std::clamp<qint64>((nextStepUs - nowUs() + 999) / 1000, 0, 20));
        pollfd p{pty.master(), POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            continue;
        const ssize_t n = ::read(pty.master(), buf, sizeof buf);
        if (n <= 0 || listen)
            continue; // a listening analyser does not hear the program
        // One read may hold part of a frame or several; rx keeps an unfinished frame for the next
        // read.
        for (ssize_t i = 0; i < n; ++i)
            if (rx.take(buf[i]))
                answer(rx.frame());
    }
}

void LiveAnalyser::State::answer(const QByteArray &f)
{
    // The last two bytes are the checksum of everything before them, low byte first.
    const QByteArray body = f.left(f.size() - 2);
    const quint16 sum = frameChecksum(body);
    if (quint8(f[f.size() - 2]) != (sum & 0xFF) || quint8(f[f.size() - 1]) != (sum >> 8))
        return; // no acknowledgements on the live line: a bad request is not answered
    Request r;
    r.atMs = (nowUs() - startUs) / 1000;
    r.address = quint8(f[1]);
    r.typeId = quint8(f[2]);
    r.cmdl = quint8(f[3]);
    r.cmdh = quint8(f[4]);
    // Seven bytes of header and two of checksum surround the data, so a frame of nine bytes has
    // none.
    r.data = f.mid(7, f.size() - 9);
    Outgoing reply;
    {
        std::lock_guard<std::mutex> l(m);
        // Logged before the address is compared, so requests meant for another analyser appear in
        // the log too.
        requests.append(r);
        const quint8 address = analyser.address();
        if (r.address != address)
            return;
        const quint8 type = analyser.typeCode();
        // Handled before the unanswered list, so an autozero starts or ends even when its request
        // is listed there. A second 8203 starts the timing afresh.
        if (r.command() == kAutozeroBegin)
            autozeroStartUs = nowUs();
        else if (r.command() == kAutozeroEnd)
            autozeroStartUs = -1;
        if (unanswered.contains(r.command()) || r.command() == kAutozeroBegin ||
            r.command() == kAutozeroEnd)
            return;
        // The map goes first, so setReply can redirect any request, even the identify one. A
        // mapped reply that the set lacks stays silent and is not passed on to the plain analyser.
        if (replies.contains(r.command()))
            reply = damaged(frame(replies.value(r.command())));
        else if (r.command() == kIdentify)
            reply = damaged(dataFrame(address, type, 0x5A, 0x00, QByteArray(1, char(type))));
        else
            reply = damaged(analyser.answer(r));
    }
    // Outside the lock, because transmit() takes it again and sending at a wire rate can last
    // long.
    transmit(reply);
}

LiveAnalyser::State::Outgoing LiveAnalyser::State::damaged(const QByteArray &frame)
{
    Outgoing out{frame, -1, 0};
    // A frame that will not be sent must not use up a fault, which would then be missing from the
    // next real one.
    if (frame.isEmpty() || faults.isEmpty())
        return out;
    const LiveFault f = faults.takeFirst();
    switch (f.kind) {
    case LiveFault::BadChecksum:
        // The low checksum byte is the last but one. XOR with a value other than 0 changes it
        // whatever it was.
        out.bytes[out.bytes.size() - 2] = char(quint8(out.bytes[out.bytes.size() - 2]) ^ 0x5A);
        break;
    case LiveFault::Split:
        out.pauseAfter = f.position;
        out.pauseMs = f.pauseMs;
        break;
    case LiveFault::Silence:
        out.bytes.clear();
        break;
    case LiveFault::Garbage:
        out.bytes.prepend(liveGarbage());
        break;
    case LiveFault::Corrupt:
        // A position outside the frame leaves it whole, but the fault is spent.
        if (f.position >= 0 && f.position < out.bytes.size())
            out.bytes[f.position] = char(f.value);
        break;
    }
    return out;
}

void LiveAnalyser::State::transmit(const Outgoing &out)
{
    if (out.bytes.isEmpty())
        return;
    qint64 byteUs;
    {
        std::lock_guard<std::mutex> l(m);
        // Ten bits a byte, in microseconds: 9600 baud gives 10000000 / 9600 = 1041. Without a rate
        // the bytes are not spaced.
        byteUs = wireBaud > 0 ? 10000000LL / wireBaud : 0;
        // Logged before writing, so a frame can be listed while its last bytes are still on their
        // way.
        sent.append(out.bytes);
    }
    writeTimed(pty.master(), out.bytes, byteUs, out.pauseAfter, out.pauseMs, stopping);
}

} // namespace sim
