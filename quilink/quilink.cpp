/*
 * Runs the request and reply exchange with instruments on one serial line, directly or through an
 * infrared adapter. A caller defines a flow, opens the port and calls SendFrame(); guarded() wraps
 * the work, transaction() checks and builds the frame, and engine() repeats sendBytes() and
 * receive() until an answer settles the request, four attempts fail or the busy time is over.
 * Reply data ends in lastRcvFrame_, which the next exchange replaces. A flow whose attempts ran
 * out is disconnected and refuses requests until SetFlowConnected(). Cancelling sets flags that
 * the waits poll, so it takes effect at their next check.
 */
#include "quilink/quilink.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <new>

namespace {

// Adapter rate codes: the byte the infrared adapter takes to switch rates.
quint8 adapterRateCode(const QString &rate)
{
    // The rate must match a row exactly, so "9600 " finds nothing. No row holds 0, which leaves 0
    // free to mean a rate the adapter cannot take.
    static const struct {
        const char *rate;
        quint8 code;
    } table[] = {{"1200", 0x1C},  {"2400", 0x1A},  {"4800", 0x18},  {"9600", 0x16},
                 {"19200", 0x13}, {"38400", 0x12}, {"57600", 0x11}, {"115200", 0x10}};
    for (const auto &row : table)
        if (rate == QLatin1String(row.rate))
            return row.code;
    return 0;
}

// The number a rate text starts with ("9600" 9600, "abc" 0).
qint64 leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qint64 value = 0;
    for (const QChar c : t) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        // Stops long before qint64 could overflow; what is returned then is still far above any
        // rate in the table.
        if (value > 100000000)
            break;
    }
    return value;
}

constexpr qint64 kReplyLimitMs = 1000; // longest pause inside a reply
// Besides the limit on each pause, a reply must keep pace with the line:
// its k-th byte (the request's bytes counted first: on a plain line their
// sending counts against the wait) is due within two reply limits (one for
// the analyser to start answering, one for the pauses inside) and twice the
// line time of k bytes, from the moment the wait began. A reply of any
// length is taken at any rate, while a line that trickles bytes, or a
// header that announces more than comes, fails the attempt in seconds.
constexpr qint64 kPaceSlackMs = 2 * kReplyLimitMs;
constexpr qint64 kPaceFactor = 2;
constexpr qint64 kDsrLimitMs = 1000;   // longest wait for the adapter's DSR to drop
constexpr qint64 kAbortSliceMs = 20;   // longest sleep while an abort flag is watched
constexpr int kAttempts = 4;
constexpr qint32 kErrOverflow = 6;
constexpr qint32 kErrOutOfMemory = 7;
constexpr qint32 kErrFailure = 5;

} // namespace

Quilink::Quilink(QObject *host) : Quilink(platform::createSerialPort(), host) {}

Quilink::Quilink(std::unique_ptr<platform::SerialPort> port, QObject *host)
    : QObject(host), host_(host), port_(std::move(port))
{
    // The filter lets eventFilter() see the host's Close event. Without a host, HostUnloading()
    // has to be called directly.
    if (host_)
        host_->installEventFilter(this);
}

Quilink::~Quilink()
{
    if (port_)
        port_->close();
}

// ------------------------------------------------------------- properties

void Quilink::setBaudRate(const QString &rate)
{
    try {
        // The new rate is kept only once the adapter took it and the port
        // runs at it.
        if (port_->isOpen() && infrared_)
            programAdapter(rate);
        // Comes after the adapter's change because the rate code must go out at the old rate. The
        // port parses the text, so a malformed rate raises here and baudRate_ stays as it was.
        port_->setSettings(rate + QStringLiteral(",n,8,1"));
        baudRate_ = rate;
    } catch (const QuilinkError &) {
        throw;
    } catch (const platform::Error &e) {
        // Port errors keep their number but change type, so callers catch just QuilinkError. This
        // setter throws whatever raiseErrors_ says.
        throw QuilinkError(e.number(), e.description());
    }
}

void Quilink::setInfrared(bool on)
{
    // Switching on needs the adapter's power-up and rate sequence, which runs while the port is
    // being opened.
    if (on && !infrared_ && port_->isOpen())
        raise(QLerr_cannotchange);
    infrared_ = on;
}

void Quilink::setLastRcvFrame(const QByteArray &)
{
    raise(QLerr_readonlyproperty);
}

// ------------------------------------------------------------------ flows

