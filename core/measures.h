#pragma once

#include <QString>

class DataGrid;
class QWidget;

// What the core offers the measures window and the live window, and how it
// reaches them. Both windows are registered by name (core/windows.h); while
// none is loaded the calls below do nothing.
//
// The measures window ("frmMeasures") is expected to carry:
//   - its measures grid, a DataGrid named "GrdMeasures" (columns bound to
//     "param:<code>", chart marks as italic headings);
//   - Q_INVOKABLE void resync(), ShowGoups(), ShowGoupsIta();
//   - Q_INVOKABLE int measuresRowCount() (rows of its measures array) and
//     Q_INVOKABLE void setChartCommandEnabled(bool) for its chart command.

// Whether tabFuels holds the fuel number 0 (a fuel table has been loaded).
// A database error reaches the caller.
bool FuelZeroDefined();

// The leftmost count characters of the text (the whole text when shorter).
QString LeftText(const QString &text, qint16 count);

// The loaded measures window and its measures grid, or nullptr.
QWidget *MeasuresWindow();
DataGrid *MeasuresGrid();

// Columns of the measures grid marked for the chart (italic heading).
int CountMarkedColumns();
int CountMarkedColumns(const DataGrid *grid);

// Enables the measures window's chart command when its array holds more
// than one row and at least one column is marked.
void UpdateGraphMenu();

// At most this many columns are marked for the chart.
inline constexpr int kMaxChartColumns = 8;

// Inverts the chart mark of one column and colours its heading (red marked,
// dark blue not); refused (false, nothing changed) when the column is not
// marked and kMaxChartColumns are already.
bool ToggleChartMark(DataGrid *grid, int column);
// Clears every chart mark (dark-blue headings).
void ClearChartMarks(DataGrid *grid);

// Calls ShowGoups and then ShowGoupsIta on the loaded measures window.
void RefreshMeasuresGroups();
// Calls resync on the measures window when it is visible.
void ResyncMeasuresIfVisible();
