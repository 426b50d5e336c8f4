#pragma once

#include "live/liveclock.h"
#include "platform/fakeserialport.h"

#include <QDateTime>

#include <array>
#include <limits>

// The engine's clock for tests: time is the fake port's fake clock, so that
// the port's scripted input, its blocking reads and the engine's timers all
// see one time, and nothing moves unless the test runs the clock. Hours of
// an acquisition take milliseconds.
class ManualClock : public live::LiveClock {
public:
    explicit ManualClock(platform::FakeSerialPort &port,
                         const QDateTime &wallAtZero = QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
        : port_(port), wallAtZero_(wallAtZero)
    {
        due_.fill(kOff);
    }

    qint64 nowMs() override { return port_.nowMs(); }
    QDateTime wallNow() override { return wallAtZero_.addMSecs(nowMs() + wallShiftMs_); }
    void startTimer(live::LiveTimer t) override
    {
        due_[size_t(t)] = nowMs() + live::timerPeriodMs(t);
    }
    void stopTimer(live::LiveTimer t) override { due_[size_t(t)] = kOff; }
    bool isActive(live::LiveTimer t) const override { return due_[size_t(t)] != kOff; }

    // The system clock is set forward or back; the monotonic time goes on.
    void shiftWall(qint64 ms) { wallShiftMs_ += ms; }

    // Lets ms of time pass: every timer that falls due ticks at its time, in
    // time order (timers due together in the order of their numbers), and
    // then starts its next period.
    void run(qint64 ms)
    {
        const qint64 end = nowMs() + ms;
        for (;;) {
            int next = -1;
            for (int i = 0; i < live::kLiveTimerCount; ++i)
                if (due_[size_t(i)] <= end && (next < 0 || due_[size_t(i)] < due_[size_t(next)]))
                    next = i;
            if (next < 0)
                break;
            const qint64 at = due_[size_t(next)];
            if (at > nowMs())
                port_.advance(at - nowMs());
            due_[size_t(next)] = at + live::timerPeriodMs(live::LiveTimer(next));
            tick(live::LiveTimer(next));
        }
        if (end > nowMs())
            port_.advance(end - nowMs());
    }

    // Runs until done() or until ms have passed; true when done.
    template <typename Done> bool runUntil(Done done, qint64 ms, qint64 stepMs = 100)
    {
        const qint64 end = nowMs() + ms;
        while (!done()) {
            if (nowMs() >= end)
                return false;
            run(std::min(stepMs, end - nowMs()));
        }
        return true;
    }

private:
    static constexpr qint64 kOff = std::numeric_limits<qint64>::max();
    platform::FakeSerialPort &port_;
    QDateTime wallAtZero_;
    qint64 wallShiftMs_ = 0;
    std::array<qint64, live::kLiveTimerCount> due_{};
};
