#pragma once

#include "core/chartsettings.h"
#include "reports/chartfeed.h"

#include <QList>
#include <QString>

class QAbstractAxis;
class QChart;
class QLineSeries;
class QValueAxis;

// The Qt Charts objects of the measures chart, made from its feed
// (reports/chartfeed.h) and the look of a chart settings file.
//
// Each series of the feed is one line, in its own colour, on a Y axis of
// its own titled with the column's caption; a gap in the series breaks the
// line, so the line is made of one QLineSeries per run of points (the
// legend shows the first). Every object made for series s carries the
// property "seriesIndex" = s; the Y axis is named "yAxis<s>", the X axis
// "xAxis" (a QDateTimeAxis with the time scale, else a QValueAxis).

// The look of the measures chart: the default chart settings file (the one
// stored under "SkinName"), or the delivered standard.cfg when that one
// cannot be loaded, or the built-in defaults when neither can. note tells
// what could not be loaded (empty when the default file was).
struct MeasuresChartLook {
    ChartSettings settings;
    QString note;
};
MeasuresChartLook LoadMeasuresChartLook();

// Empties the chart (its series and axes) and draws the feed in it.
void DrawMeasuresChart(QChart &chart, const ChartFeed &feed, const ChartSettings &settings);

// The objects of one series, for the window and its readers.
QList<QLineSeries *> SeriesSegments(const QChart &chart, int seriesIndex);
QValueAxis *SeriesAxis(const QChart &chart, int seriesIndex);
QAbstractAxis *ChartXAxis(const QChart &chart);
