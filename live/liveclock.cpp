/*
 * Backs each live timer with a QTimer of its own and hands every timeout to the tick handler
 * together with the timer it came from. The timers are created stopped, so nothing ticks before
 * startTimer.
 */
#include "live/liveclock.h"

namespace live {

int timerPeriodMs(LiveTimer timer)
{
    switch (timer) {
    case LiveTimer::ReceivedChar:
    case LiveTimer::AskPack:
    case LiveTimer::Service:
        return 100;
    case LiveTimer::Timeout:
        return 500;
    case LiveTimer::Demo:
        return 300;
    case LiveTimer::Run:
        return 600;
    }
    return 100;
}

LiveClock::~LiveClock() = default;

QtLiveClock::QtLiveClock(QObject *parent) : QObject(parent)
{
    elapsed_.start();
    // The index doubles as the enum value and as the slot in timers_, so the enumerators must run
    // from 0 without gaps.
    for (int i = 0; i < kLiveTimerCount; ++i) {
        const auto which = LiveTimer(i);
        QTimer *t = new QTimer(this);
        t->setInterval(timerPeriodMs(which));
        t->setTimerType(Qt::PreciseTimer);
        // Captured by value: the loop's variable is gone when the timeout comes.
        connect(t, &QTimer::timeout, this, [this, which] { tick(which); });
        timers_[size_t(i)] = t;
    }
}

void QtLiveClock::startTimer(LiveTimer timer)
{
    timers_[size_t(timer)]->start(); // a running QTimer starts its interval anew
}

void QtLiveClock::stopTimer(LiveTimer timer)
{
    timers_[size_t(timer)]->stop();
}

bool QtLiveClock::isActive(LiveTimer timer) const
{
    return timers_[size_t(timer)]->isActive();
}

} // namespace live
