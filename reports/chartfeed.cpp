/*
 * Reads the marked columns of a measures sheet into slots that share the row index, so slot i of a
 * series belongs to slot i of x. BuildChartFeed fills the X slots first, because the points, the
 * drawing order and the notes of a series all depend on them, and then reads and finishes one
 * column after another. Blank and error cells leave a slot empty, while a text that is no number
 * ends the reading with a failure kept in the feed. The date functions at the end place OLE dates
 * on an epoch-based axis.
 */
#include "reports/chartfeed.h"

#include "core/translate.h"
#include "evaluation/sheetaverages.h"
#include "evaluation/valuetext.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

const QString kXField = QStringLiteral("param:254");

// The measure rows of the sheet: every row but the spare one, each
// computed (those the grid has not shown yet are computed now).
QVector<const SheetRow *> measureRows(const MeasuresSheet &sheet)
{
    sheet.computeMeasureRows();
    // These are pointers into sheet.measureRows, not copies, so they hold only while that
    // container stays unchanged; the computing comes before them.
    QVector<const SheetRow *> rows;
    rows.reserve(sheet.measureRows.size());
    for (const SheetRow &r : sheet.measureRows)
        if (!r.spare)
            rows.append(&r);
    return rows;
}

const SheetColumn *columnOf(const MeasuresSheet &sheet, int index)
{
    // Matches the column's own index, not its position in the list; callers must expect null.
    for (const SheetColumn &c : sheet.measureColumns)
        if (c.index == index)
            return &c;
    return nullptr;
}

SheetCell cellAt(const SheetRow &row, int column)
{
    // A row can hold fewer cells than the column index asks for; a default cell then stands in.
    return column >= 0 && column < row.cells.size() ? row.cells.at(column) : SheetCell();
}

// A cell that shows one of the analyser's error texts instead of a value.
bool showsError(const SheetCell &cell)
{
    if (cell.code != valuecode::Valid)
        return true;
    // A cell whose code is Valid can still carry an error text, so the text is compared as well.
    const QString text = cell.text.trimmed();
    for (ValueErrorCode code = 1; code <= 16; ++code)
        if (text == InstrumentErrorText(code))
            return true;
    return false;
}

// The outcome of reading one cell.
enum class Read { Value, Blank, Skipped, NotNumeric };

// The order of the tests matters: a text that reads as a number counts as a value whatever the
// cell's code is. The caller may use value only after Read::Value.
Read readValue(const SheetCell &cell, double &value)
{
    if (cell.text.trimmed().isEmpty())
        return Read::Blank;
    if (ShownNumber(cell.text, value))
        return Read::Value;
    return showsError(cell) ? Read::Skipped : Read::NotNumeric;
}

ErrRecord readError(qint32 number, const char *description, const char *procedure)
{
    ErrRecord e;
    e.Number = number;
    e.Description = QString::fromLatin1(description);
    e.Procedure = QString::fromLatin1(procedure);
    return e;
}

// The error of a text that is no number: after an empty cell the reading
// names the blank cell, as the grid's reader always did.
ErrRecord notNumeric(bool blankSeen, const char *procedure)
{
    // Only cells above the bad one count. A blank in row 2 and a word in row 5 give
    // err_BlankCellFound; the other way round the reading has stopped at the word and gives
    // err_isNotNumeric.
    return blankSeen ? readError(kErrBlankCellFound, "err_BlankCellFound", procedure)
                     : readError(kErrNotNumeric, "err_isNotNumeric", procedure);
}

// The X slots. False, with the failure, when a date cell holds a text that
// is no date or no row has a date.
bool readX(const QVector<const SheetRow *> &rows, int column, ChartFeed &feed)
{
    static const char *const procedure = "Private Function GetXArray";
    // Each slot starts without a value, so a row that assigns nothing below is a gap.
    feed.x.resize(rows.size());
    if (column < 0) {
        feed.failure = readError(kErrTableEmpty, "err_TableEmpty", procedure);
        return false;
    }
    bool blankSeen = false;
    // Advances only for rows that get an X value: dated, blank, dated gives 1, gap, 2.
    int sequence = 1;
    for (int i = 0; i < rows.size(); ++i) {
        const SheetRow &row = *rows.at(i);
        const SheetCell cell = cellAt(row, column);
        // The row's own date wins; the cell's text is read only when the row has none.
        if (row.hasDate()) {
            feed.x[i] = feed.timeScale ? row.oleDate() : double(sequence++);
            ++feed.xValues;
            continue;
        }
        double number = 0;
        switch (readValue(cell, number)) {
        case Read::Value:
            // A number in the date column: a date as its day number.
            feed.x[i] = feed.timeScale ? number : double(sequence++);
            ++feed.xValues;
            break;
        case Read::Blank: blankSeen = true; break;
        case Read::Skipped: break;
        case Read::NotNumeric: feed.failure = notNumeric(blankSeen, procedure); return false;
        }
    }
    if (feed.xValues == 0) {
        feed.failure = readError(kErrTableEmpty, "err_TableEmpty", procedure);
        return false;
    }
    return true;
}

