/*
 * Draws a feed of measured series into a QChart and finds the drawn objects again. The settings
 * come from a file, with two fallbacks, and are passed into the drawing, which starts from an
 * emptied chart: look first, then the shared X axis, then for each series a Y axis and one line
 * per unbroken run of points. Lines and Y axes carry their series index as a dynamic property, and
 * the lookup functions at the end rely on that tag alone.
 */
#include "reports/chartbuilder.h"

#include "core/chartfiles.h"
#include "core/chartsettingsfile.h"
#include "core/translate.h"
#include "platform/error.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace {

// Set on each line and Y axis drawn here and read back by SeriesSegments and SeriesAxis, so one
// series can own several lines.
const char *const kSeriesIndex = "seriesIndex";

// A failed read leaves settings as they were, since the assignment happens only after the reader
// returns. Exceptions other than platform::Error pass through to the caller.
bool readLook(const QString &path, ChartSettings &settings, QString &why)
{
    try {
        settings = ReadChartSettings(path);
        return true;
    } catch (const platform::Error &e) {
        why = e.description();
        return false;
    }
}

// A series beyond the channels in the file gets the defaults for its index; index must not be
// negative.
ChartChannelSettings channelOf(const ChartSettings &settings, int index)
{
    return index < settings.channels.size() ? settings.channels.at(index)
                                            : DefaultChannelSettings(index);
}

QPen gridPen(const ChartSettings &settings)
{
    QPen pen(settings.grid.colour);
    pen.setStyle(settings.grid.lineStyle);
    return pen;
}

// What every axis takes from the file: fonts, grid lines, its colour.
void styleAxis(QAbstractAxis &axis, const ChartSettings &settings, const QColor &colour,
               bool gridLines, bool visible)
{
    axis.setLabelsFont(settings.fonts.axisLabels.toFont());
    axis.setTitleFont(settings.fonts.axisTitles.toFont());
    axis.setLabelsColor(colour);
    axis.setTitleBrush(colour);
    axis.setLinePenColor(colour);
    axis.setGridLineVisible(gridLines);
    axis.setGridLinePen(gridPen(settings));
    axis.setVisible(visible);
}

QAbstractAxis *makeXAxis(const ChartFeed &feed, const ChartSettings &settings)
{
    const ChartXAxisSettings &xs = settings.xAxis;
    QAbstractAxis *axis = nullptr;
    if (feed.timeScale) {
        auto *time = new QDateTimeAxis;
        time->setFormat(xs.timeFormat);
        time->setTickCount(xs.tickCount);
        // The range is in milliseconds since the epoch, the same unit runsOf gives the points on a
        // time scale; the two must change together.
        time->setRange(QDateTime::fromMSecsSinceEpoch(OleDateToMSecs(feed.xAxis.min)),
                       QDateTime::fromMSecsSinceEpoch(OleDateToMSecs(feed.xAxis.max)));
        axis = time;
    } else {
        auto *numbers = new QValueAxis;
        if (!xs.numberFormat.isEmpty())
            numbers->setLabelFormat(xs.numberFormat);
        numbers->setTickCount(xs.tickCount);
        numbers->setRange(feed.xAxis.min, feed.xAxis.max);
        axis = numbers;
    }
    axis->setObjectName(QStringLiteral("xAxis"));
    axis->setTitleText(xs.title);
    styleAxis(*axis, settings, xs.colour, xs.gridLines, xs.visible);
    return axis;
}

QValueAxis *makeYAxis(const ChartSeries &s, const ChartChannelSettings &channel,
                      const ChartSettings &settings)
{
    auto *axis = new QValueAxis;
    axis->setObjectName(QStringLiteral("yAxis%1").arg(s.index));
    axis->setProperty(kSeriesIndex, s.index);
    axis->setTitleText(s.title);
    axis->setTickCount(channel.yAxis.tickCount);
    if (!channel.yAxis.labelFormat.isEmpty())
        axis->setLabelFormat(channel.yAxis.labelFormat);
    axis->setRange(s.axis.min, s.axis.max);
    styleAxis(*axis, settings, s.colour, channel.yAxis.gridLines, channel.yAxis.visible);
    return axis;
}

