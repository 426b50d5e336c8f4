#pragma once

#include "core/chartsettings.h"
#include "liveui/channeltrace.h"

#include <QChartView>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <array>

class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QValueAxis;

// A channel's statistics, as the chart's legend and the display bars name
// them.
enum class Statistic { Actual, Max, Min, Mean };
// The statistic's caption in the language of the moment: "Actual", "Max",
// "Min", "Avg".
QString StatisticCaption(Statistic statistic);

// The live window's chart: eight channels over a time axis, each drawn
// against a Y axis of its own (visible axes on alternating sides). A channel
// is drawn as one line series per unbroken run of numeric points: a point
// without a number ends the run, so the trace shows a gap there (a line
// series has no empty point of its own). Points are kept per channel in a
// ChannelTrace (capped evenly over the whole acquisition, statistics over
// every point), and the series take only the points of the time axis's
// range, so a drawing costs no more after hours than after minutes, and the
// trace keeps the shape of every hour. The series and the
// time axis follow the traces at most four times a second: drawing a series
// costs as much as its points, and an acquisition of 10 data sets a second
// must not redraw every series at every data set.
//
// Its legend is a label of the window (setLegendLabel) rather than the
// chart's own, which puts its entries on one line and cuts them where the
// line is too short: the label goes on over as many lines as its entries
// need, each entry (its colour, title and statistic columns) whole on a
// line; on the left or the right of the chart, one entry a line.
class RuntimeChart : public QChartView {
    Q_OBJECT
public:
    // The X axis's tracking styles, in the order of the scrolling list.
    enum Tracking { ScaleMinMax = 0, ScaleMax = 1, ScaleMin = 2, ScrollSmooth = 3, ScrollPage = 4 };
    static constexpr int kChannels = kChartChannels;

    explicit RuntimeChart(QWidget *parent = nullptr);

    // The look of a chart settings file; every channel and axis hidden and
    // every point dropped.
    void applySettings(const ChartSettings &settings);
    void setTitle(const QString &title);
    // Channel i shown against its Y axis, which starts at start and spans span.
    void showChannel(int i, const QString &title, double start, double span);
    // A new title for channel i (its legend entry and its Y axis), its
    // points kept.
    void setChannelTitle(int i, const QString &title);
    bool channelVisible(int i) const { return visible_[size_t(i)]; }
    QString channelTitle(int i) const { return titles_[size_t(i)]; }
    QValueAxis *yAxis(int i) const { return yAxes_[size_t(i)]; }
    QDateTimeAxis *xAxis() const { return xAxis_; }

    // The legend's columns beside each title: last value, maximum, minimum, mean.
    void setLegendColumns(bool actual, bool max, bool min, bool mean);
    // The tracking style; with start valid, also the axis's start and its
    // span of minutes.
    void setXAxis(int tracking, const QDateTime &start, int minutes);
    // The time the chart is at: its last point, or now without points.
    QDateTime currentTime() const;

    // A point of channel i at t; a gap when value is NaN. The series and the
    // time axis show it at the next drawing.
    void addPoint(int i, const QDateTime &t, qreal value);
    // Draws what the series and the time axis do not show yet, now.
    void drawNow();
    const ChannelTrace &trace(int i) const { return traces_[size_t(i)]; }
    // The line series of channel i (one per run of numeric points).
    int segmentCount(int i) const { return segments_[size_t(i)].size(); }
    // The legend text of channel i (its statistics named in the language of
    // the moment: a change of language shows at the next drawing, or at once
    // through setChannelTitle).
    QString legendText(int i) const;
    // The label that shows the legend, and the side of the chart it is on
    // (the settings file's legend position).
    void setLegendLabel(QLabel *label);
    QLabel *legendLabel() const { return legend_; }
    Qt::Alignment legendPosition() const { return settings_.legend.position; }

private:
    QLineSeries *newSegment(int i);
    void redraw(int i);
    void scheduleDrawing();
    void followTime(qint64 ms);
    void setXRange(qint64 fromMs, qint64 toMs);
    // The legend label's text, font and colour from the channels shown.
    void updateLegend();

    ChartSettings settings_;
    QPointer<QLabel> legend_;
    QDateTimeAxis *xAxis_ = nullptr;
    std::array<QValueAxis *, kChannels> yAxes_{};
    std::array<QVector<QLineSeries *>, kChannels> segments_;
    std::array<ChannelTrace, kChannels> traces_;
    std::array<bool, kChannels> visible_{};
    std::array<QString, kChannels> titles_;
    bool showActual_ = false, showMax_ = true, showMin_ = true, showMean_ = true;
    int tracking_ = ScaleMinMax;
    qint64 startMs_ = 0;
    qint64 spanMs_ = 10 * 60000;
    qint64 firstMs_ = -1;
    qint64 lastMs_ = -1;
    // What the next drawing shows: the channels with new points and the
    // time axis's range (from < 0: unchanged).
    QTimer drawTimer_;
    std::array<bool, kChannels> dirty_{};
    qint64 rangeFromMs_ = -1;
    qint64 rangeToMs_ = -1;
    // The time axis's range as last drawn (from < 0: none yet): the series
    // hold its points.
    qint64 shownFromMs_ = -1;
    qint64 shownToMs_ = -1;
};