qint32 Quilink::Defineflow(quint8 Addr, quint8 IDinstr)
{
    return guarded([&] {
        // A second definition is refused even with the same type; release the address first to
        // change its type. A new flow starts connected.
        if (flows_.contains(Addr))
            raise(QLerr_flowalreadydefined, Addr);
        flows_.insert(Addr, Flow{IDinstr, true});
    });
}

bool Quilink::Checkflow(quint8 Addr) const
{
    return flows_.contains(Addr);
}

qint32 Quilink::Releaseflow(quint8 Addr)
{
    // Releasing an address that has no flow is no error.
    flows_.remove(Addr);
    return 0;
}

bool Quilink::FlowIsConnected(quint8 Addr) const
{
    const auto it = flows_.constFind(Addr);
    return it != flows_.constEnd() && it->connected;
}

qint32 Quilink::SetFlowConnected(quint8 Addr)
{
    return guarded([&] {
        const auto it = flows_.find(Addr);
        if (it == flows_.end())
            raise(QLerr_flownotdefined, Addr);
        // Undoes the disconnection that engine() sets when its attempts run out.
        it->connected = true;
    });
}

// --------------------------------------------------------------- requests

void Quilink::CancelSendFrame()
{
    cancel_ = true;
}

qint32 Quilink::SendFrame(quint8 Addr, quint8 cmdh, quint8 cmdl, const QByteArray &DataBuff)
{
    return guarded([&] {
        // Cleared at the start, so a cancel left over from an earlier request does not end this
        // one.
        cancel_ = false;
        transaction(Addr, cmdh, cmdl, DataBuff);
        Q_EMIT FrameCompletedOK(Addr);
    });
}

qint32 Quilink::SendTXFrame_wresponse(quint8 Addr, quint8 cmdh, quint8 cmdl,
                                      const QByteArray &DataBuff)
{
    return guarded([&] {
        // The high bit of cmdh marks a write command: 0x92 passes, 0x12 is refused before anything
        // is sent.
        if (!(cmdh & 0x80))
            raise(QLerr_nottxcommand, Addr, cmdh, cmdl);
        cancel_ = false;
        transaction(Addr, cmdh, cmdl, DataBuff);
        // A second exchange fetches the result of the write, and its reply replaces the first one
        // in lastRcvFrame_. If the first exchange fails, this one is not sent.
        transaction(Addr, 0x5A, 0x03, QByteArray());
        // A status reply without data (an acknowledgement) tells nothing:
        // it is an undefined response, written as code FF.
        if (lastRcvFrame_.isEmpty())
            raise(QLerrRESP_NOTDEFINED, Addr, cmdh, cmdl, 0, 0, 0xFF);
        const quint8 status = quint8(lastRcvFrame_[0]);
        // raise() throws, so the cases need no break. The errors name the caller's command, not
        // the status query 5A03.
        switch (status) {
        case 0:
            break;
        case 1:
            raise(QLerrRESP_WRITETOREADONLY, Addr, cmdh, cmdl);
        case 2:
            raise(QLerrRESP_PERIPHERROR, Addr, cmdh, cmdl);
        case 3:
            raise(QLerrRESP_STATUSERROR, Addr, cmdh, cmdl);
        case 4:
            raise(QLerrRESP_OUTOFRANGE, Addr, cmdh, cmdl);
        default:
            raise(QLerrRESP_NOTDEFINED, Addr, cmdh, cmdl, 0, 0, status);
        }
        Q_EMIT FrameCompletedOK(Addr);
    });
}

void Quilink::transaction(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &data)
{
    // These checks run before lastRcvFrame_ is cleared: a closed port, an unknown flow or an
    // overlong request leaves the previous reply readable, while a disconnected flow does not.
    if (!port_->isOpen())
        raise(QLerr_devicenotopened, addr);
    const auto it = flows_.constFind(addr);
    if (it == flows_.constEnd())
        raise(QLerr_flownotdefined, addr);
    if (data.size() > QuilinkFrame::kMaxRequestData)
        throw platform::Error(kErrOverflow, QStringLiteral("Overflow"));
    QuilinkFrame request;
    request.address = addr;
    request.typeId = it->typeId;
    request.cmdh = cmdh;
    request.cmdl = cmdl;
    request.data = data;
    const QByteArray frame = request.toBytes();
    lastRcvFrame_.clear();
    if (!it->connected)
        raise(QLerr_flowdisconnected, addr);
    engine(addr, frame);
}

