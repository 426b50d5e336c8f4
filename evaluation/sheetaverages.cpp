#include "evaluation/sheetaverages.h"

#include "core/translate.h"
#include "evaluation/numbertext.h"
#include "evaluation/valuetext.h"

#include <charconv>
#include <cmath>

bool ShownNumber(const QString &text, double &value)
{
    const QStringView t = QStringView(text).trimmed();
    const QString sep = DecimalSeparator();
    // The number in C notation, for from_chars; a longer text is no number
    // a cell shows.
    char c[64];
    int n = 0;
    int i = 0;
    const int size = int(t.size());
    auto put = [&](char ch) {
        if (n >= int(sizeof c))
            return false;
        c[n++] = ch;
        return true;
    };
    auto isDigit = [&](int at) { return at < size && t[at] >= u'0' && t[at] <= u'9'; };
    if (i < size && (t[i] == u'-' || t[i] == u'+')) {
        if (t[i] == u'-')
            put('-');
        ++i;
    }
    int digits = 0;
    bool separator = false;
    for (; i < size; ++i) {
        if (isDigit(i)) {
            ++digits;
            if (!put(char(t[i].unicode())))
                return false;
        } else if (!separator && !sep.isEmpty() && t.mid(i).startsWith(sep)) {
            separator = true;
            put('.');
            i += int(sep.size()) - 1;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < size && (t[i] == u'E' || t[i] == u'e')) {
        put('e');
        ++i;
        if (i < size && (t[i] == u'-' || t[i] == u'+'))
            put(char(t[i++].unicode()));
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            if (!put(char(t[i].unicode())))
                return false;
    }
    if (i != size)
        return false;
    const std::from_chars_result r = std::from_chars(c, c + n, value);
    return r.ec == std::errc() && r.ptr == c + n && std::isfinite(value);
}

namespace {

// The code whose text, "--------", stands for a value that has no average.
constexpr ValueErrorCode kNoAverage = 7;

SheetCell textCell(const QString &text)
{
    SheetCell c;
    c.text = text;
    return c;
}

SheetCell codeCell(ValueErrorCode code)
{
    SheetCell c;
    c.text = FormatMeasValue(0.0f, code, 1);
    c.code = code;
    c.decimals = 1;
    c.numeric = true;
    return c;
}

SheetCell averageOf(const MeasuresSheet &sheet, const QVector<int> &rows, int column)
{
    // The numbers the texts show are summed in doubles, with the part each
    // addition loses carried along (so that the sum of 100,000 rows is as
    // good as that of three); only the mean is a 32-bit float, as the value
    // of every other cell.
    double sum = 0;
    double lost = 0;
    for (int r : rows) {
        double v = 0;
        if (!ShownNumber(sheet.measureText(r, column), v))
            return codeCell(kNoAverage);
        const double next = sum + v;
        lost += std::fabs(sum) >= std::fabs(v) ? (sum - next) + v : (v - next) + sum;
        sum = next;
    }
    SheetCell c;
    c.value = float((sum + lost) / double(rows.size()));
    c.decimals = 2;
    c.numeric = true;
    c.text = FormatMeasValue(c.value, valuecode::Valid, 2);
    return c;
}

} // namespace

bool AverageMeasureRows(MeasuresSheet &sheet, const QVector<int> &rows)
{
    if (rows.isEmpty() || sheet.measureRows.isEmpty() || !sheet.measureRows.last().spare)
        return false;
    for (int r : rows)
        if (r < 0 || r >= sheet.measureRows.size())
            return false;
    const QString average = T(QStringLiteral("Average"), QStringLiteral("Average"));
    // Every text is made before the spare row changes: it may be among the rows.
    SheetCells cells(int(sheet.measureColumns.size()));
    cells.setTexts(sheet.texts, QDate(), QTime());
    for (const SheetColumn &column : sheet.measureColumns) {
        switch (column.code) {
        case 249:
        case 250:
            cells.set(column.index, textCell(average));
            break;
        case 222:
        case 254:
            cells.set(column.index, codeCell(kNoAverage));
            break;
        default:
            cells.set(column.index, averageOf(sheet, rows, column.index));
            break;
        }
    }
    sheet.measureRows.last().cells = cells;
    return true;
}

bool AverageAllMeasures(MeasuresSheet &sheet)
{
    QVector<int> rows;
    for (int r = 0; r < sheet.measureRows.size(); ++r)
        if (!sheet.measureRows.at(r).spare)
            rows.append(r);
    return AverageMeasureRows(sheet, rows);
}
