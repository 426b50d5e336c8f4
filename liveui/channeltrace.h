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
// The points kept for drawing are capped: the newest ones in full (half the
// cap), and before them the history of the whole acquisition thinned
// evenly (the other half): each point of the history stands for a run of
// `stride` points in a row (the first of them, or a gap when the run holds
// one, so that a gap is never drawn over), and when the history reaches its
// share, every two runs become one and the stride doubles. So an
// acquisition of many hours keeps its memory and its drawing time flat, its
// trace the shape of the whole acquisition, every hour as detailed as any
// other, and its last minutes in full.
class ChannelTrace {
public:
    // The default keeps up to about twice the points a chart is wide in
    // pixels: more would cost drawing time and show nothing more.
    explicit ChannelTrace(int cap = 1000) : cap_(cap < 16 ? 16 : cap & ~3) {}

    // A point at x; a gap when the value is NaN. True when the history was
    // thinned.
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
        recent_.append(latest_);
        if (recent_.size() - recentFrom_ <= cap_ / 2)
            return false;
        // The oldest of the newest points joins the history.
        const bool thinned = addToHistory(recent_[recentFrom_++]);
        if (recentFrom_ >= cap_ / 2) {
            recent_.remove(0, recentFrom_);
            recentFrom_ = 0;
        }
        return thinned;
    }

    void clear() { *this = ChannelTrace(cap_); }

    // Every point added since the last clear, gaps included.
    qint64 count() const { return count_; }
    // The numeric ones.
    qint64 numericCount() const { return numeric_; }
    double mean() const { return numeric_ ? sum_ / double(numeric_) : 0; }
    double maximum() const { return max_; }
    double minimum() const { return min_; }
    // The points kept for drawing, in order: the thinned history, then the
    // newest points; a gap as a NaN value.
    QVector<QPointF> points() const
    {
        QVector<QPointF> all;
        all.reserve(history_.size() + recent_.size() - recentFrom_);
        all += history_;
        for (int i = recentFrom_; i < recent_.size(); ++i)
            all.append(recent_[i]);
        return all;
    }
    // The newest point (a gap as a NaN value); none before the first.
    QPointF latest() const { return latest_; }
    // Points a point of the history stands for.
    qint64 stride() const { return stride_; }
    int cap() const { return cap_; }

    static qreal gap() { return std::numeric_limits<qreal>::quiet_NaN(); }

private:
    bool addToHistory(const QPointF &p)
    {
        if (inRun_ == 0)
            history_.append(p);
        else if (std::isnan(p.y()))
            history_.last().setY(p.y()); // the run holds a gap
        if (++inRun_ == stride_)
            inRun_ = 0;
        if (history_.size() < cap_ / 2)
            return false;
        halve();
        return true;
    }

    // Every two runs become one: the first's point, or a gap when either
    // holds one. The history's share is even, so the runs pair up.
    void halve()
    {
        QVector<QPointF> kept;
        kept.reserve(cap_ / 2);
        for (int i = 0; i + 1 < history_.size(); i += 2) {
            QPointF p = history_[i];
            if (std::isnan(history_[i + 1].y()))
                p.setY(history_[i + 1].y());
            kept.append(p);
        }
        // The run in progress (the last one) was the second of its pair.
        const qint64 inLast = inRun_ == 0 ? stride_ : inRun_;
        history_ = kept;
        inRun_ = stride_ + inLast;
        stride_ *= 2;
        if (inRun_ == stride_)
            inRun_ = 0;
    }

    int cap_;
    QVector<QPointF> history_;
    QVector<QPointF> recent_; // the newest points from recentFrom_ on
    int recentFrom_ = 0;
    QPointF latest_{0, std::numeric_limits<qreal>::quiet_NaN()};
    qint64 stride_ = 1;
    qint64 inRun_ = 0; // points of the history's last run so far (0: the next starts a run)
    qint64 count_ = 0;
    qint64 numeric_ = 0;
    double sum_ = 0;
    double max_ = 0;
    double min_ = 0;
};
