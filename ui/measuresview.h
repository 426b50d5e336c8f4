#pragma once

class DataGrid;
class QWidget;

// What the main frame asks of the measures window, which it reaches by the
// window's registered name ("frmMeasures") and this interface: the window
// implements MeasuresView. While no such window is loaded the calls below
// do nothing. The measures window follows the other windows through the
// notices (core/notices.h): analysisChosen and analysesChanged (it reloads
// itself when shown), viewFlagChanged (its group grids).
class MeasuresView {
public:
    virtual ~MeasuresView() = default;

    // Reloads the window for the analysis handed over (core/handover.h).
    virtual void resync() = 0;
    // Its measures grid: columns bound to "param:<code>", chart marks as
    // italic headings.
    virtual DataGrid *measuresGrid() const = 0;
    // Rows of its measures array (the measures and the averages row).
    virtual int measuresRowCount() const = 0;
    // Enables or disables its chart command.
    virtual void setChartCommandEnabled(bool on) = 0;
};

// The loaded measures window, as a window and as its view; nullptr when none.
QWidget *MeasuresWindow();
MeasuresView *LoadedMeasuresView();
DataGrid *MeasuresGrid();

// Columns of the measures grid marked for the chart (italic heading).
int CountMarkedColumns();
int CountMarkedColumns(const DataGrid *grid);

// Whether a measures array of `rows` rows (the measures and the averages
// row after them) holds what a chart needs: two measures at least.
bool EnoughMeasuresToChart(int rows);

// Enables the measures window's chart command when its array holds two
// measures at least and at least one column is marked.
void UpdateGraphMenu();

// At most this many columns are marked for the chart.
inline constexpr int kMaxChartColumns = 8;

// Inverts the chart mark of one column and colours its heading (red marked,
// dark blue not); refused (false, nothing changed) when the column is not
// marked and kMaxChartColumns are already.
bool ToggleChartMark(DataGrid *grid, int column);
// Clears every chart mark (dark-blue headings).
void ClearChartMarks(DataGrid *grid);