void Quilink::engine(quint8 addr, const QByteArray &frame)
{
    // The type and command are read back from the frame for the error texts; the low command byte
    // stands before the high one.
    const quint8 typeId = quint8(frame[2]);
    const quint8 cmdl = quint8(frame[3]);
    const quint8 cmdh = quint8(frame[4]);
    lastRcvFrame_.clear();
    const qint64 start = port_->nowMs();
    int attempts = 0;
    Outcome last = Outcome::Timeout;
    QByteArray reply;
    quint8 failCode = 0;
    for (;;) {
        // Empties the input before each attempt, so late bytes from the previous one are not read
        // as the start of the new reply.
        port_->discardInput();
        if (attempts >= kAttempts) {
            // Looked up again, as events handled during the waits may have released the flow.
            const auto it = flows_.find(addr);
            if (it != flows_.end())
                it->connected = false;
            switch (last) {
            case Outcome::Refused:
                raise(QLerr_nakerror, addr);
            case Outcome::LineError:
                raise(QLerr_hardwareerror, addr);
            case Outcome::AdapterNotReady:
                raise(QLerr_DSRerror, addr);
            case Outcome::BadChecksum:
                raise(QLerr_checksumerror, addr);
            case Outcome::Busy:
                raise(QLerr_busytoolong, addr, cmdh, cmdl);
            default:
                raise(QLerr_timeouterror, addr);
            }
        }

        Outcome outcome = sendBytes(frame);
        if (outcome == Outcome::Ready)
            outcome = receive(reply, failCode, int(frame.size()));

        // A busy answer starts the count over, so an instrument may stay busy longer than four
        // attempts. Once busyTimeout_ seconds have passed since the start, the count jumps to its
        // limit and the top of the loop raises the busy error. With a timeout of 10, that is the
        // first busy answer after 10000 ms.
        if (outcome == Outcome::Busy)
            attempts = port_->nowMs() - start > qint64(busyTimeout_) * 1000 ? kAttempts : 0;
        else
            ++attempts;
        last = outcome;

        switch (outcome) {
        case Outcome::Acknowledged:
            return;
        case Outcome::Data: {
            // Low byte first: 0x04, 0x01 is 260. The count also cuts off any bytes that were
            // received behind the reply.
            const int count = quint8(reply[5]) | (quint8(reply[6]) << 8);
            lastRcvFrame_.append(reply.mid(QuilinkFrame::kHeaderSize, count));
            return;
        }
        case Outcome::FailureReport:
            // The instrument understood enough to answer, so the request is not repeated and the
            // flow stays connected.
            switch (failCode) {
            case 0x20:
                raise(QLerrFAIL_ID, addr, cmdh, cmdl, typeId);
            case 0x21:
                raise(QLerrFAIL_CMDUNKNOW, addr, cmdh, cmdl);
            case 0x22:
                raise(QLerrFAIL_ERRORNUMBERDATA, addr, cmdh, cmdl);
            case 0x23:
                raise(QLerrFAIL_TOOMANYDATAFORFLOW, addr);
            default:
                raise(QLerrFAIL_NOTDEFINED, addr, cmdh, cmdl, typeId, failCode);
            }
        case Outcome::Cancelled:
            raise(QLerr_cancelledsend, addr);
        case Outcome::Exiting:
            raise(QLerr_abortsend, addr);
        default:
            break; // try again
        }
    }
}

Quilink::Outcome Quilink::sendBytes(const QByteArray &frame)
{
    if (!infrared_) {
        port_->write(frame);
        return Outcome::Ready;
    }
    // Through the adapter each byte waits for the adapter to be ready.
    for (const char byte : frame) {
        // A low DSR means ready. Waiting before each byte also lets a cancel stop the frame
        // halfway.
        const Outcome ready = dsrWait(kDsrLimitMs, true);
        if (ready != Outcome::Ready)
            return ready;
        port_->write(QByteArray(1, byte));
    }
    return Outcome::Ready;
}

