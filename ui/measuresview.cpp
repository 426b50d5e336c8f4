/*
 * Finds the loaded measures window, manages chart marks on its grid and switches its chart
 * command. A mark has no record of its own: the italic heading is the mark, which the counting
 * functions read and the toggling and clearing functions set. Changing marks does not touch the
 * command, so UpdateGraphMenu has to be called afterwards.
 */
#include "ui/measuresview.h"
#include "ui/datagrid.h"
#include "ui/gridlayout.h"
#include "ui/windows.h"

#include <QColor>

namespace {
const QString kMeasures = QStringLiteral("frmMeasures");
}

QWidget *MeasuresWindow()
{
    return Windows::loaded(kMeasures);
}

MeasuresView *LoadedMeasuresView()
{
    // MeasuresView is not a QWidget, so this casts across to another base of the same object. It
    // gives nullptr both when no window is loaded and when the window does not implement the
    // interface.
    return dynamic_cast<MeasuresView *>(MeasuresWindow());
}

DataGrid *MeasuresGrid()
{
    const MeasuresView *view = LoadedMeasuresView();
    return view ? view->measuresGrid() : nullptr;
}

int CountMarkedColumns(const DataGrid *grid)
{
    if (!grid)
        return 0;
    int n = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->headingItalic(c))
            ++n;
    return n;
}

int CountMarkedColumns()
{
    return CountMarkedColumns(MeasuresGrid());
}

// Three rows are the fewest that pass: 3 - 1 = 2 measures, while two rows leave just one.
bool EnoughMeasuresToChart(int rows)
{
    // The averages row is no measure.
    return rows - 1 >= 2;
}

void UpdateGraphMenu()
{
    MeasuresView *view = LoadedMeasuresView();
    if (!view)
        return;
    view->setChartCommandEnabled(EnoughMeasuresToChart(view->measuresRowCount())
                                 && CountMarkedColumns() > 0);
}

bool ToggleChartMark(DataGrid *grid, int column)
{
    if (!grid || column < 0 || column >= grid->columnCount())
        return false;
    const bool marked = grid->headingItalic(column);
    // The limit applies to adding a mark. With eight columns marked, a ninth is refused but a
    // marked one can still be cleared.
    if (!marked && CountMarkedColumns(grid) >= kMaxChartColumns)
        return false;
    grid->setHeadingItalic(column, !marked);
    grid->setHeadingColor(column, QColor::fromRgb(!marked ? kMarkedHeadingRgb : kUnmarkedHeadingRgb));
    return true;
}

void ClearChartMarks(DataGrid *grid)
{
    if (!grid)
        return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        grid->setHeadingItalic(c, false);
        grid->setHeadingColor(c, QColor::fromRgb(kUnmarkedHeadingRgb));
    }
}
