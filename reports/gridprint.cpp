/*
 * Turns a grid into printed pages in three stages: GridTextWidths finds how wide each column's
 * texts are, GridPrintLayout divides columns into bands and rows into pages, and GridPrintRun
 * opens the printer and paints the pages in batches. Cell texts are fetched through GridRows when
 * measured and again when drawn. The stages hold the GridPrintContent by reference, so it must
 * outlive them. Measuring and painting share the font functions, without which texts would not fit
 * their columns.
 */
#include "reports/gridprint.h"

#include "core/appstate.h"
#include "core/translate.h"
#include "evaluation/measurescsv.h"
#include "evaluation/numbertext.h"
#include "reports/previewtexts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <climits>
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

// A column must be both referred and among the printed ones to bring the texts in. The & signs are
// taken out of the labels for paper.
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

GridRows::GridRows(int count, int columns, TextAt text)
    : count_(count), columns_(columns), text_(std::move(text))
{
}

// Cells out of range and a default-made object give an empty text, so at() returns a row of empty
// texts for a bad row number.
QString GridRows::text(int row, int column) const
{
    if (!text_ || row < 0 || row >= count_ || column < 0 || column >= columns_)
        return QString();
    return text_(row, column);
}

QStringList GridRows::at(int row) const
{
    QStringList texts;
    for (int c = 0; c < columns_; ++c)
        texts << text(row, c);
    return texts;
}

// shownColumns holds array columns, while captions and key columns are numbered by place: with
// shownColumns {4, 0} and code 254 on array column 0, the key column is place 1. A shown column
// the sheet does not list gets an empty caption, which keeps captions and columns in step.
GridPrintContent MeasuresGridContent(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                                     const QString &header)
{
    GridPrintContent c;
    c.header = header;
    for (const QString &reference : ReferenceO2Texts(sheet, shownColumns))
        c.header += QStringLiteral("    ") + reference;
    for (int place = 0; place < shownColumns.size(); ++place) {
        QString caption;
        for (const SheetColumn &sc : sheet.measureColumns) {
            if (sc.index != shownColumns.at(place))
                continue;
            caption = sc.caption;
            // N. and Date tell which measure a row is.
            if (sc.code == 249 || sc.code == 254)
                c.keyColumns << place;
        }
        c.captions << caption;
    }
    // The lambda shares ownership of this one copy, so the texts stay readable after the caller's
    // sheet is gone, and copying the GridRows does not copy the sheet again.
    const auto kept = std::make_shared<const MeasuresSheet>(sheet.copyApart());
    c.rows = GridRows(kept->measureArrayRows(), int(shownColumns.size()),
                      [kept, shownColumns](int row, int column) {
                          return kept->measureText(row, shownColumns.at(column));
                      });
    return c;
}

// ---- widths ----------------------------------------------------------------

struct GridTextWidths::State {
    State(const GridPrintContent &c, QPaintDevice &device)
        : content(c), body(bodyFont(), &device), heading(headingFont(), &device),
          dpi(device.logicalDpiX())
    {
        // A negative advance marks a character not measured yet.
        advances.fill(-1.0);
    }

    // The width of a cell's text: the sum of the advances of its characters
    // (kept per character), never less than the text drawn.
    qreal width(const QString &text)
    {
        qreal sum = 0;
        for (const QChar ch : text) {
            const ushort u = ch.unicode();
            // The table covers codes 0 to 255. One character beyond it drops the running sum, and
            // the whole text is measured in one go.
            if (u >= advances.size())
                return body.horizontalAdvance(text);
            qreal &a = advances[u];
            if (a < 0)
                a = body.horizontalAdvance(ch);
            sum += a;
        }
        return sum;
    }

    const GridPrintContent &content;
    QFontMetricsF body;
    QFontMetricsF heading;
    int dpi;
    std::array<qreal, 256> advances;
    QVector<qreal> widest;
    int nextRow = 0;
};

GridTextWidths::GridTextWidths(const GridPrintContent &content, QPaintDevice &device)
    : d(std::make_unique<State>(content, device))
{
    for (const QString &caption : content.captions)
        d->widest << d->heading.horizontalAdvance(caption);
}

GridTextWidths::~GridTextWidths() = default;

