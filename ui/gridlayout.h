#pragma once

#include <QString>

class DataGrid;
class QWidget;

// Grid layouts in Settings.ini, per column under the key
// "<window>!<grid>#<column>" and a suffix:
//   mode 0: width ("Settings", WDT, number with a point) and order (ORD);
//   mode 1: visibility ("States", VIS, "1" or "0"; "NEVER" columns skipped);
//   mode 2: italic heading, the chart mark ("States", ITA, "True"/"False"),
//           heading drawn red when marked and dark blue when not; a "NEVER"
//           column is never marked, and its stored mark is kept.

// The name of the window that holds a control: the first widget up the
// parent chain that is a window of the program (its name begins with "frm",
// or it is a top-level window).
QString OwnerFormName(const QWidget *control);

// "#" and the column's index.
QString ColumnKey(int column);

void loadgridsettings(QWidget *window, int mode);
void savegridsettings(QWidget *window, int mode);

void LoadGridColumns(const QString &path, DataGrid *grid, int mode);
void SaveGridColumns(const QString &path, DataGrid *grid, int mode);

// The parameter code of a grid column bound to a "param:" field (see
// ParamNumberOfField in core/params.h).
quint8 ParamNumberOfColumn(const DataGrid *grid, int column);

// Heading colours of marked and unmarked chart columns.
inline constexpr unsigned kMarkedHeadingRgb = 0xFF0000;
inline constexpr unsigned kUnmarkedHeadingRgb = 0x0000A0;
