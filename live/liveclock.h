#pragma once

#include "live/acquisition.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <array>
#include <functional>

// The time of the live acquisition: a monotonic clock for every interval,
// the wall clock for time stamps, and the window's six timers. The engine
// takes them through this interface, so that tests run hours of an
// acquisition on a clock of their own in milliseconds.
namespace live {

enum class LiveTimer : int {
    ReceivedChar = 0, // 100 ms: bytes waiting go to the engine
    AskPack = 1,      // 100 ms: the next poll (the program as master)
    Timeout = 2,      // 500 ms: the receive timeout
    Demo = 3,         // 300 ms: the next demo data set
    Run = 4,          // 600 ms: the running icon and the status bar counters
    Service = 5,      // 100 ms: the steps of the diagnostic and the autozero
};
constexpr int kLiveTimerCount = 6;
// The timers of the acquisition itself (all but Service), which its stop
// switches off.
constexpr int kEngineTimerCount = 5;

// The fixed period of a timer.
int timerPeriodMs(LiveTimer timer);

class LiveClock {
public:
    virtual ~LiveClock();

    // Milliseconds on a monotonic clock; only differences are meaningful.
    virtual qint64 nowMs() = 0;
    virtual QDateTime wallNow() = 0;
    LiveMoment now() { return {nowMs(), wallNow()}; }

    // Switches a timer on; on a timer already on, its period starts anew.
    virtual void startTimer(LiveTimer timer) = 0;
    virtual void stopTimer(LiveTimer timer) = 0;
    virtual bool isActive(LiveTimer timer) const = 0;

    // Who hears the ticks (the engine).
    void setTickHandler(std::function<void(LiveTimer)> handler) { handler_ = std::move(handler); }

protected:
    void tick(LiveTimer timer)
    {
        if (handler_)
            handler_(timer);
    }

private:
    std::function<void(LiveTimer)> handler_;
};

// The clock of the program: QTimers on the window's thread.
class QtLiveClock : public QObject, public LiveClock {
public:
    explicit QtLiveClock(QObject *parent = nullptr);

    qint64 nowMs() override { return elapsed_.elapsed(); }
    QDateTime wallNow() override { return QDateTime::currentDateTime(); }
    void startTimer(LiveTimer timer) override;
    void stopTimer(LiveTimer timer) override;
    bool isActive(LiveTimer timer) const override;

private:
    QElapsedTimer elapsed_;
    std::array<QTimer *, kLiveTimerCount> timers_{};
};

} // namespace live