// The Y slots of one series. False, with the failure, when a cell holds a
// text that is no number or the column has no value at all.
bool readY(const QVector<const SheetRow *> &rows, ChartSeries &series, ErrRecord &failure)
{
    static const char *const procedure = "Private Function GetColArray";
    series.values.resize(rows.size());
    bool blankSeen = false;
    bool found = false;
    for (int i = 0; i < rows.size(); ++i) {
        double v = 0;
        switch (readValue(cellAt(*rows.at(i), series.column), v)) {
        case Read::Value:
            series.values[i] = v;
            found = true;
            break;
        case Read::Blank: blankSeen = true; break;
        // An error cell is counted but does not set blankSeen, so a bad text after it is still
        // reported as not numeric.
        case Read::Skipped: ++series.skipped; break;
        case Read::NotNumeric: failure = notNumeric(blankSeen, procedure); return false;
        }
    }
    // A zero is a value here; only a column made up of blanks and error cells, or a sheet without
    // rows, ends up in this branch.
    if (!found) {
        failure = readError(kErrTableEmpty, "err_TableEmpty", procedure);
        return false;
    }
    return true;
}

// The smallest and largest value among the points drawn, or among all the
// series' values when no point is drawn.
void valueLimits(const ChartFeed &feed, const ChartSeries &s, double &lo, double &hi)
{
    bool any = false;
    // The second pass, which ignores X, runs only when the first found no drawable point. lo and
    // hi stay untouched if the series has no value, which readY rules out beforehand.
    for (int pass = 0; pass < 2 && !any; ++pass) {
        for (int i = 0; i < s.values.size(); ++i) {
            if (!s.values.at(i) || (pass == 0 && !feed.x.at(i)))
                continue;
            const double v = *s.values.at(i);
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    }
}

// Needs the values from readY and the stored range already set in s, and feed.xValues in its final
// state.
void finishSeries(ChartFeed &feed, ChartSeries &s)
{
    for (int i = 0; i < s.values.size(); ++i)
        if (s.values.at(i) && feed.x.at(i))
            ++s.points;
    double lo = 0;
    double hi = 0;
    valueLimits(feed, s, lo, hi);
    s.axis = SeriesAxisRange(lo, hi, s.rangeMin, s.rangeMax);
    // A point needs an X value, so points cannot exceed xValues; 8 points for 10 X values add a
    // note.
    if (s.points < feed.xValues)
        feed.notes << T(QStringLiteral("msg_ChartPointsDrawn"),
                        QStringLiteral("%1%: %2% of %3% measures drawn"),
                        {s.title, s.points, feed.xValues});
}

} // namespace

QColor SeriesColor(int index)
{
    static const QColor colours[] = {
        QColor(0, 0, 255),   QColor(77, 77, 152),  QColor(152, 152, 152), QColor(37, 109, 90),
        QColor(0, 125, 0),   QColor(212, 43, 130), QColor(144, 0, 0),     QColor(144, 106, 0),
    };
    return index >= 0 && index < 8 ? colours[index] : QColor(0, 0, 0);
}

AxisRange SaneSpan(AxisRange r)
{
    if (r.max < r.min)
        std::swap(r.min, r.max);
    if (r.max == r.min) {
        // The magnitude keeps the margin positive for negative values: -20 to -20 becomes -22 to
        // -18, and 0 to 0 becomes -1 to 1.
        const double margin = r.min == 0 ? 1.0 : std::fabs(r.min) / 10.0;
        r.min -= margin;
        r.max += margin;
    }
    return r;
}

AxisRange SeriesAxisRange(double dataMin, double dataMax, double rangeMin, double rangeMax)
{
    // Both ends must be stored; one automatic end makes the whole axis automatic.
    if (rangeMin != kAutomaticRange && rangeMax != kAutomaticRange)
        return SaneSpan({rangeMin, rangeMax});
    // Values from -20 to 80 take a margin of 8 and give -28 to 88. With a smallest value of 0 the
    // margin is 0, so the axis starts exactly at zero.
    const double margin = dataMin >= 0
                              ? dataMin * 10.0 / 100.0
                              : std::max(std::fabs(dataMin), std::fabs(dataMax)) / 10.0;
    // Values that are all 0 get no margin above; SaneSpan then opens the axis to -1 to 1.
    return SaneSpan({dataMin - margin, dataMax + margin});
}