// Goes on from nextRow, so repeated calls cover the rows once. At least one row is measured per
// call while any are left: with 10 columns and cells of 25 the count runs 10, 20, 30, and the call
// stops after three rows. A grid without columns counts one per row.
bool GridTextWidths::measure(qint64 cells)
{
    const GridRows &rows = d->content.rows;
    const int columns = int(d->widest.size());
    qint64 measured = 0;
    while (d->nextRow < rows.size() && (measured == 0 || measured < cells)) {
        for (int c = 0; c < columns; ++c)
            d->widest[c] = std::max(d->widest.at(c), d->width(rows.text(d->nextRow, c)));
        ++d->nextRow;
        measured += std::max(columns, 1);
    }
    return done();
}

bool GridTextWidths::done() const
{
    return d->nextRow >= d->content.rows.size();
}

int GridTextWidths::rowsDone() const
{
    return d->nextRow;
}

// Scales in proportion when another resolution is asked for: 30 pixels at 96 dots per inch become
// 187.5 at 600. Rounding up is left to layOut.
QVector<qreal> GridTextWidths::widths(int dpi) const
{
    QVector<qreal> out = d->widest;
    if (dpi != d->dpi && d->dpi > 0)
        for (qreal &w : out)
            w = w * dpi / d->dpi;
    return out;
}

// ---- layout ----------------------------------------------------------------

GridPrintLayout::GridPrintLayout(const GridPrintContent &content, QPagedPaintDevice &device)
    : content_(content)
{
    GridTextWidths widths(content, device);
    widths.measure(LLONG_MAX);
    layOut(device, widths.widths(device.logicalDpiX()));
}

GridPrintLayout::GridPrintLayout(const GridPrintContent &content, QPagedPaintDevice &device,
                                 const GridTextWidths &widths)
    : content_(content)
{
    layOut(device, widths.widths(device.logicalDpiX()));
}