// Reads one reply in phases: the first byte decides whether the answer is complete, is followed by
// a failure code, or is a frame with header and body. wanted is the number of bytes the present
// phase still needs before it reads.
Quilink::Outcome Quilink::receive(QByteArray &reply, quint8 &failCode, int requestSize)
{
    enum class Phase { FirstByte, FailureCode, Header, Body };
    reply.clear();
    Phase phase = Phase::FirstByte;
    int wanted = 1;
    const Pace pace{port_->nowMs(), requestSize, lineBaud()};
    // Bytes that are no reply are collected until the line is silent, and
    // for no longer than the reply limit after the first of them, so that a
    // stream of noise cannot hold the request.
    qint64 noiseDeadline = -1;
    for (;;) {
        const Outcome waited = byteWait(wanted, kReplyLimitMs,
                                        phase == Phase::FirstByte ? noiseDeadline : -1,
                                        pace, reply.size());
        if (waited != Outcome::Ready)
            return waited;
        // The first byte is read alone because its value decides what follows; later phases take
        // everything that is there.
        const QByteArray taken = port_->read(phase == Phase::FirstByte ? 1 : 0);
        if (taken.isEmpty())
            continue;
        reply.append(taken);
        if (port_->takeLineError() >= 1001)
            return Outcome::LineError;

        switch (phase) {
        case Phase::FirstByte:
            // reply[0] stays the first byte received. Once that is noise, a later STX does not
            // start a reply, and the attempt ends by timeout and is repeated.
            switch (quint8(reply[0])) {
            case QuilinkFrame::kNAK:
                return Outcome::Refused;
            case QuilinkFrame::kCAN:
                return Outcome::Busy;
            case QuilinkFrame::kACK:
                return Outcome::Acknowledged;
            case QuilinkFrame::kENQ:
                phase = Phase::FailureCode;
                wanted = 1;
                break;
            case QuilinkFrame::kSTX:
                phase = Phase::Header;
                // Address, type, two command bytes and two count bytes.
                wanted = 6;
                break;
            default:
                // Noise: also when it floods in faster than it is taken.
                if (noiseDeadline < 0)
                    noiseDeadline = port_->nowMs() + kReplyLimitMs;
                else if (port_->nowMs() > noiseDeadline)
                    return Outcome::Timeout;
                wanted = 1;
                break;
            }
            break;
        case Phase::FailureCode:
            failCode = quint8(taken[0]);
            return Outcome::FailureReport;
        case Phase::Header: {
            const int count = quint8(reply[5]) | (quint8(reply[6]) << 8);
            if (count > QuilinkFrame::kMaxReplyData)
                return Outcome::BadChecksum; // no reply can be that long
            // Body bytes may have come along with the header. With count 10 and 9 bytes taken, 3
            // belong to the body, so 10 + 2 - 3 = 9 are still missing; the 2 are the bytes after
            // the data.
            wanted = count + 2 - (int(taken.size()) - 6);
            phase = Phase::Body;
            // Zero or less means the whole reply is in already; waiting for more would serve
            // nothing.
            if (wanted > 0)
                break;
            return QuilinkFrame::checksumOk(reply) ? Outcome::Data : Outcome::BadChecksum;
        }
        case Phase::Body:
            return QuilinkFrame::checksumOk(reply) ? Outcome::Data : Outcome::BadChecksum;
        }
    }
}

Quilink::Outcome Quilink::pollFlags()
{
    // Events run first, since a handler may set the very flags tested below.
    if (permitsEvents_)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (aborted())
        return Outcome::Cancelled;
    if (cancel_)
        return exiting_ ? Outcome::Exiting : Outcome::Cancelled;
    return Outcome::Ready;
}

qint64 Quilink::Pace::dueMs(qint64 bytes) const
{
    // Ten bits a byte. At 9600 baud with a 10-byte request, the first reply byte is due 2000 + 2 *
    // 11 * 10000 / 9600 = 2022 ms after the start.
    return startMs + kPaceSlackMs + kPaceFactor * (requestBytes + bytes) * 10 * 1000 / baud;
}

