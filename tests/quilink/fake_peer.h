#pragma once

#include "platform/fakeserialport.h"
#include "quilink/qlkerrors.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

// The analyser's side of a fake port: every request frame the control writes
// gets the next scripted reply, delivered in chunks on the fake clock.
struct Reply {
    // (delay after the previous chunk, or after the request for the first;
    //  bytes). No chunks: silence.
    QList<QPair<qint64, QByteArray>> chunks;
    int lineError = 0; // reported with the first chunk

    static Reply bytes(const QByteArray &b, qint64 delay = 5) { return Reply{{{delay, b}}, 0}; }
    static Reply ack() { return bytes(QByteArray(1, '\x06')); }
    static Reply nak() { return bytes(QByteArray(1, '\x15')); }
    static Reply busy() { return bytes(QByteArray(1, '\x18')); }
    static Reply enq(quint8 code) { return bytes(QByteArray("\x05", 1) + char(code)); }
    static Reply silence() { return Reply{}; }
};

// A data reply frame with its checksum worked out here, apart from the
// control's own code.
inline QByteArray dataReply(const QByteArray &data, quint8 address = 3, quint8 typeId = 0x0B)
{
    QByteArray f;
    f.append('\x02');
    f.append(char(address));
    f.append(char(typeId));
    f.append('\x00');
    f.append('\x5C');
    f.append(char(data.size() & 0xFF));
    f.append(char(data.size() >> 8));
    f.append(data);
    unsigned sum = 0;
    for (char c : f)
        sum += quint8(c);
    const unsigned check = 0xFFFF - (sum & 0xFFFF);
    f.append(char(check & 0xFF));
    f.append(char(check >> 8));
    return f;
}

class FakePeer {
public:
    explicit FakePeer(platform::FakeSerialPort &port) : port_(port)
    {
        port_.onWrite = [this](const QByteArray &b) { heard(b); };
    }

    // The replies to the next requests, in order; when they run out every
    // request gets the fallback (silence unless set).
    void queue(const Reply &r, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            replies_.append(r);
    }
    void setFallback(const Reply &r) { fallback_ = r; }

    // The request frames heard, whole.
    const QList<QByteArray> &frames() const { return frames_; }
    int requests() const { return int(frames_.size()); }
    // The fake clock's time of each request.
    const QList<qint64> &times() const { return times_; }

private:
    void heard(const QByteArray &b)
    {
        rx_.append(b);
        while (!rx_.isEmpty()) {
            if (rx_[0] != '\x02') {
                rx_.remove(0, 1);
                continue;
            }
            if (rx_.size() < 7)
                return;
            const int count = quint8(rx_[5]) | quint8(rx_[6]) << 8;
            if (rx_.size() < 9 + count)
                return;
            frames_.append(rx_.left(9 + count));
            times_.append(port_.nowMs());
            rx_.remove(0, 9 + count);
            answer();
        }
    }

    void answer()
    {
        const Reply r = replies_.isEmpty() ? fallback_ : replies_.takeFirst();
        qint64 at = port_.nowMs();
        bool first = true;
        for (const auto &chunk : r.chunks) {
            at += chunk.first;
            port_.deliverAt(at, chunk.second, first ? r.lineError : 0);
            first = false;
        }
    }

    platform::FakeSerialPort &port_;
    QByteArray rx_;
    QList<Reply> replies_;
    Reply fallback_;
    QList<QByteArray> frames_;
    QList<qint64> times_;
};

// What a call of the control ended with: 0 and no text on success.
struct Result {
    qint32 code = 0;
    QString text;
    QString source;
};

template <typename F> Result outcomeOf(F &&call)
{
    try {
        const qint32 r = call();
        return Result{r, QString(), QString()};
    } catch (const QuilinkError &e) {
        return Result{e.number(), e.description(), e.source()};
    }
}