// The order matters: the header's wrapped height needs the page width, the bands need the column
// widths, and the rows per page need the header's height.
void GridPrintLayout::layOut(QPagedPaintDevice &device, const QVector<qreal> &textWidths)
{
    const QFontMetricsF body(bodyFont(), &device);
    const QFontMetricsF heading(headingFont(), &device);
    const QFontMetricsF pageHeader(pageHeaderFont(), &device);
    padding_ = std::ceil(body.averageCharWidth() / 2);
    lineHeight_ = std::ceil(heading.height() + padding_);
    footerHeight_ = std::ceil(body.height() * 1.5);
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    pageWidth_ = paint.width();
    pageHeight_ = paint.height();

    // The header's parts side by side as far as the page is wide, then on
    // the next line; a part wider than the page goes word by word.
    const QString gap = QStringLiteral("    ");
    QStringList tokens; // parts, or the words of a part too wide
    QVector<bool> partStart;
    for (const QString &part : content_.header.split(gap, Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        if (pageHeader.horizontalAdvance(item) <= pageWidth_) {
            tokens << item;
            partStart << true;
            continue;
        }
        bool first = true;
        for (const QString &word : item.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            tokens << word;
            partStart << first;
            first = false;
        }
    }
    QStringList lines;
    for (int i = 0; i < tokens.size(); ++i) {
        if (lines.isEmpty()) {
            lines << tokens.at(i);
            continue;
        }
        // Lines are filled greedily, with four blanks before a new part and one between the words
        // of a divided part. The first token of a line is not tested, so a word wider than the
        // page still gets a line.
        const QString joined =
            lines.last() + (partStart.at(i) ? gap : QStringLiteral(" ")) + tokens.at(i);
        if (pageHeader.horizontalAdvance(joined) <= pageWidth_)
            lines.last() = joined;
        else
            lines << tokens.at(i);
    }
    header_.clear();
    qreal headerLines = 0;
    for (const QString &line : lines) {
        // A single word wider than the page breaks where it must.
        const qreal height = std::ceil(pageHeader
                                           .boundingRect(QRectF(0, 0, pageWidth_, 1e9),
                                                         Qt::AlignLeft | Qt::TextWrapAnywhere, line)
                                           .height());
        header_ << HeaderLine{line, height};
        headerLines += height;
    }
    headerHeight_ = std::ceil(std::max(headerLines, pageHeader.height()) + pageHeader.height() / 2);

    // Column widths: the widest text of each column, at most the page.
    const int columns = int(content_.captions.size());
    widths_.fill(0, columns);
    // Padding goes on both sides: a text 50.2 wide with padding 3 gives 57. A column without a
    // measured width keeps 0.
    for (int c = 0; c < columns && c < textWidths.size(); ++c)
        widths_[c] = std::min(std::ceil(textWidths.at(c) + 2 * padding_), pageWidth_);

    // Bands of columns that fit the page width side by side. When they are
    // more than one, each begins with the key columns.
    bands_.clear();
    qreal total = 0;
    for (qreal w : widths_)
        total += w;
    if (total <= pageWidth_ || columns == 0) {
        QVector<int> all;
        for (int c = 0; c < columns; ++c)
            all << c;
        bands_ << all;
    } else {
        QVector<int> keys;
        qreal keysWidth = 0;
        for (int c : content_.keyColumns)
            if (c >= 0 && c < columns && !keys.contains(c)) {
                keys << c;
                keysWidth += widths_.at(c);
            }
        QVector<int> others;
        for (int c = 0; c < columns; ++c)
            if (!keys.contains(c))
                others << c;
        // On a page 100 wide with keys of 30 and others of 40, 20 and 50, the first band takes 30
        // + 40 + 20 = 90 and the second 30 + 50 = 80. The first other column is taken even when
        // too wide, since otherwise i would not move and the loop would never end.
        for (int i = 0; i < others.size();) {
            QVector<int> band = keys;
            qreal used = keysWidth;
            int added = 0;
            while (i < others.size()
                   && (added == 0 || used + widths_.at(others.at(i)) <= pageWidth_)) {
                used += widths_.at(others.at(i));
                band << others.at(i++);
                ++added;
            }
            bands_ << band;
        }
        // Reached when every column is a key column and together they are wider than the page.
        if (bands_.isEmpty())
            bands_ << keys;
    }

    // One line goes to the column headings. A page 1000 high with header 50, footer 30 and lines
    // of 20 holds 900 / 20 = 45 rows. The minimum of 1 keeps the loop below advancing on a very
    // low page.
    const int rowsPerPage =
        std::max(1, int((pageHeight_ - headerHeight_ - footerHeight_ - lineHeight_) / lineHeight_));
    const int rows = content_.rows.size();
    pages_.clear();
    // With 100 rows, 45 a page and 2 bands there are 6 pages, the last two with 10 rows. A grid
    // without rows gets one page per band with headings alone.
    for (int first = 0; first < rows || (rows == 0 && first == 0); first += rowsPerPage) {
        for (int b = 0; b < bands_.size(); ++b)
            pages_ << Page{first, std::min(rowsPerPage, rows - first), b};
        if (rows == 0)
            break;
    }
}

qint64 GridPrintLayout::pageCells(int index) const
{
    if (index < 0 || index >= pages_.size())
        return 0;
    const Page &page = pages_.at(index);
    return qint64(page.rowCount + 1) * std::max<qint64>(1, bands_.at(page.band).size());
}

QVector<int> GridPrintLayout::pageColumns(int index) const
{
    return index >= 0 && index < pages_.size() ? bands_.at(pages_.at(index).band) : QVector<int>();
}

// The caller keeps index between 0 and pageCount() - 1. The painter's font and pen are restored at
// the end, so pages do not affect one another.
void GridPrintLayout::paintPage(QPainter &painter, int index) const
{
    const Page &page = pages_.at(index);
    const QVector<int> &band = bands_.at(page.band);
    painter.save();
    painter.setPen(Qt::black);

    painter.setFont(pageHeaderFont());
    qreal y = 0;
    for (const HeaderLine &line : header_) {
        painter.drawText(QRectF(0, y, pageWidth_, line.height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, line.text);
        y += line.height;
    }

    auto cellRect = [&](qreal x, int c, qreal top) {
        return QRectF(x + padding_, top, widths_.at(c) - 2 * padding_, lineHeight_);
    };
    const qreal top = headerHeight_;
    qreal x = 0;
    const qreal bottom = top + lineHeight_ * (page.rowCount + 1);
    // The shading is drawn first in each column, since it would cover the heading and the left
    // rule if it came after them.
    for (int c : band) {
        painter.fillRect(QRectF(x, top, widths_.at(c), lineHeight_), QColor(225, 225, 225));
        painter.setFont(headingFont());
        painter.drawText(cellRect(x, c, top), Qt::AlignLeft | Qt::AlignVCenter,
                         content_.captions.at(c));
        painter.setFont(bodyFont());
        for (int r = 0; r < page.rowCount; ++r)
            painter.drawText(cellRect(x, c, top + lineHeight_ * (r + 1)),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             content_.rows.text(page.firstRow + r, c));
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        x += widths_.at(c);
    }
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    // A page of 3 rows needs 5 lines: above the headings, below them, and below each row.
    for (int r = 0; r <= page.rowCount + 1; ++r)
        painter.drawLine(QPointF(0, top + lineHeight_ * r), QPointF(x, top + lineHeight_ * r));

    painter.setFont(bodyFont());
    painter.drawText(QRectF(0, pageHeight_ - footerHeight_, pageWidth_, footerHeight_),
                     Qt::AlignHCenter | Qt::AlignBottom, PageFooter(index + 1));
    painter.restore();
}

// ---- printing ----------------------------------------------------------------

GridPrintRun::GridPrintRun(const GridPrintContent &content, QPrinter &printer, int from, int to,
                           const GridTextWidths *widths)
    : painter_(std::make_unique<QPainter>()), printer_(printer)
{
    // No layout exists after this failure. ended_ is set so that paint() and the destructor's
    // cancel() do nothing.
    if (!painter_->begin(&printer)) {
        failed_ = true;
        ended_ = true;
        return;
    }
    layout_ = widths ? std::make_unique<GridPrintLayout>(content, printer, *widths)
                     : std::make_unique<GridPrintLayout>(content, printer);
    // Brings the range within the pages: 4 to 9 of 6 pages becomes 4 to 6. A start beyond the last
    // page ends the run at once with no page painted.
    first_ = std::max(1, from);
    last_ = to <= 0 ? layout_->pageCount() : std::min(to, layout_->pageCount());
    next_ = first_;
    if (next_ > last_)
        end();
}

GridPrintRun::~GridPrintRun()
{
    cancel();
}

// Paints at least one page per call while any are left. next_ moves on after a page is painted, so
// a failed page change is not counted in pagesPainted().
bool GridPrintRun::paint(qint64 cells)
{
    qint64 drawn = 0;
    while (!ended_ && next_ <= last_ && (drawn == 0 || drawn < cells)) {
        // begin() has already opened the first sheet; asking for a new page there would leave it
        // blank.
        if (next_ > first_ && !printer_.newPage()) {
            failed_ = true;
            end();
            break;
        }
        layout_->paintPage(*painter_, next_ - 1);
        drawn += layout_->pageCells(next_ - 1);
        ++next_;
    }
    if (!ended_ && next_ > last_)
        end();
    return finished();
}

bool GridPrintRun::finished() const
{
    return ended_;
}

// The printer's state is read after the painter has ended, so errors from closing the job count
// too. A failure noted earlier is kept.
void GridPrintRun::end()
{
    if (ended_)
        return;
    ended_ = true;
    const bool ok = painter_->end();
    failed_ = failed_ || !ok || printer_.printerState() == QPrinter::Error;
}

// abort() comes before the painter ends, because ending first would complete the job. failed_ is
// left as it was, so a cancelled run is finished() without counting as failed().
void GridPrintRun::cancel()
{
    if (ended_)
        return;
    ended_ = true;
    // A printer that cannot drop its job gets the pages painted so far.
    printer_.abort();
    if (painter_->isActive())
        painter_->end();
    // A file would be a whole document of the pages painted so far, under
    // the name chosen for the whole print-out: it goes.
    const QString file = printer_.outputFileName();
    if (!file.isEmpty())
        QFile::remove(file);
}

// The unlimited budget leaves nothing to do between batches. error may be null and is written on
// failure alone.
bool PrintGrid(const GridPrintContent &content, QPrinter &printer, int from, int to, QString *error)
{
    GridPrintRun run(content, printer, from, to);
    while (!run.paint(LLONG_MAX)) {
    }
    if (run.failed() && error)
        *error = PrinterFailureText();
    return !run.failed();
}

QString PrinterFailureText()
{
    return T(QStringLiteral("msg_PrintFailed"),
             QStringLiteral("The printer could not print. Check that it is ready and try again"));
}
