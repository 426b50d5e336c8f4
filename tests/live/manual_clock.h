#pragma once

#include "live/liveclock.h"

#include <QDateTime>

// A clock that only moves when told: both the wall clock and the monotonic
// clock advance together; setWall() moves the wall clock alone, as a user
// setting the computer's clock would.
class ManualClock : public live::LiveClock {
public:
    explicit ManualClock(const QDateTime &start) : wallStart_(start) {}
    QDateTime now() const override { return wallStart_.addMSecs(ms_); }
    qint64 monotonicMs() const override { return ms_; }
    void advanceMs(qint64 ms) { ms_ += ms; }
    void setWall(const QDateTime &wall) { wallStart_ = wall.addMSecs(-ms_); }

private:
    QDateTime wallStart_;
    qint64 ms_ = 0;
};
