/*
 * Plots live channel values over time and keeps the legend in step with them. addPoint() puts a
 * value into its channel's trace, marks the channel dirty, moves the pending time range and starts
 * a single-shot timer; drawNow() then turns the traces into line series and sets the axis. However
 * many points arrive between two drawings, they cost one redraw. applySettings() drops the points
 * and hides the channels, so showChannel() has to follow it before a trace is visible. In the
 * fields for points and ranges, -1 means not set.
 */
#include "liveui/runtimechart.h"

#include "core/translate.h"

#include <QDateTimeAxis>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

QString number(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

QString StatisticCaption(Statistic statistic)
{
    switch (statistic) {
    case Statistic::Actual:
        return T(QStringLiteral("msg_StatActual"), QStringLiteral("Actual"));
    case Statistic::Max:
        return T(QStringLiteral("msg_StatMax"), QStringLiteral("Max"));
    case Statistic::Min:
        return T(QStringLiteral("msg_StatMin"), QStringLiteral("Min"));
    case Statistic::Mean:
        // Mean leaves the switch for the last return, which so also answers for a value outside
        // the enum.
        break;
    }
    return T(QStringLiteral("msg_StatAvg"), QStringLiteral("Avg"));
}

RuntimeChart::RuntimeChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Plot"));
    setRenderHint(QPainter::Antialiasing, false);
    xAxis_ = new QDateTimeAxis;
    chart()->addAxis(xAxis_, Qt::AlignBottom);
    for (int i = 0; i < kChannels; ++i) {
        yAxes_[size_t(i)] = new QValueAxis;
        // Channels 0, 2, 4 and so on have their axis on the left, the odd ones on the right.
        chart()->addAxis(yAxes_[size_t(i)], i % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    drawTimer_.setSingleShot(true);
    drawTimer_.setInterval(250);
    connect(&drawTimer_, &QTimer::timeout, this, &RuntimeChart::drawNow);
    // Has to come last: it writes to the axes created above without testing them for null.
    applySettings(ChartSettings());
}

void RuntimeChart::applySettings(const ChartSettings &settings)
{
    settings_ = settings;
    QChart *c = chart();
    c->setBackgroundBrush(settings.background);
    c->setPlotAreaBackgroundBrush(settings.plotBackground);
    c->setPlotAreaBackgroundVisible(true);
    c->setTitleBrush(settings.titleColour);
    c->setTitleFont(settings.fonts.title.toFont());
    // The chart's own legend only while no label shows it.
    c->legend()->setVisible(settings.legend.visible && !legend_);
    c->legend()->setAlignment(settings.legend.position);
    c->legend()->setLabelColor(settings.legend.textColour);
    c->legend()->setFont(settings.fonts.legend.toFont());
    xAxis_->setFormat(settings.xAxis.timeFormat);
    xAxis_->setTickCount(settings.xAxis.tickCount);
    xAxis_->setLabelsFont(settings.fonts.axisLabels.toFont());
    xAxis_->setGridLineVisible(settings.xAxis.gridLines);
    xAxis_->setGridLineColor(settings.grid.colour);
    xAxis_->setLabelsColor(settings.xAxis.colour);
    xAxis_->setTitleText(settings.xAxis.title);
    for (int i = 0; i < kChannels; ++i) {
        // removeSeries() hands the ownership of a series back to the caller, so it is deleted
        // here.
        for (QLineSeries *s : segments_[size_t(i)]) {
            c->removeSeries(s);
            delete s;
        }
        segments_[size_t(i)].clear();
        traces_[size_t(i)].clear();
        visible_[size_t(i)] = false;
        dirty_[size_t(i)] = false;
        titles_[size_t(i)].clear();
        QValueAxis *y = yAxes_[size_t(i)];
        y->setVisible(false);
        y->setLabelsFont(settings.fonts.axisLabels.toFont());
        // The settings may describe fewer channels than the chart has; an axis beyond them keeps
        // its earlier tick count, label format and grid.
        if (i < settings.channels.size()) {
            const ChartYAxisSettings &ys = settings.channels.at(i).yAxis;
            y->setTickCount(ys.tickCount);
            y->setLabelFormat(ys.labelFormat);
            y->setGridLineVisible(ys.gridLines);
            y->setGridLineColor(settings.grid.colour);
        }
    }
    // With the points gone, the time extremes and the drawn range start afresh. The tracking
    // style, start and span stay as setXAxis() left them.
    firstMs_ = lastMs_ = -1;
    shownFromMs_ = shownToMs_ = -1;
    updateLegend();
}

void RuntimeChart::setTitle(const QString &title)
{
    chart()->setTitle(title);
}

// Appends one more line series to channel i, styled from the settings, and returns it. The chart
// owns the series; segments_ keeps the pointers in run order.
QLineSeries *RuntimeChart::newSegment(int i)
{
    auto *s = new QLineSeries;
    if (i < settings_.channels.size()) {
        const ChartChannelSettings &cs = settings_.channels.at(i);
        QPen pen(cs.colour);
        pen.setWidthF(cs.lineWidth);
        pen.setStyle(cs.lineStyle);
        s->setPen(pen);
        s->setPointsVisible(cs.showPoints);
        s->setMarkerSize(cs.pointSize);
    }
    s->setUseOpenGL(false);
    // The series has to be in the chart before its axes are attached, as attachAxis() works only
    // between members of the same chart.
    chart()->addSeries(s);
    s->attachAxis(xAxis_);
    s->attachAxis(yAxes_[size_t(i)]);
    s->setVisible(visible_[size_t(i)]);
    // One legend entry per channel: its first run's.
    const bool first = segments_[size_t(i)].isEmpty();
    for (QLegendMarker *m : chart()->legend()->markers(s))
        m->setVisible(first && visible_[size_t(i)]);
    segments_[size_t(i)].append(s);
    return s;
}

// Expects i from 0 to kChannels - 1. The visible flag is set first because newSegment() reads it;
// points the channel already has are kept.
void RuntimeChart::showChannel(int i, const QString &title, double start, double span)
{
    visible_[size_t(i)] = true;
    titles_[size_t(i)] = title;
    QValueAxis *y = yAxes_[size_t(i)];
    y->setVisible(true);
    y->setRange(start, start + span);
    const QColor colour = i < settings_.channels.size() ? settings_.channels.at(i).colour
                                                          : DefaultChannelColour(i);
    y->setLinePenColor(colour);
    y->setLabelsColor(colour);
    y->setTitleText(title);
    // A channel without points still needs one series, since its first one carries the name and
    // the legend entry.
    if (segments_[size_t(i)].isEmpty())
        newSegment(i);
    for (QLineSeries *s : segments_[size_t(i)])
        s->setVisible(true);
    for (QLegendMarker *m : chart()->legend()->markers(segments_[size_t(i)].first()))
        m->setVisible(true);
    segments_[size_t(i)].first()->setName(legendText(i));
    updateLegend();
}

void RuntimeChart::setChannelTitle(int i, const QString &title)
{
    if (i < 0 || i >= kChannels)
        return;
    titles_[size_t(i)] = title;
    yAxes_[size_t(i)]->setTitleText(title);
    if (!segments_[size_t(i)].isEmpty())
        segments_[size_t(i)].first()->setName(legendText(i));
    updateLegend();
}

void RuntimeChart::setLegendColumns(bool actual, bool max, bool min, bool mean)
{
    showActual_ = actual;
    showMax_ = max;
    showMin_ = min;
    showMean_ = mean;
    for (int i = 0; i < kChannels; ++i)
        if (!segments_[size_t(i)].isEmpty())
            segments_[size_t(i)].first()->setName(legendText(i));
    updateLegend();
}

void RuntimeChart::setLegendLabel(QLabel *label)
{
    legend_ = label;
    if (legend_) {
        legend_->setTextFormat(Qt::RichText);
        legend_->setWordWrap(true);
    }
    chart()->legend()->setVisible(settings_.legend.visible && !legend_);
    updateLegend();
}

void RuntimeChart::updateLegend()
{
    if (!legend_)
        return;
    // Within an entry the blanks do not break: the label breaks its lines
    // between entries only.
    auto unbroken = [](const QString &text) {
        // Escaping comes before the blanks are replaced: the other way round, the ampersand of
        // each &nbsp; would itself be escaped and show as text.
        return text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    };
    QStringList entries;
    for (int i = 0; i < kChannels; ++i) {
        if (!visible_[size_t(i)])
            continue;
        const QColor colour = i < settings_.channels.size() ? settings_.channels.at(i).colour
                                                            : DefaultChannelColour(i);
        // Both values go into one arg() call, so a title that contains "%1" is left as it is
        // instead of being filled in.
        entries << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                       .arg(colour.name(), unbroken(legendText(i)));
    }
    const Qt::Alignment side = settings_.legend.position;
    const bool oneALine = side == Qt::AlignLeft || side == Qt::AlignRight;
    // The separator ends in an ordinary blank, which is where the label may wrap. At the left or
    // right side each entry gets its own line instead.
    const QString text =
        entries.join(oneALine ? QStringLiteral("<br>") : QStringLiteral("&nbsp;&nbsp;&nbsp; "));
    // Text, font and palette are set only when they differ, which spares the label needless layout
    // and repainting, as this runs at every drawing.
    if (legend_->text() != text)
        legend_->setText(text);
    legend_->setAlignment(oneALine ? Qt::AlignLeft | Qt::AlignVCenter
                                   : Qt::AlignHCenter | Qt::AlignTop);
    const QFont font = settings_.fonts.legend.toFont();
    if (legend_->font() != font)
        legend_->setFont(font);
    QPalette palette = legend_->palette();
    if (palette.color(QPalette::WindowText) != settings_.legend.textColour) {
        palette.setColor(QPalette::WindowText, settings_.legend.textColour);
        legend_->setPalette(palette);
    }
    legend_->setVisible(settings_.legend.visible && !entries.isEmpty());
}

QString RuntimeChart::legendText(int i) const
{
    const ChannelTrace &t = traces_[size_t(i)];
    QString text = titles_[size_t(i)];
    // Without a numeric point there are no statistics to name, so the title stands alone.
    if (t.numericCount() == 0)
        return text;
    auto column = [&](const QString &caption, double value) {
        text += QStringLiteral("  ") + caption + QLatin1Char(' ') + number(value);
    };
    // After a gap the latest value is NaN and its column is left out, while the maximum, minimum
    // and mean still show.
    if (showActual_ && !std::isnan(t.latest().y()))
        column(StatisticCaption(Statistic::Actual), t.latest().y());
    if (showMax_)
        column(StatisticCaption(Statistic::Max), t.maximum());
    if (showMin_)
        column(StatisticCaption(Statistic::Min), t.minimum());
    if (showMean_)
        column(StatisticCaption(Statistic::Mean), t.mean());
    return text;
}

void RuntimeChart::setXRange(qint64 fromMs, qint64 toMs)
{
    // An empty or reversed range is widened to one second, so the axis always gets an end after
    // its start.
    if (toMs <= fromMs)
        toMs = fromMs + 1000;
    rangeFromMs_ = fromMs;
    rangeToMs_ = toMs;
    scheduleDrawing();
}

void RuntimeChart::scheduleDrawing()
{
    // A running timer is not started again: with points every 100 ms, a restart each time would
    // push the 250 ms drawing off for as long as they arrive.
    if (!drawTimer_.isActive())
        drawTimer_.start();
}

void RuntimeChart::drawNow()
{
    // A direct call takes the place of the drawing that was waiting.
    drawTimer_.stop();
    if (rangeFromMs_ >= 0) {
        // The series hold the points the new range shows: every channel
        // takes them again.
        shownFromMs_ = rangeFromMs_;
        shownToMs_ = rangeToMs_;
        for (int i = 0; i < kChannels; ++i)
            dirty_[size_t(i)] = dirty_[size_t(i)] || traces_[size_t(i)].count() > 0;
    }
    for (int i = 0; i < kChannels; ++i) {
        if (!dirty_[size_t(i)])
            continue;
        dirty_[size_t(i)] = false;
        redraw(i);
        // first() is valid here: a channel becomes dirty only once it has points, and addPoint()
        // creates a series before it stores one.
        segments_[size_t(i)].first()->setName(legendText(i));
    }
    updateLegend();
    if (rangeFromMs_ >= 0) {
        xAxis_->setRange(QDateTime::fromMSecsSinceEpoch(rangeFromMs_),
                         QDateTime::fromMSecsSinceEpoch(rangeToMs_));
        // Marks the range as taken over; until setXRange() is called again, drawings leave the
        // axis alone.
        rangeFromMs_ = rangeToMs_ = -1;
    }
}

void RuntimeChart::setXAxis(int tracking, const QDateTime &start, int minutes)
{
    // The style is taken even when start is invalid; start and span then stay as they were.
    tracking_ = tracking;
    if (!start.isValid())
        return;
    startMs_ = start.toMSecsSinceEpoch();
    // At least one minute, so 0 gives 60000 ms; ScrollPage needs a span above zero for its loop to
    // end. The LL factor makes the product 64 bits wide, where 40000 minutes would overflow an
    // int.
    spanMs_ = qMax(1, minutes) * 60000LL;
    setXRange(startMs_, startMs_ + spanMs_);
}

QDateTime RuntimeChart::currentTime() const
{
    return lastMs_ >= 0 ? QDateTime::fromMSecsSinceEpoch(lastMs_) : QDateTime::currentDateTime();
}

// Widens the known time extremes by ms and derives the axis range from the tracking style. Take a
// start of 10:00, a span of 10 minutes and a point at 10:25: ScaleMax gives 10:00 to 10:25,
// ScrollSmooth 10:15 to 10:25, ScrollPage 10:20 to 10:30. The scrolling styles move startMs_
// itself; the scaling ones leave it.
void RuntimeChart::followTime(qint64 ms)
{
    firstMs_ = firstMs_ < 0 ? ms : qMin(firstMs_, ms);
    lastMs_ = qMax(lastMs_, ms);
    const qint64 end = startMs_ + spanMs_;
    switch (tracking_) {
    case ScaleMinMax: // the axis holds every point, and at least the span
        setXRange(qMin(firstMs_, startMs_), qMax(lastMs_, end));
        break;
    case ScaleMax: // the start stays, the end follows the points
        setXRange(startMs_, qMax(lastMs_, end));
        break;
    case ScaleMin: // the end stays, the start follows earlier points
        setXRange(qMin(firstMs_, startMs_), end);
        break;
    case ScrollSmooth: // a window of the span ending at the last point
        if (lastMs_ > end)
            startMs_ = lastMs_ - spanMs_;
        setXRange(startMs_, startMs_ + spanMs_);
        break;
    case ScrollPage: // the next page once the points pass the end
        // A point exactly at the end stays on its page. After a long pause the loop passes over
        // several pages at once.
        while (lastMs_ > startMs_ + spanMs_)
            startMs_ += spanMs_;
        setXRange(startMs_, startMs_ + spanMs_);
        break;
    default:
        break;
    }
}

void RuntimeChart::redraw(int i)
{
    // One series per run of numeric points; the series of earlier drawings
    // are filled again, and those left over go. Only the points of the time
    // axis's range go to the series, with one on either side of it so that
    // the lines run to its edges: points far off the chart would cost the
    // drawing as much as those on it, more the longer the acquisition.
    QVector<QLineSeries *> &segs = segments_[size_t(i)];
    int used = 0;
    QVector<QPointF> run;
    // Ends the current run: its points replace those of the next series in turn. Values 1, 2, NaN,
    // 4 make two runs, and a third series from an earlier drawing is removed below.
    auto flush = [&] {
        if (run.isEmpty())
            return;
        QLineSeries *s = used < segs.size() ? segs[used] : newSegment(i);
        s->replace(run);
        ++used;
        run.clear();
    };
    auto take = [&](const QPointF &p) {
        if (std::isnan(p.y()))
            flush();
        else
            run.append(p);
    };
    const QVector<QPointF> points = traces_[size_t(i)].points();
    auto first = points.cbegin();
    auto last = points.cend();
    if (shownFromMs_ >= 0) {
        // The binary searches rely on the points being in ascending time order. With points at 0,
        // 10, 20, 30 and 40 s and a range of 15 to 25 s, first steps back from 20 to 10 and last
        // moves past 30, so 10, 20 and 30 are drawn.
        first = std::lower_bound(points.cbegin(), points.cend(), qreal(shownFromMs_),
                                 [](const QPointF &p, qreal x) { return p.x() < x; });
        if (first != points.cbegin())
            --first;
        last = std::upper_bound(first, points.cend(), qreal(shownToMs_),
                                [](qreal x, const QPointF &p) { return x < p.x(); });
        if (last != points.cend())
            ++last;
    }
    for (auto it = first; it != last; ++it)
        take(*it);
    // The last run has no NaN after it to end it.
    flush();
    // With no numeric point to draw, the first series is emptied but kept, because the channel's
    // name and legend entry hang on it.
    if (used == 0) {
        segs.first()->clear();
        used = 1;
    }
    while (segs.size() > used) {
        QLineSeries *s = segs.takeLast();
        chart()->removeSeries(s);
        delete s;
    }
}

void RuntimeChart::addPoint(int i, const QDateTime &t, qreal value)
{
    if (i < 0 || i >= kChannels)
        return;
    const qint64 ms = t.toMSecsSinceEpoch();
    if (segments_[size_t(i)].isEmpty())
        newSegment(i);
    // A NaN is stored like any other point and moves the time axis too, so a gap takes up its time
    // on the chart.
    traces_[size_t(i)].add(qreal(ms), value);
    dirty_[size_t(i)] = true;
    followTime(ms);
    scheduleDrawing();
}
