#include "evaluation/sheetaverages.h"

#include "core/translate.h"
#include "evaluation/numbertext.h"
#include "evaluation/valuetext.h"

#include <cmath>

bool ShownNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    const QString sep = DecimalSeparator();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    bool separator = false;
    for (; i < n; ++i) {
        if (t.at(i).isDigit() && t.at(i).unicode() < 128) {
            ++digits;
        } else if (!separator && t.mid(i, sep.size()) == sep) {
            separator = true;
            i += int(sep.size()) - 1;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t.at(i) == QLatin1Char('E') || t.at(i) == QLatin1Char('e'))) {
        int j = i + 1;
        if (j < n && (t.at(j) == QLatin1Char('-') || t.at(j) == QLatin1Char('+')))
            ++j;
        const int first = j;
        while (j < n && t.at(j).isDigit() && t.at(j).unicode() < 128)
            ++j;
        if (j == first)
            return false;
        i = j;
    }
    if (i != n)
        return false;
    QString plain = t;
    if (sep != QLatin1String("."))
        plain.replace(sep, QLatin1String("."));
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok && std::isfinite(value);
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
    double sum = 0;
    for (int r : rows) {
        double v = 0;
        if (!ShownNumber(sheet.text(r, column), v))
            return codeCell(kNoAverage);
        sum += v;
    }
    SheetCell c;
    c.value = float(sum / double(rows.size()));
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
    QVector<SheetCell> cells(sheet.measureColumns.size());
    for (const SheetColumn &column : sheet.measureColumns) {
        SheetCell &out = cells[column.index];
        switch (column.code) {
        case 249:
        case 250: out = textCell(average); break;
        case 222:
        case 254: out = codeCell(kNoAverage); break;
        default: out = averageOf(sheet, rows, column.index); break;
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
