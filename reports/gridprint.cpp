#include "reports/gridprint.h"

#include "core/appstate.h"
#include "core/translate.h"
#include "evaluation/measurescsv.h"
#include "evaluation/numbertext.h"
#include "reports/previewtexts.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

QFont bodyFont()
{
    QFont f;
    f.setPointSizeF(8);
    return f;
}

QFont headingFont()
{
    QFont f = bodyFont();
    f.setBold(true);
    return f;
}

QFont pageHeaderFont()
{
    QFont f;
    f.setPointSizeF(10);
    f.setBold(true);
    return f;
}

} // namespace

QStringList ReferenceO2Texts(const MeasuresSheet &sheet, const QVector<int> &columns)
{
    bool referred = false;
    for (const SheetColumn &c : sheet.measureColumns)
        referred = referred || (c.referred && columns.contains(c.index));
    if (!referred)
        return {};
    const MeasuresCsvView labels = TranslatedCsvLabels(gClientType);
    QStringList texts;
    for (int i = 0; i < 2; ++i) {
        QString label = labels.refO2Label[i];
        label.remove(QLatin1Char('&'));
        texts << label + QStringLiteral(" : ") + FormatDecimal(sheet.units.refO2[i], 1);
    }
    return texts;
}

GridPrintContent MeasuresGridContent(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                                     const QString &header)
{
    GridPrintContent c;
    c.header = header;
    for (const QString &reference : ReferenceO2Texts(sheet, shownColumns))
        c.header += QStringLiteral("    ") + reference;
    for (int column : shownColumns) {
        QString caption;
        for (const SheetColumn &sc : sheet.measureColumns)
            if (sc.index == column)
                caption = sc.caption;
        c.captions << caption;
    }
    c.rows.reserve(sheet.measureRows.size());
    for (int r = 0; r < sheet.measureRows.size(); ++r) {
        QStringList texts;
        for (int column : shownColumns)
            texts << sheet.measureText(r, column);
        c.rows << texts;
    }
    return c;
}

GridPrintLayout::GridPrintLayout(const GridPrintContent &content, QPagedPaintDevice &device)
    : content_(content)
{
    const QFontMetricsF body(bodyFont(), &device);
    const QFontMetricsF heading(headingFont(), &device);
    const QFontMetricsF pageHeader(pageHeaderFont(), &device);
    padding_ = std::ceil(body.averageCharWidth() / 2);
    lineHeight_ = std::ceil(heading.height() + padding_);
    headerHeight_ = std::ceil(pageHeader.height() * 1.5);
    footerHeight_ = std::ceil(body.height() * 1.5);
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    pageWidth_ = paint.width();
    pageHeight_ = paint.height();

    // Column widths: the widest text of each column, at most the page.
    const int columns = int(content.captions.size());
    widths_.fill(0, columns);
    for (int c = 0; c < columns; ++c)
        widths_[c] = heading.horizontalAdvance(content.captions.at(c));
    for (const QStringList &row : content.rows)
        for (int c = 0; c < columns && c < row.size(); ++c)
            widths_[c] = std::max(widths_[c], body.horizontalAdvance(row.at(c)));
    for (qreal &w : widths_)
        w = std::min(std::ceil(w + 2 * padding_), pageWidth_);

    // Bands of columns that fit the page width side by side.
    for (int c = 0; c < columns;) {
        Band band{c, 0};
        qreal used = 0;
        while (c < columns && (band.columnCount == 0 || used + widths_.at(c) <= pageWidth_)) {
            used += widths_.at(c++);
            ++band.columnCount;
        }
        bands_ << band;
    }
    if (bands_.isEmpty())
        bands_ << Band{0, 0};

    const int rowsPerPage =
        std::max(1, int((pageHeight_ - headerHeight_ - footerHeight_ - lineHeight_) / lineHeight_));
    const int rows = int(content.rows.size());
    for (int first = 0; first < rows || (rows == 0 && first == 0); first += rowsPerPage) {
        for (int b = 0; b < bands_.size(); ++b)
            pages_ << Page{first, std::min(rowsPerPage, rows - first), b};
        if (rows == 0)
            break;
    }
}

void GridPrintLayout::paintPage(QPainter &painter, int index) const
{
    const Page &page = pages_.at(index);
    const Band &band = bands_.at(page.band);
    painter.save();
    painter.setPen(Qt::black);

    painter.setFont(pageHeaderFont());
    painter.drawText(QRectF(0, 0, pageWidth_, headerHeight_), Qt::AlignLeft | Qt::AlignTop,
                     content_.header);

    auto cellRect = [&](qreal x, int c, qreal y) {
        return QRectF(x + padding_, y, widths_.at(c) - 2 * padding_, lineHeight_);
    };
    const qreal top = headerHeight_;
    qreal x = 0;
    const qreal bottom = top + lineHeight_ * (page.rowCount + 1);
    for (int c = band.firstColumn; c < band.firstColumn + band.columnCount; ++c) {
        painter.fillRect(QRectF(x, top, widths_.at(c), lineHeight_), QColor(225, 225, 225));
        painter.setFont(headingFont());
        painter.drawText(cellRect(x, c, top), Qt::AlignLeft | Qt::AlignVCenter,
                         content_.captions.at(c));
        painter.setFont(bodyFont());
        for (int r = 0; r < page.rowCount; ++r) {
            const QStringList &row = content_.rows.at(page.firstRow + r);
            painter.drawText(cellRect(x, c, top + lineHeight_ * (r + 1)),
                             Qt::AlignLeft | Qt::AlignVCenter, c < row.size() ? row.at(c) : QString());
        }
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        x += widths_.at(c);
    }
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    for (int r = 0; r <= page.rowCount + 1; ++r)
        painter.drawLine(QPointF(0, top + lineHeight_ * r), QPointF(x, top + lineHeight_ * r));

    painter.setFont(bodyFont());
    painter.drawText(QRectF(0, pageHeight_ - footerHeight_, pageWidth_, footerHeight_),
                     Qt::AlignHCenter | Qt::AlignBottom, PageFooter(index + 1));
    painter.restore();
}

bool PrintGrid(const GridPrintContent &content, QPrinter &printer, int from, int to, QString *error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = PrinterFailureText();
        return false;
    }
    const GridPrintLayout layout(content, printer);
    const int last = to <= 0 ? layout.pageCount() : std::min(to, layout.pageCount());
    bool ok = true;
    for (int page = std::max(1, from); page <= last && ok; ++page) {
        if (page > std::max(1, from))
            ok = printer.newPage();
        if (ok)
            layout.paintPage(painter, page - 1);
    }
    ok = painter.end() && ok && printer.printerState() != QPrinter::Error;
    if (!ok && error)
        *error = PrinterFailureText();
    return ok;
}

QString PrinterFailureText()
{
    return T(QStringLiteral("msg_PrintFailed"),
             QStringLiteral("The printer could not print. Check that it is ready and try again"));
}
