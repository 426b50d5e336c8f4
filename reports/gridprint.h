#pragma once

#include "evaluation/measuressheet.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

// The print-out of a whole grid: on every page the page header (wrapped
// within the page width), the column headings and the rows in a ruled
// table, and the page number centred in the footer ("Page : 2"). Columns
// that do not fit the page width go on further pages, and then every page
// begins with the key columns (N. and Date), so that each page can be
// matched to its rows: the pages run across the columns of their rows,
// then down to the next rows. The texts are read from the grid's rows when
// they are measured or drawn: a large grid is never copied as texts.

// The rows of a grid to print: how many, and the text of a cell (column:
// its place among the captions), made when it is asked for.
class GridRows {
public:
    using TextAt = std::function<QString(int row, int column)>;

    GridRows() = default;
    GridRows(int count, int columns, TextAt text);

    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    QString text(int row, int column) const;
    // The texts of a row, column by column.
    QStringList at(int row) const;

private:
    int count_ = 0;
    int columns_ = 0;
    TextAt text_;
};

struct GridPrintContent {
    // The page header: its parts (plant, boiler ...) stand apart by four
    // blanks; a page narrower than the header takes them on further lines.
    QString header;
    QStringList captions; // the column headings, in print order
    // The columns every page begins with when the columns go on over
    // several pages (places among the captions, in print order).
    QVector<int> keyColumns;
    GridRows rows;
};

// The content of the measures grid: the shown columns (array columns, in
// the order the grid shows them) of every row of the measures array, the
// averages row included; N. and Date are its key columns. When a referred
// column is among them, the page header goes on with the reference oxygen
// values (ReferenceO2Texts). The content keeps a copy of the sheet (its
// rows are shared until either changes); a measure not yet computed is
// computed in that copy when it is read, and goes with it, as does the
// stored row read for it (MeasuresSheet::copyApart).
GridPrintContent MeasuresGridContent(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                                     const QString &header);

// What a print-out states of the reference oxygen when it prints values
// referred to it (one of the columns is referred): "%Ref. O2 for CO : 3.0"
// and "%Ref. O2 for others : 0.0", the values the sheet was computed with,
// in the user's notation. Empty when no column is referred.
QStringList ReferenceO2Texts(const MeasuresSheet &sheet, const QVector<int> &columns);

// The width each column needs: its heading's and its widest text's. On a
// large grid they are measured in steps (measure() a number of cells at a
// time), the window drawing between them; the widths then hold for any
// page of the same printer.
class GridTextWidths {
public:
    GridTextWidths(const GridPrintContent &content, QPaintDevice &device);
    ~GridTextWidths();
    GridTextWidths(const GridTextWidths &) = delete;
    GridTextWidths &operator=(const GridTextWidths &) = delete;

    // Measures the texts of about `cells` more cells (whole rows); true
    // once every text is measured.
    bool measure(qint64 cells);
    bool done() const;
    // Rows measured, of the content's rows.
    int rowsDone() const;
    // Per column, in pixels of a device of `dpi` dots per inch, the
    // padding of a cell included.
    QVector<qreal> widths(int dpi) const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Where rows and columns fall on the pages of one paint device.
class GridPrintLayout {
public:
    // Measures every text at once.
    GridPrintLayout(const GridPrintContent &content, QPagedPaintDevice &device);
    // With the widths measured before (done()).
    GridPrintLayout(const GridPrintContent &content, QPagedPaintDevice &device,
                    const GridTextWidths &widths);

    int pageCount() const { return int(pages_.size()); }
    // The columns of a page (from 0): places among the captions, in the
    // order they print.
    QVector<int> pageColumns(int index) const;
    // The cells a page draws, its headings included.
    qint64 pageCells(int index) const;
    // Paints page `index` (from 0) with the painter open on the device;
    // the texts of its rows are read now.
    void paintPage(QPainter &painter, int index) const;

private:
    void layOut(QPagedPaintDevice &device, const QVector<qreal> &widths);

    struct Page {
        int firstRow, rowCount, band;
    };
    struct HeaderLine {
        QString text;
        qreal height;
    };
    const GridPrintContent &content_;
    QVector<qreal> widths_; // per column, in device pixels
    QVector<QVector<int>> bands_;
    QVector<HeaderLine> header_;
    QVector<Page> pages_;
    qreal pageWidth_ = 0, pageHeight_ = 0, lineHeight_ = 0, headerHeight_ = 0;
    qreal footerHeight_ = 0, padding_ = 0;
};

// A print-out of the pages from..to (from 1; to 0: the last page) of a
// grid, painted a few pages at a time so that the window draws between
// them.
class GridPrintRun {
public:
    // Opens the printer; failed() when it cannot be used. The widths, when
    // given, are those measured before (else every text is measured now).
    GridPrintRun(const GridPrintContent &content, QPrinter &printer, int from = 1, int to = 0,
                 const GridTextWidths *widths = nullptr);
    ~GridPrintRun();
    GridPrintRun(const GridPrintRun &) = delete;
    GridPrintRun &operator=(const GridPrintRun &) = delete;

    // Paints pages until about `cells` cells are drawn (a page at least);
    // true once the print-out is over (finished or failed).
    bool paint(qint64 cells);
    bool finished() const;
    bool failed() const { return failed_; }
    int pagesPainted() const { return next_ - first_; }
    int pageTotal() const { return last_ - first_ + 1; }
    // Stops the print-out; what the printer holds is dropped, and so is a
    // file printed into (none is left under its name).
    void cancel();

private:
    void end();

    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<GridPrintLayout> layout_;
    QPrinter &printer_;
    int first_ = 1, last_ = 0, next_ = 1;
    bool failed_ = false;
    bool ended_ = false;
};

// Prints pages from to to (from 1; to 0: the last page) on the printer, at
// once. False with the failure's text when the printer cannot be used or
// fails while printing.
bool PrintGrid(const GridPrintContent &content, QPrinter &printer, int from = 1, int to = 0,
               QString *error = nullptr);

// The message of a printer that failed.
QString PrinterFailureText();
