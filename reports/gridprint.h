#pragma once

#include "evaluation/measuressheet.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// The print-out of a whole grid: a page header (the window's header line)
// on every page, the column headings and the rows in a ruled table, and the
// page number centred in the footer ("Page : 2"). Columns that do not fit
// the page width go on further pages: the pages run across the columns of
// their rows, then down to the next rows.

struct GridPrintContent {
    QString header;           // the page header
    QStringList captions;     // the column headings, in print order
    QVector<QStringList> rows; // the cell texts of each row, in the same order
};

// The content of the measures grid: the shown columns (array columns, in
// the order the grid shows them) of every row of the measures array, the
// averages row included. When a referred column is among them, the page
// header goes on with the reference oxygen values (ReferenceO2Texts).
GridPrintContent MeasuresGridContent(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                                     const QString &header);

// What a print-out states of the reference oxygen when it prints values
// referred to it (one of the columns is referred): "%Ref. O2 for CO : 3.0"
// and "%Ref. O2 for others : 0.0", the values the sheet was computed with,
// in the user's notation. Empty when no column is referred.
QStringList ReferenceO2Texts(const MeasuresSheet &sheet, const QVector<int> &columns);

// Where rows and columns fall on the pages of one paint device.
class GridPrintLayout {
public:
    GridPrintLayout(const GridPrintContent &content, QPagedPaintDevice &device);

    int pageCount() const { return int(pages_.size()); }
    // Paints page `index` (from 0) with the painter open on the device.
    void paintPage(QPainter &painter, int index) const;

private:
    struct Page {
        int firstRow, rowCount, band;
    };
    struct Band {
        int firstColumn, columnCount;
    };
    const GridPrintContent &content_;
    QVector<qreal> widths_; // per column, in device pixels
    QVector<Band> bands_;
    QVector<Page> pages_;
    qreal pageWidth_ = 0, pageHeight_ = 0, lineHeight_ = 0, headerHeight_ = 0;
    qreal footerHeight_ = 0, padding_ = 0;
};

// Prints pages from to to (from 1; to 0: the last page) on the printer.
// False with the failure's text when the printer cannot be used or fails
// while printing.
bool PrintGrid(const GridPrintContent &content, QPrinter &printer, int from = 1, int to = 0,
               QString *error = nullptr);

// The message of a printer that failed.
QString PrinterFailureText();
