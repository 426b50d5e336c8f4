#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

// The clocks of a live acquisition: the wall clock gives the time stamps of
// the data sets and of the stored rows, the monotonic clock the intervals
// (a row is stored at most once per registration interval), so that setting
// the computer's clock during an acquisition neither stops storage nor
// floods the table. Tests and benchmarks pass a clock of their own and move
// time on by hand.
namespace live {

class LiveClock {
public:
    virtual ~LiveClock() = default;
    // The present date and time (local time).
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only ever moves forward.
    virtual qint64 monotonicMs() const = 0;
};

// The computer's clocks.
class SystemLiveClock : public LiveClock {
public:
    SystemLiveClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

} // namespace live
