#pragma once

#include "core/params.h"
#include "evaluation/measurescsv.h"
#include "evaluation/measuressheet.h"
#include "reports/selectedprint.h"

#include <QList>
#include <QString>
#include <QVector>

class DataGrid;
class QWidget;
class frmGraphIoC;
class frmPrintPreview;
class frmPrintSingle;

// The measures window's chart, printing and export commands. The window
// hands over its sheet (evaluation/measuressheet.h) and what its grids show;
// nothing here reads the window. Columns are array columns of the measures
// array (the measures grid's column i shows array column i).
//
//   toolbar "ShowGraph"          ShowMeasuresChart(sheet, MarkedGridColumns(grid),
//                                                  the unit options' xTimeScale)
//   "Print", "PrintMeasures"     PrintMeasures(sheet, ShownGridColumns(grid, true), header)
//   "SetupPrinter"               SetupMeasuresPrinter()
//   "PrintSelected"              PrintSelectedMeasures(sheet, ShownGridColumns(grid, false),
//                                    selected rows, PrintHeaderOfAnalysis(Group ID, fuel))
//   the units dialog's ranges    ShowChartRanges() (reports/frmchartrange.h)

// The columns of the measures grid marked for the chart (italic heading),
// in column order.
QList<int> MarkedGridColumns(const DataGrid &grid);
// The shown columns of the grid, in the order the user sees them
// (displayOrder) or in column order.
QVector<int> ShownGridColumns(const DataGrid &grid, bool displayOrder);

// Opens (or brings to the front) the chart window "frmGraphIoC" and draws
// the marked columns in it, then shows what the chart could not read. With
// no column to draw, the message "No parameters selected. Please select at
// least 1 parameters" instead, and no window. nullptr when no chart window
// is shown.
frmGraphIoC *ShowMeasuresChart(const MeasuresSheet &sheet, const QList<int> &markedColumns,
                               bool timeScale, const ParamTable &params = gMeasParams);

// The print preview of the whole measures grid (its shown columns, every
// row with the averages row) on the run's page set-up, with the window's
// header line on every page; a window of its own, centred over the window
// of `parent` and kept in front of it.
frmPrintPreview *PrintMeasures(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                               const QString &pageHeader, QWidget *parent = nullptr);

// The page set-up of the measures print-outs, kept for the run; false when
// cancelled.
bool SetupMeasuresPrinter(QWidget *parent = nullptr);

// The text print-out of the selected rows (array rows, in selection order)
// through the printer chooser, which opens modal (not waited for).
// "No measure selected." without rows, "Printer not found." without an
// installed printer; nullptr then.
frmPrintSingle *PrintSelectedMeasures(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                                      const QVector<int> &selectedRows,
                                      const SelectedPrintHeader &header, QWidget *parent = nullptr);

