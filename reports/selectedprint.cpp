/*
 * Gathers the heading of an analysis, composes the print-out as plain lines of text and paints
 * such lines on a printer. The steps meet only in SelectedPrintHeader and a QStringList, so
 * composing needs no printer and painting knows nothing of measures. The heading comes from the
 * analysis's rows, except for the plant's name, which is queried by the Plant ID found there.
 */
#include "reports/selectedprint.h"

#include "core/datarow.h"
#include "core/measurestore.h"
#include "core/translate.h"
#include "reports/gridprint.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

QString text(const DataRow &row, const char *field)
{
    return row.valueOr(QString::fromLatin1(field), QString()).toString();
}

// Searches by the stored index, since a column's place in the list need not equal its array
// column; without a match the caption is empty.
QString captionOf(const MeasuresSheet &sheet, int column)
{
    for (const SheetColumn &c : sheet.measureColumns)
        if (c.index == column)
            return c.caption;
    return QString();
}

} // namespace

SelectedPrintHeader PrintHeaderOf(const MeasuresSnapshot &rows, qint16 fuel)
{
    SelectedPrintHeader h;
    h.plantId = text(rows.group, "Plant ID");
    h.boilerId = text(rows.group, "Boiler ID");
    h.boilerDescription = text(rows.boiler, "Description");
    h.operatorName = text(rows.group, "Operator");
    // A row without a number falls back to -1. The loop runs on after a match, so the last one
    // wins, and with none the fuel stays empty.
    for (const DataRow &f : rows.fuels)
        if (f.valueOr(QStringLiteral("Fuel number"), -1).toInt() == fuel)
            h.fuel = text(f, "Fuel name");
    const QVector<DataRow> plant =
        SelectRows(QStringLiteral("SELECT \"Name\" FROM tabPlants WHERE \"Plant ID\" = ?"), {h.plantId});
    if (!plant.isEmpty())
        h.plantName = text(plant.first(), "Name");
    return h;
}

SelectedPrintHeader PrintHeaderOfAnalysis(qint64 groupId, qint16 fuel)
{
    const StoredAnalysis stored = MeasuresStore::load(groupId);
    MeasuresSnapshot rows;
    // Only the three members that PrintHeaderOf reads are filled.
    rows.group = stored.group;
    rows.boiler = stored.boiler;
    rows.fuels = stored.fuels;
    return PrintHeaderOf(rows, fuel);
}

QStringList SelectedMeasuresLines(const MeasuresSheet &sheet, const QVector<int> &columns,
                                  const QVector<int> &rows, const SelectedPrintHeader &header)
{
    const QString separator = QStringLiteral(" : ");
    const QString gap = QStringLiteral("   ");
    QStringList lines;
    lines << T(QStringLiteral("PlantDescription"), QStringLiteral("Plant Description")) + separator
                 + header.plantId + gap + header.plantName;
    lines << T(QStringLiteral("BoilerDesciption"), QStringLiteral("Boiler Description")) + separator
                 + header.boilerId + gap + header.boilerDescription + gap + header.fuel;
    lines << T(QStringLiteral("Fuel"), QStringLiteral("Fuel")) + separator + header.fuel;
    lines << T(QStringLiteral("Operator"), QStringLiteral("Operator")) + separator
                 + header.operatorName;
    lines << ReferenceO2Texts(sheet, columns);
    lines << QString() << QString();
    // Each row adds one line per column and a blank one: two rows of three columns give 2 * (3 +
    // 1) = 8 lines.
    for (int row : rows) {
        for (int column : columns)
            lines << captionOf(sheet, column) + separator + sheet.measureText(row, column);
        lines << QString();
    }
    return lines;
}

bool PrintTextLines(const QStringList &lines, QPrinter &printer, int pointSize, QString *error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = PrinterFailureText();
        return false;
    }
    QFont font;
    font.setPointSize(qMax(1, pointSize));
    painter.setFont(font);
    // Measured for the printer, so that line heights are in the same device pixels as the page
    // height.
    const QFontMetricsF metrics(font, &printer);
    const qreal pageHeight =
        printer.pageLayout().paintRectPixels(printer.resolution()).height();
    qreal y = 0;
    bool ok = true;
    for (const QString &line : lines) {
        // With a page height of 100, a font height of 12 and a spacing of 15, lines start at 0 to
        // 75, and the seventh moves on because 90 + 12 exceeds 100. The test y > 0 lets a line
        // taller than the page print without a blank page before it.
        if (y > 0 && y + metrics.height() > pageHeight) {
            ok = printer.newPage();
            if (!ok)
                break;
            y = 0;
        }
        // drawText places the baseline, so the ascent is added to put the line's top at y.
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    // end() stands first so that it runs even after a failed newPage().
    ok = painter.end() && ok && printer.printerState() != QPrinter::Error;
    if (!ok && error)
        *error = PrinterFailureText();
    return ok;
}