// Waits until n bytes are buffered, without taking them. It gives up after limitMs without a new
// byte, or when the pace or the caller's deadline is missed; a negative deadline means none.
Quilink::Outcome Quilink::byteWait(int n, qint64 limitMs, qint64 deadline, const Pace &pace,
                                   qint64 replyBytes)
{
    if (n <= 0)
        return Outcome::Ready;
    qint64 mark = port_->nowMs();
    int seen = 0;
    for (;;) {
        const int buffered = port_->bytesWaiting();
        if (buffered != seen) {
            seen = buffered;
            mark = port_->nowMs();
        }
        // Tested before the flags, so bytes that have arrived are used even if a cancel is
        // pending.
        if (buffered >= n)
            return Outcome::Ready;
        const Outcome flags = pollFlags();
        if (flags != Outcome::Ready)
            return flags;
        // The next byte is due by the pace, and by the caller's deadline.
        qint64 end = pace.dueMs(replyBytes + buffered + 1);
        if (deadline >= 0)
            end = std::min(end, deadline);
        const qint64 now = port_->nowMs();
        if (now - mark > limitMs || now > end)
            return Outcome::Timeout;
        // The extra millisecond carries the clock past the limit, as the tests above use ">":
        // after 400 ms of silence and a limit of 1000, waiting 601 ends at 1001.
        qint64 wait = std::min(limitMs - (now - mark) + 1, end - now + 1);
        // Short slices keep windows responsive and an abort flag noticed while the line is silent.
        if (permitsEvents_)
            wait = std::min<qint64>(wait, 10);
        if (abort_)
            wait = std::min(wait, kAbortSliceMs);
        port_->waitForInput(wait);
    }
}

Quilink::Outcome Quilink::dsrWait(qint64 limitMs, bool withCancel)
{
    const qint64 start = port_->nowMs();
    for (;;) {
        // Tested before flags and time, so a line that is already low costs no wait.
        if (!port_->dsr())
            return Outcome::Ready;
        if (withCancel) {
            const Outcome flags = pollFlags();
            if (flags != Outcome::Ready)
                return flags;
        }
        if (port_->nowMs() - start > limitMs)
            return Outcome::AdapterNotReady;
        port_->sleepMs(1);
    }
}

// ------------------------------------------------------------------- port

qint32 Quilink::OpenCom()
{
    return guarded([&] {
        if (!port_->isOpen())
            openSequence();
    });
}

void Quilink::CloseCom()
{
    try {
        port_->close();
    } catch (const platform::Error &e) {
        throw QuilinkError(e.number(), e.description());
    }
}

qint32 Quilink::RefreshCom()
{
    return guarded([&] {
        if (!port_->isOpen())
            return;
        // A closed port stays closed; an open one is reopened, which is how a changed comPort_
        // takes effect.
        port_->close();
        openSequence();
    });
}

bool Quilink::isPortOpen() const
{
    return port_->isOpen();
}

void Quilink::openSequence()
{
    // A failure at any step closes the port again: no half-open port.
    try {
        // The port is still closed, so these are stored and applied by open().
        port_->setDtr(false);
        port_->setRts(false);
        if (infrared_) {
            // The adapter is first addressed at 9600; programAdapter() then moves it to baudRate_,
            // and the setSettings() below makes the port follow.
            port_->setSettings(QStringLiteral("9600,n,8,1"));
            port_->open(comPort_);
            powerUpAdapter();
            programAdapter(baudRate_);
        } else {
            port_->open(comPort_);
        }
        port_->setSettings(baudRate_ + QStringLiteral(",n,8,1"));
    } catch (...) {
        port_->close();
        throw;
    }
}

// Needs an open port and takes at least 3.4 seconds in all. An abort during a pause raises, and
// openSequence() then closes the port.
void Quilink::powerUpAdapter()
{
    port_->setDtr(true);
    pause(3000);
    port_->setRts(false);
    pause(200);
    port_->setRts(true);
    pause(200);
}

void Quilink::programAdapter(const QString &rate)
{
    const quint8 code = adapterRateCode(rate);
    if (leadingNumber(rate) < 1200 || code == 0)
        raise(QLerr_invalidbaud);
    // Earlier output must have left at the present rate before DTR drops, or the adapter would
    // meet it while expecting a rate code.
    drainOutput();
    pause(20);
    port_->setDtr(false);
    pause(20);
    // With false, pollFlags() is not called, so no events run and cancel_ is not looked at in the
    // middle of the rate change.
    if (dsrWait(kDsrLimitMs, false) != Outcome::Ready)
        raise(QLerr_DSRerror);
    port_->write(QByteArray(1, char(code)));
    // The code byte must be on the line before DTR rises again and before the caller changes the
    // port's rate.
    drainOutput();
    pause(20);
    port_->setDtr(true);
    pause(20);
}

qint64 Quilink::lineBaud() const
{
    // Taken from the port and not from baudRate_, as the two differ while a rate change is under
    // way. An unreadable text gives 9600, which also keeps the divisions by this value away from
    // zero.
    platform::SerialSettings s;
    if (!platform::parseSerialSettings(port_->settings(), &s) || s.baud < 1)
        return 9600;
    return s.baud;
}

