#pragma once

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

// The points of one live chart channel and its statistics. The mean, the
// maximum and the minimum run over every numeric point of the acquisition
// (running sums, never a scan of the points); a point without a number is a
// gap in the trace and counts in none of them.
//
// The points kept for drawing are capped, evenly over the whole
// acquisition: each kept point stands for a run of `stride` points in a row
// (the first of them, or a gap when the run holds one, so that a gap is
// never drawn over), and when the kept points reach the cap, every two runs
// become one and the stride doubles. So an acquisition of many hours keeps
// its memory and its drawing time flat and its trace the shape of the whole
// acquisition, every hour as detailed as any other; the newest point
// (latest()) is drawn at the end of the trace.
class ChannelTrace {
public:
    // The default keeps up to about twice the points a chart is wide in
    // pixels: more would cost drawing time and show nothing more.
    explicit ChannelTrace(int cap = 1000) : cap_(cap < 8 ? 8 : cap & ~1) {}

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
        latest_ = QPointF(x, y);
        if (inRun_ == 0)
            points_.append(latest_);
        else if (std::isnan(y))
            points_.last().setY(y); // the run holds a gap
        if (++inRun_ == stride_)
            inRun_ = 0;
        if (points_.size() < cap_)
            return false;
        halve();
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
    // The points kept for drawing, a gap as a NaN value, in order.
    const QVector<QPointF> &points() const { return points_; }
    // The newest point (a gap as a NaN value); none before the first.
    QPointF latest() const { return latest_; }
    // Points a kept point stands for.
    qint64 stride() const { return stride_; }
    int cap() const { return cap_; }

    static qreal gap() { return std::numeric_limits<qreal>::quiet_NaN(); }

private:
    // Every two runs become one: the first's point, or a gap when either
    // holds one. The cap is even, so the runs pair up.
    void halve()
    {
        QVector<QPointF> kept;
        kept.reserve(cap_);
        for (int i = 0; i + 1 < points_.size(); i += 2) {
            QPointF p = points_[i];
            if (std::isnan(points_[i + 1].y()))
                p.setY(points_[i + 1].y());
            kept.append(p);
        }
        // The run in progress (the last one) was the second of its pair.
        const qint64 inLast = inRun_ == 0 ? stride_ : inRun_;
        points_ = kept;
        inRun_ = stride_ + inLast;
        stride_ *= 2;
        if (inRun_ == stride_)
            inRun_ = 0;
    }

    int cap_;
    QVector<QPointF> points_;
    QPointF latest_{0, std::numeric_limits<qreal>::quiet_NaN()};
    qint64 stride_ = 1;
    qint64 inRun_ = 0; // points of the last run so far (0: the next starts a run)
    qint64 count_ = 0;
    qint64 numeric_ = 0;
    double sum_ = 0;
    double max_ = 0;
    double min_ = 0;
};
