#pragma once

#include <QPointF>
#include <QVector>

#include <cmath>
#include <limits>

// The points of one live chart channel and its statistics. The mean, the
// maximum and the minimum run over every numeric point of the acquisition
// (running sums, never a scan of the points); a point without a number is a
// gap in the trace and counts in none of them. The points kept for drawing
// are capped: when they reach the cap, the older half is thinned to every
// other point (gaps are always kept), so an acquisition of many hours keeps
// its memory flat while the recent part of the trace stays in full detail.
class ChannelTrace {
public:
    // The default keeps about twice the points a chart is wide in pixels:
    // more would cost drawing time and show nothing more.
    explicit ChannelTrace(int cap = 1000) : cap_(cap < 8 ? 8 : cap) {}

    // A point at x; a gap when the value is NaN. True when the kept points
    // were thinned (the drawing must take them again).
    bool add(qreal x, qreal y)
    {
        ++count_;
        if (!std::isnan(y)) {
            ++numeric_;
            sum_ += y;
            max_ = numeric_ == 1 ? y : std::max(max_, y);
            min_ = numeric_ == 1 ? y : std::min(min_, y);
        }
        points_.append(QPointF(x, y));
        if (points_.size() < cap_)
            return false;
        thin();
        return true;
    }

    void clear() { *this = ChannelTrace(cap_); }

    // Every point added since the last clear, gaps included.
    qint64 count() const { return count_; }
    // The numeric ones.
    qint64 numericCount() const { return numeric_; }
    double mean() const { return numeric_ ? sum_ / double(numeric_) : 0; }
    double maximum() const { return max_; }
    double minimum() const { return min_; }
    // The points kept for drawing, a gap as a NaN value.
    const QVector<QPointF> &points() const { return points_; }
    int cap() const { return cap_; }

    static qreal gap() { return std::numeric_limits<qreal>::quiet_NaN(); }

private:
    void thin()
    {
        const int half = points_.size() / 2;
        QVector<QPointF> kept;
        kept.reserve(cap_);
        for (int i = 0; i < half; ++i)
            if (i % 2 == 0 || std::isnan(points_[i].y()))
                kept.append(points_[i]);
        for (int i = half; i < points_.size(); ++i)
            kept.append(points_[i]);
        points_ = kept;
        // An older half of gaps only does not thin: its oldest part goes.
        if (points_.size() >= cap_)
            points_.remove(0, points_.size() - cap_ / 2);
    }

    int cap_;
    QVector<QPointF> points_;
    qint64 count_ = 0;
    qint64 numeric_ = 0;
    double sum_ = 0;
    double max_ = 0;
    double min_ = 0;
};