AxisRange XAxisRange(double first, double last, bool timeScale)
{
    AxisRange r{std::min(first, last), std::max(first, last)};
    if (r.max == r.min) {
        const double margin = timeScale ? 1.0 / 1440.0 : 1.0;
        r.min -= margin;
        r.max += margin;
    }
    return r;
}

int ChartXColumn(const MeasuresSheet &sheet)
{
    for (const SheetColumn &c : sheet.measureColumns)
        if (c.dataField == kXField)
            return c.index;
    return -1;
}

bool HasGraphColumns(const MeasuresSheet &sheet, const QList<int> &markedColumns)
{
    // Applies the same test as the series loop of BuildChartFeed: an index the sheet does not know
    // is passed over like the X column.
    for (int column : markedColumns) {
        const SheetColumn *c = columnOf(sheet, column);
        if (c && c->dataField != kXField)
            return true;
    }
    return false;
}

ChartFeed BuildChartFeed(const MeasuresSheet &sheet, const QList<int> &markedColumns,
                         bool timeScale, const ParamTable &params)
{
    ChartFeed feed;
    feed.timeScale = timeScale;
    const QVector<const SheetRow *> rows = measureRows(sheet);
    if (!readX(rows, ChartXColumn(sheet), feed)) {
        // Without its X values the chart stays empty.
        feed.x.clear();
        // readX may have counted some rows before it failed, so the count is reset along with the
        // slots; the failure stays in the feed.
        feed.xValues = 0;
        return feed;
    }
    double first = 0;
    double last = 0;
    bool any = false;
    for (const std::optional<double> &x : feed.x) {
        if (!x)
            continue;
        first = any ? std::min(first, *x) : *x;
        last = any ? std::max(last, *x) : *x;
        any = true;
    }
    feed.xAxis = XAxisRange(first, last, timeScale);
    for (int i = 0; i < feed.x.size(); ++i)
        if (feed.x.at(i))
            feed.order.append(i);
    // The comparison may dereference because order holds only slots with a value. X slots 3, gap,
    // 1, 3 give the order 2, 0, 3.
    std::stable_sort(feed.order.begin(), feed.order.end(),
                     [&feed](int a, int b) { return *feed.x.at(a) < *feed.x.at(b); });

    // Works on a sorted copy: std::unique drops only neighbouring duplicates, so 5, 2, 5 must
    // become 2, 5, 5 before it can become 2, 5.
    QList<int> marked = markedColumns;
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    for (int column : marked) {
        const SheetColumn *c = columnOf(sheet, column);
        if (!c || c->dataField == kXField)
            continue;
        ChartSeries s;
        // Counts the series already kept, so a column passed over leaves no hole in the colours
        // and axes.
        s.index = int(feed.series.size());
        s.column = column;
        s.title = c->caption;
        s.colour = SeriesColor(s.index);
        const int entry = ParamIndexOf(c->code, params);
        if (entry >= 0) {
            s.rangeMin = params.at(entry).RangeMin;
            s.rangeMax = params.at(entry).RangeMax;
        }
        // The failing series is not appended and later columns are not read.
        if (!readY(rows, s, feed.failure))
            return feed;
        finishSeries(feed, s);
        feed.series.append(s);
    }
    return feed;
}

qint64 OleDateToMSecs(double oleDate)
{
    const double days = std::floor(oleDate);
    qint64 ms = qint64(std::llround((oleDate - days) * 86400000.0));
    qint64 wholeDays = qint64(days);
    // A fraction just below 1 can round up to a full 86400000 ms, which is no valid time of day;
    // it becomes midnight of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++wholeDays;
    }
    const QDate date = QDate(1899, 12, 30).addDays(wholeDays);
    // The date and time are taken as local time, so the zone's offset on that day is part of the
    // result.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms))).toMSecsSinceEpoch();
}

// Reads the date as if it were UTC and then subtracts the zone's offset, which is kept per hour in
// offsets_ for the life of the object.
qint64 OleDateClock::msecs(double oleDate)
{
    // Days from 30 December 1899 to 1 January 1970.
    constexpr double kEpochDay = 25569;
    const double utcMs = (oleDate - kEpochDay) * 86400000.0;
    const qint64 hour = qint64(std::floor(oleDate * 24));
    auto it = offsets_.find(hour);
    if (it == offsets_.end()) {
        const double hourStart = hour / 24.0;
        const qint64 local = OleDateToMSecs(hourStart);
        // The offset is the hour's start read as UTC less the same start read as local time: one
        // hour ahead of UTC gives 3600000.
        it = offsets_.insert(hour, qint64(std::llround((hourStart - kEpochDay) * 86400000.0)) - local);
    }
    return qint64(std::llround(utcMs)) - it.value();
}