// The runs of points of a series: the slots where both X and Y hold a
// value, in the order of their X, broken at every gap.
QList<QList<QPointF>> runsOf(const ChartFeed &feed, const ChartSeries &s, OleDateClock &clock)
{
    QList<QList<QPointF>> runs;
    QList<QPointF> run;
    for (int i : feed.order) {
        // values may be shorter than the X list; the lacking slots count as gaps. With values 5,
        // 6, none, 7 in X order the result is two runs, {5, 6} and {7}. Every index in feed.order
        // must point to an X that holds a value, because it is dereferenced unchecked.
        if (i < s.values.size() && s.values.at(i)) {
            const double x = feed.timeScale ? double(clock.msecs(*feed.x.at(i))) : *feed.x.at(i);
            run.append(QPointF(x, *s.values.at(i)));
        } else if (!run.isEmpty()) {
            // Only a filled run is stored, so several gaps in a row or a gap at the start add no
            // empty run.
            runs.append(run);
            run.clear();
        }
    }
    // The last run has no gap after it to close it.
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

void addSeries(QChart &chart, const ChartFeed &feed, const ChartSeries &s,
               const ChartSettings &settings, QAbstractAxis *xAxis, OleDateClock &clock)
{
    const ChartChannelSettings channel = channelOf(settings, s.index);
    QValueAxis *yAxis = makeYAxis(s, channel, settings);
    // Added even when the series has no points, so such a series shows an axis without a line.
    chart.addAxis(yAxis, channel.yAxis.side == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft);
    QPen pen(s.colour);
    pen.setWidthF(channel.lineWidth);
    pen.setStyle(channel.lineStyle);
    bool first = true;
    for (const QList<QPointF> &run : runsOf(feed, s, clock)) {
        auto *line = new QLineSeries;
        line->setName(s.title);
        line->setProperty(kSeriesIndex, s.index);
        line->setPen(pen);
        line->setColor(s.colour);
        // A point between two gaps would draw nothing as a line.
        line->setPointsVisible(channel.showPoints || run.size() == 1);
        line->setMarkerSize(channel.pointSize);
        line->replace(run);
        line->setVisible(channel.visible);
        chart.addSeries(line);
        // Both axes and the line must already belong to the chart, or attaching fails.
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
        // Each run is a series of its own to the chart and would get its own legend entry; hiding
        // all but the first leaves one entry per measured series. The markers exist only once the
        // line is in the chart.
        if (!first)
            for (QLegendMarker *marker : chart.legend()->markers(line))
                marker->setVisible(false);
        first = false;
    }
}

void applyLook(QChart &chart, const ChartSettings &settings)
{
    chart.setTitle(settings.title);
    chart.setTitleBrush(settings.titleColour);
    chart.setTitleFont(settings.fonts.title.toFont());
    chart.setBackgroundBrush(settings.background);
    chart.setPlotAreaBackgroundBrush(settings.plotBackground);
    // Qt leaves the plot area background off by default, so the brush alone would not show.
    chart.setPlotAreaBackgroundVisible(true);
    QLegend *legend = chart.legend();
    legend->setVisible(settings.legend.visible);
    legend->setAlignment(settings.legend.position);
    legend->setFont(settings.fonts.legend.toFont());
    legend->setLabelColor(settings.legend.textColour);
}

} // namespace

MeasuresChartLook LoadMeasuresChartLook()
{
    MeasuresChartLook look;
    const QString path = DefaultChartFile();
    QString why;
    // On success the note stays empty; it is filled only when a fallback was used.
    if (readLook(path, look.settings, why))
        return look;
    QString standardWhy;
    // When the default file is itself the standard one, it is not read a second time and the
    // built-in settings follow directly.
    const bool standard = path != StandardChartFile()
                          && readLook(StandardChartFile(), look.settings, standardWhy);
    if (!standard)
        look.settings = ChartSettings();
    // The reason given is that of the first file; a failure of the standard file only changes
    // which text is chosen.
    look.note = standard ? T(QStringLiteral("msg_ChartCfgStandard"),
                             QStringLiteral("The chart settings could not be loaded (%1%): the "
                                            "standard settings are used."),
                             {why})
                         : T(QStringLiteral("msg_ChartCfgBuiltIn"),
                             QStringLiteral("The chart settings could not be loaded (%1%): the "
                                            "built-in settings are used."),
                             {why});
    return look;
}

void DrawMeasuresChart(QChart &chart, const ChartFeed &feed, const ChartSettings &settings)
{
    chart.removeAllSeries();
    for (QAbstractAxis *axis : chart.axes()) {
        // removeAxis hands ownership back to the caller, hence the delete. The loop runs over a
        // returned list, so removing axes does not disturb it.
        chart.removeAxis(axis);
        delete axis;
    }
    applyLook(chart, settings);
    // Without X values the chart keeps its title and colours but has no axes, so ChartXAxis and
    // SeriesAxis then return null.
    if (feed.x.isEmpty() || feed.xValues == 0)
        return;
    QAbstractAxis *xAxis = makeXAxis(feed, settings);
    chart.addAxis(xAxis, Qt::AlignBottom);
    OleDateClock clock;
    for (const ChartSeries &s : feed.series)
        addSeries(chart, feed, s, settings, xAxis, clock);
}

QList<QLineSeries *> SeriesSegments(const QChart &chart, int seriesIndex)
{
    QList<QLineSeries *> out;
    for (QAbstractSeries *s : chart.series()) {
        auto *line = qobject_cast<QLineSeries *>(s);
        if (line && line->property(kSeriesIndex).toInt() == seriesIndex)
            out.append(line);
    }
    return out;
}

QValueAxis *SeriesAxis(const QChart &chart, int seriesIndex)
{
    for (QAbstractAxis *axis : chart.axes(Qt::Vertical))
        if (axis->property(kSeriesIndex).isValid()
            && axis->property(kSeriesIndex).toInt() == seriesIndex)
            return qobject_cast<QValueAxis *>(axis);
    return nullptr;
}

QAbstractAxis *ChartXAxis(const QChart &chart)
{
    const QList<QAbstractAxis *> axes = chart.axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : axes.first();
}
