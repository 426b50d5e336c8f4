/*
 * Gives the core access to the measures window, which is found by name and called through its
 * invokable methods, so its class is not needed here. A column's chart mark is stored nowhere but
 * in its italic heading: counting, toggling and clearing all work on that, and the colour merely
 * follows it.
 */
#include "core/measures.h"
#include "core/database.h"
#include "core/datagrid.h"
#include "core/gridlayout.h"
#include "core/windows.h"

#include <QColor>

namespace {
const QString kMeasures = QStringLiteral("frmMeasures");
}

bool FuelZeroDefined()
{
    return gDB.value(QStringLiteral("SELECT 1 FROM tabFuels WHERE \"Fuel number\" = ? LIMIT 1"),
                     {0})
        .isValid();
}

QString LeftText(const QString &text, qint16 count)
{
    // QString::left() returns the whole text for a negative count; clamped to 0, it gives an empty
    // one.
    if (count < 0)
        count = 0;
    return text.left(count);
}

QWidget *MeasuresWindow()
{
    return Windows::loaded(kMeasures);
}

DataGrid *MeasuresGrid()
{
    QWidget *w = MeasuresWindow();
    return w ? w->findChild<DataGrid *>(QStringLiteral("GrdMeasures")) : nullptr;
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

void UpdateGraphMenu()
{
    QWidget *w = MeasuresWindow();
    if (!w)
        return;
    // Stays 0 if the call fails, which leaves the chart command disabled.
    int rows = 0;
    QMetaObject::invokeMethod(w, "measuresRowCount", Qt::DirectConnection,
                              Q_RETURN_ARG(int, rows));
    const bool enabled = rows > 1 && CountMarkedColumns() > 0;
    QMetaObject::invokeMethod(w, "setChartCommandEnabled", Qt::DirectConnection,
                              Q_ARG(bool, enabled));
}

bool ToggleChartMark(DataGrid *grid, int column)
{
    if (!grid || column < 0 || column >= grid->columnCount())
        return false;
    const bool marked = grid->headingItalic(column);
    // The limit applies to setting a mark alone: with eight columns marked, a ninth is refused,
    // but any of the eight can still be cleared.
    if (!marked && CountMarkedColumns(grid) >= kMaxChartColumns)
        return false;
    grid->setHeadingItalic(column, !marked);
    // marked is the state before the change, so the new colour is chosen by its opposite. The
    // chart command is not updated here; UpdateGraphMenu() does that.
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

void RefreshMeasuresGroups()
{
    Windows::invoke(kMeasures, "ShowGoups");
    Windows::invoke(kMeasures, "ShowGoupsIta");
}

void ResyncMeasuresIfVisible()
{
    if (Windows::isVisible(kMeasures))
        Windows::invoke(kMeasures, "resync");
}
