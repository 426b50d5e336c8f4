#pragma once

#include "core/errors.h"
#include "core/params.h"
#include "evaluation/measuressheet.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The feed of the measures chart: what the chart draws of a measures sheet,
// as plain values, so that it is computed (and tested) without a window.
//
// One slot per measure row of the sheet (the spare averages row is never
// read). The X slot of a row is its date and time as an OLE Automation date
// (days from 30 December 1899, the time of day as the fraction) with the
// time scale on, or its sequence number among the rows that have a date
// (1, 2, 3 ...) with it off. A Y slot is the number the cell shows. A slot
// without a value is a gap: an empty cell, a row without a date, or a cell
// that shows an analyser error ("Overrange", "No measure" ...). A point is
// drawn where both its X and its Y slot hold a value.

// The value that stands for an automatic range in a parameter's stored
// chart range (the parameter table's, core/params.h).
inline constexpr double kAutomaticRange = kAutomaticParamRange;

// Error numbers of the feed (the description is a translation key).
inline constexpr qint32 kErrNotNumeric = 357;   // "err_isNotNumeric"
inline constexpr qint32 kErrTableEmpty = 358;   // "err_TableEmpty"
inline constexpr qint32 kErrBlankCellFound = 359; // "err_BlankCellFound"

// The colour of the series of an index: eight fixed colours, black for any
// other index.
QColor SeriesColor(int index);

struct AxisRange {
    double min = 0;
    double max = 1;
    friend bool operator==(const AxisRange &a, const AxisRange &b)
    {
        return a.min == b.min && a.max == b.max;
    }
};

// The Y axis of a series whose values run from dataMin to dataMax, with the
// parameter's stored range (either end kAutomaticRange: automatic).
// Automatic, smallest value 0 or more: a margin of a tenth of the smallest
// value at both ends (values 50 to 100 give 45 to 105, 0 to 80 give 0 to
// 80). Automatic, smallest value below 0: a margin of a tenth of the largest
// magnitude. Stored: the stored range. An axis that would have no span gets
// one (see SaneSpan).
AxisRange SeriesAxisRange(double dataMin, double dataMax, double rangeMin, double rangeMax);

// The X axis over the first and last X value: in days with the time scale
// (an axis without span gets a minute each side), in sample numbers without
// it (one each side).
AxisRange XAxisRange(double first, double last, bool timeScale);

// A range turned the right way round and widened when it has no span: a
// tenth of its magnitude each side, 1 for a range at zero.
AxisRange SaneSpan(AxisRange range);

struct ChartSeries {
    int index = 0;  // the series index: its colour and its Y axis
    int column = 0; // the array column it reads
    QString title;  // the column's caption as the grid shows it
    QColor colour;
    QVector<std::optional<double>> values; // one per X slot
    double rangeMin = kAutomaticRange; // the parameter's stored range
    double rangeMax = kAutomaticRange;
    AxisRange axis;
    int points = 0;  // the points drawn (X and Y both hold a value)
    int skipped = 0; // cells that show an analyser error
};

struct ChartFeed {
    bool timeScale = true;
    QVector<std::optional<double>> x; // one per measure row
    int xValues = 0;                  // slots of x that hold a value
    // The slots that hold an X value in the order a line joins them: by X
    // (time order with the time scale, whatever the order of the measure
    // numbers), rows of equal X in row order.
    QVector<int> order;
    AxisRange xAxis;
    QVector<ChartSeries> series;
    // What the chart window tells in its status bar: a series with fewer
    // points than there are X values.
    QStringList notes;
    // The reading failed (err_TableEmpty, err_isNotNumeric,
    // err_BlankCellFound, with the reading operation as the procedure): the
    // series read before stay and are drawn.
    ErrRecord failure;

    bool failed() const { return failure.Number != 0; }
};

// The X column of the sheet: the first column bound to "param:254"; -1 when
// the sheet has none.
int ChartXColumn(const MeasuresSheet &sheet);

// Whether a marked column can be drawn: one of the marked array columns is
// not the X column.
bool HasGraphColumns(const MeasuresSheet &sheet, const QList<int> &markedColumns);

// The feed of the marked columns (array columns, in the grid's column
// order; the X column among them is passed by). A series takes the range of
// its parameter in params (automatic when the table lacks it).
ChartFeed BuildChartFeed(const MeasuresSheet &sheet, const QList<int> &markedColumns,
                         bool timeScale, const ParamTable &params);

// An OLE Automation date as the local date and time it names, in
// milliseconds since the epoch (the X value of a date-time axis).
qint64 OleDateToMSecs(double oleDate);

// The same for many dates: the time zone's offset is looked up once for
// each hour the dates fall in, not for every date.
class OleDateClock {
public:
    qint64 msecs(double oleDate);

private:
    QHash<qint64, qint64> offsets_; // hour since 30 December 1899 -> offset in ms
};
