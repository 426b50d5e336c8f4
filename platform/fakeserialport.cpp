/*
 * Simulates a serial port on a clock that moves only when a method here moves it. Scripted input
 * waits in pending_, sorted by time, until takeDue() shifts what is due into input_; the methods
 * that look at received bytes, line errors or DSR call it first. Writes and state changes go
 * through record(), which stamps them with the fake time. Reading, writing, discarding and
 * draining throw on a closed port, while the clock can move on one.
 */
#include "platform/fakeserialport.h"

#include "platform/error.h"

#include <algorithm>

namespace platform {

FakeSerialPort::FakeSerialPort() = default;
FakeSerialPort::~FakeSerialPort() = default;

void FakeSerialPort::deliverAt(qint64 atMs, const QByteArray &bytes, int lineError)
{
    Chunk c{atMs, bytes, lineError};
    // Keep the chunks in time order; equal times keep their order of scripting.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), atMs,
                               [](qint64 t, const Chunk &x) { return t < x.atMs; });
    // upper_bound finds the first chunk later than atMs: with chunks at 10, 20, 20 and 30, a new
    // one at 20 goes in just before 30.
    pending_.insert(it, c);
}

void FakeSerialPort::deliver(const QByteArray &bytes, qint64 delayMs, int lineError)
{
    deliverAt(now_ + delayMs, bytes, lineError);
}

void FakeSerialPort::failNextOpen(qint32 number, const QString &description)
{
    openFailNumber_ = number;
    openFailText_ = description;
}

void FakeSerialPort::advance(qint64 ms)
{
    if (ms > 0)
        now_ += ms;
    takeDue();
}

QList<QByteArray> FakeSerialPort::writes() const
{
    QList<QByteArray> out;
    for (const Event &e : timeline_)
        if (e.kind == Kind::Write)
            out.append(e.bytes);
    return out;
}

QByteArray FakeSerialPort::written() const
{
    QByteArray out;
    for (const Event &e : timeline_)
        if (e.kind == Kind::Write)
            out.append(e.bytes);
    return out;
}

void FakeSerialPort::open(int comNumber)
{
    if (open_)
        throw Error(kErrPortAlreadyOpen, QStringLiteral("Port already open"));
    number_ = comNumber;
    if (openFailNumber_) {
        // The scripted failure is copied and cleared before the throw, so it strikes one open. A
        // number of 0 means that none is scripted.
        const Error e(openFailNumber_, openFailText_);
        openFailNumber_ = 0;
        throw e;
    }
    open_ = true;
    // pending_ is kept: input already due but not yet taken is received at the first look after
    // the open.
    input_.clear();
    lineError_ = 0;
    record(Kind::Open);
}

void FakeSerialPort::close()
{
    if (!open_)
        return;
    open_ = false;
    input_.clear();
    record(Kind::Close);
}

void FakeSerialPort::setSettings(const QString &text)
{
    if (!parseSerialSettings(text, nullptr))
        throw Error(kErrPortSettings, QStringLiteral("Invalid property value"));
    settings_ = text;
    record(Kind::Settings);
}

bool FakeSerialPort::setDtr(bool on)
{
    // On a closed port the level is just remembered, even without modem lines, and onLineChange is
    // not called.
    if (open_ && !modemLines_)
        return false;
    dtr_ = on;
    record(Kind::Dtr, on);
    if (open_ && onLineChange)
        onLineChange(Kind::Dtr, on);
    return true;
}

bool FakeSerialPort::setRts(bool on)
{
    if (open_ && !modemLines_)
        return false;
    rts_ = on;
    record(Kind::Rts, on);
    if (open_ && onLineChange)
        onLineChange(Kind::Rts, on);
    return true;
}

bool FakeSerialPort::dsr()
{
    takeDue();
    return open_ && modemLines_ && dsr_;
}

int FakeSerialPort::bytesWaiting()
{
    requireOpen();
    takeDue();
    return int(input_.size());
}

QByteArray FakeSerialPort::read(int maxBytes)
{
    requireOpen();
    takeDue();
    const int n = maxBytes > 0 ? std::min<int>(maxBytes, int(input_.size())) : int(input_.size());
    const QByteArray out = input_.left(n);
    input_.remove(0, n);
    return out;
}

void FakeSerialPort::write(const QByteArray &data)
{
    requireOpen();
    // Recorded before the callback, so events that onWrite causes come after the write in the
    // timeline.
    record(Kind::Write, false, data);
    if (onWrite)
        onWrite(data);
}

void FakeSerialPort::discardInput()
{
    requireOpen();
    takeDue();
    input_.clear();
    lineError_ = 0;
    record(Kind::Discard);
}

int FakeSerialPort::bytesToWrite()
{
    requireOpen();
    return stuck_ ? 1 : 0;
}

bool FakeSerialPort::waitForDrain(qint64 limitMs)
{
    requireOpen();
    if (!stuck_)
        return true;
    // A stuck drain uses up the whole limit on the fake clock before it fails.
    advance(limitMs);
    return false;
}

int FakeSerialPort::takeLineError()
{
    takeDue();
    const int e = lineError_;
    lineError_ = 0;
    return e;
}

void FakeSerialPort::waitForInput(qint64 maxMs)
{
    if (maxMs <= 0)
        return;
    const qint64 until = now_ + maxMs;
    // With now_ at 100 and maxMs 50, a chunk at 120 stops the clock at 120, while one at 200
    // leaves it at 150. std::max keeps an overdue chunk from turning the clock back.
    if (open_ && !pending_.isEmpty() && pending_.first().atMs <= until)
        now_ = std::max(now_, pending_.first().atMs);
    else
        now_ = until;
    takeDue();
}

void FakeSerialPort::sleepMs(qint64 ms)
{
    advance(ms);
}

void FakeSerialPort::takeDue()
{
    while (!pending_.isEmpty() && pending_.first().atMs <= now_) {
        const Chunk c = pending_.takeFirst();
        if (!open_)
            continue; // nothing is received on a closed port
        input_.append(c.bytes);
        // A chunk without an error leaves an earlier one standing; of two errors the later wins.
        if (c.lineError)
            lineError_ = c.lineError;
    }
}

void FakeSerialPort::record(Kind kind, bool on, const QByteArray &bytes)
{
    timeline_.append(Event{now_, kind, on, settings_, bytes});
}

void FakeSerialPort::requireOpen() const
{
    if (!open_)
        throw Error(kErrPortNotOpen, QStringLiteral("The device is not open"));
}

} // namespace platform