void Quilink::drainOutput()
{
    // However long the bytes still queued take at the present rate, and a
    // second more; a port that cannot send them (an adapter pulled out) is
    // a line that is not ready.
    // Ten bits a byte: start, eight data bits, stop.
    if (!port_->waitForDrain(1000 + port_->bytesToWrite() * 10 * 1000 / lineBaud()))
        raise(QLerr_DSRerror);
}

void Quilink::pause(qint64 ms)
{
    const qint64 start = port_->nowMs();
    for (;;) {
        const qint64 elapsed = port_->nowMs() - start;
        if (elapsed >= ms)
            return;
        if (aborted())
            raise(QLerr_cancelledsend);
        // Sleeps the remainder in one go unless there is an abort flag to watch, then in slices of
        // at most 20 ms.
        port_->sleepMs(abort_ ? std::min(ms - elapsed, kAbortSliceMs) : ms - elapsed);
    }
}

// ------------------------------------------------------------------- misc

void Quilink::Appendtobuff(quint8 dato, QByteArray &buffer) const
{
    buffer.append(char(dato));
}

void Quilink::InitProperties()
{
    raiseErrors_ = true;
    comPort_ = 1;
    baudRate_ = QStringLiteral("9600");
    infrared_ = false;
    busyTimeout_ = 10;
    permitsEvents_ = false;
    lastRcvFrame_.clear();
}

// Missing keys take the defaults of InitProperties(), so keep the two in step. The values go
// straight into the fields without touching the port; an open port keeps its old setup until it is
// reopened.
void Quilink::ReadProperties(const QVariantMap &bag)
{
    raiseErrors_ = bag.value(QStringLiteral("RaiseErrors"), true).toBool();
    comPort_ = qint16(bag.value(QStringLiteral("ComPort"), 1).toInt());
    baudRate_ = bag.value(QStringLiteral("BaudRate"), QStringLiteral("9600")).toString();
    infrared_ = bag.value(QStringLiteral("Infrared"), false).toBool();
    busyTimeout_ = quint8(bag.value(QStringLiteral("BusyTimeout"), 10).toUInt());
    permitsEvents_ = bag.value(QStringLiteral("PermitsEvents"), false).toBool();
    lastRcvFrame_.clear();
}

// The keys must match those of ReadProperties(). The last reply is not saved.
QVariantMap Quilink::WriteProperties() const
{
    QVariantMap bag;
    bag.insert(QStringLiteral("RaiseErrors"), raiseErrors_);
    bag.insert(QStringLiteral("ComPort"), int(comPort_));
    bag.insert(QStringLiteral("BaudRate"), baudRate_);
    bag.insert(QStringLiteral("Infrared"), infrared_);
    bag.insert(QStringLiteral("BusyTimeout"), uint(busyTimeout_));
    bag.insert(QStringLiteral("PermitsEvents"), permitsEvents_);
    return bag;
}

void Quilink::HostUnloading()
{
    // Both flags are needed: pollFlags() looks at exiting_ just when cancel_ is set, to report an
    // exit instead of a plain cancel.
    cancel_ = true;
    exiting_ = true;
}

bool Quilink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_ && event->type() == QEvent::Close)
        HostUnloading();
    // The event is passed on, so the host still handles its own closing.
    return QObject::eventFilter(watched, event);
}

// ----------------------------------------------------------------- errors

void Quilink::raise(qint32 code, quint8 addr, quint8 cmdh, quint8 cmdl, quint8 typeId,
                    quint8 failCode, quint8 respCode) const
{
    // qlkErrorText() takes the bytes in another order than raise() does. All are quint8, so a swap
    // would compile and show the wrong bytes.
    throw QuilinkError(code, qlkErrorText(code, failCode, respCode, addr, typeId, cmdh, cmdl));
}

// raiseErrors_ chooses between the two ways a caller learns of a failure: an exception, or the
// number as the return value with the text dropped.
qint32 Quilink::report(qint32 number, const QString &description)
{
    if (raiseErrors_)
        throw QuilinkError(number, description);
    return number;
}

// Gives the public calls one error path: 0 on success, otherwise report(). Use it for work that
// may throw, so that callers with raiseErrors_ off get a number.
template <typename Work> qint32 Quilink::guarded(Work &&work)
{
    try {
        work();
        return 0;
    } catch (const platform::Error &e) {
        return report(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        return report(kErrOutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        return report(kErrFailure, QString::fromLocal8Bit(e.what()));
    }
}
