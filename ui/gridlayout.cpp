/*
 * Copies column widths, orders, visibility and chart marks between data grids and an INI file. The
 * public functions choose the file and the grids, then loadColumns or saveColumns walks the
 * columns for one mode. Both directions build their keys with gridKey, so a layout is found again
 * while the window's name, the grid's object name and the column index stay the same. A load
 * passes the grid's current state as the fallback for each value it reads.
 */
#include "ui/gridlayout.h"
#include "core/params.h"
#include "core/settings.h"
#include "core/utils.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "ui/datagrid.h"

#include <QLocale>

namespace {

// Column 3 of a grid "grd" in the window "frmX" gives "frmX!grd#3", and the callers add a suffix
// such as WDT. Renaming either object or renumbering columns cuts the link to layouts already
// stored.
QString gridKey(const DataGrid *grid, int column)
{
    return OwnerFormName(grid) + QLatin1Char('!') + grid->objectName() + ColumnKey(column);
}

// The C locale keeps the decimal point whatever the user's locale, so a file written under one
// locale reads the same under another. Seven significant digits are kept: 1234.5678 is written as
// "1234.568".
QString dotNumber(double value)
{
    return QLocale::c().toString(value, 'g', 7);
}

// A mode other than 0, 1 or 2 changes nothing.
void loadColumns(const platform::IniFile &ini, DataGrid *grid, int mode)
{
    const int n = grid->columnCount();
    if (mode == 0) {
        // Orders are collected first and applied in one call after the loop. Each fallback
        // columnOrder(i) is thus read before this function has set any order.
        QVector<int> orders(n);
        for (int i = 0; i < n; ++i) {
            const QString key = gridKey(grid, i);
            const double width = leadingNumber(ini.value(
                QStringLiteral("Settings"), key + QStringLiteral("WDT"),
                dotNumber(grid->storedColumnWidth(i))));
            orders[i] = int(leadingNumber(ini.value(QStringLiteral("Settings"),
                                                    key + QStringLiteral("ORD"),
                                                    QString::number(grid->columnOrder(i)))));
            // The width is rounded, so 80.6 becomes 81, while the order above is cut to its whole
            // part by the int conversion.
            grid->setStoredColumnWidth(i, qRound(width));
        }
        grid->setColumnOrders(orders);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const QString key = gridKey(grid, i);
        if (mode == 1) {
            if (grid->tag(i) == QLatin1String("NEVER"))
                continue;
            // Upper-casing makes the comparison below ignore case. "VERO" is the Italian word for
            // true, accepted beside "TRUE" and the "1" that saveColumns writes. Any other stored
            // text hides the column.
            const QString shown =
                ini.value(QStringLiteral("States"), key + QStringLiteral("VIS"),
                          grid->isColumnVisible(i) ? QStringLiteral("True")
                                                   : QStringLiteral("False"))
                    .toUpper();
            grid->setColumnVisible(i, shown == QLatin1String("VERO")
                                          || shown == QLatin1String("TRUE")
                                          || shown == QLatin1String("1"));
        } else if (mode == 2) {
            // A column that is never shown is never charted: a mark stored
            // for it (made on an analysis that has its value) stays stored
            // and does not apply here.
            if (grid->tag(i) == QLatin1String("NEVER")) {
                // The heading is reset because the grid may still carry a mark from before this
                // load.
                grid->setHeadingItalic(i, false);
                grid->setHeadingColor(i, QColor::fromRgb(kUnmarkedHeadingRgb));
                continue;
            }
            const QString text =
                ini.value(QStringLiteral("States"), key + QStringLiteral("ITA"),
                          grid->headingItalic(i) ? QStringLiteral("True")
                                                 : QStringLiteral("False"));
            bool ok = false;
            const bool italic = truthValue(text, &ok);
            // The exception leaves the loop at once: columns before this one already have their
            // loaded marks, later ones keep the state they had.
            if (!ok)
                throw platform::Error(13, QStringLiteral("Type mismatch"),
                                      QStringLiteral("Cindral"));
            grid->setHeadingItalic(i, italic);
            // The colour is not stored. It is derived from the italic flag here, so the two must
            // be set together wherever a mark changes.
            grid->setHeadingColor(i, QColor::fromRgb(italic ? kMarkedHeadingRgb
                                                            : kUnmarkedHeadingRgb));
        }
    }
}

void saveColumns(platform::IniFile &ini, DataGrid *grid, int mode)
{
    for (int i = 0; i < grid->columnCount(); ++i) {
        const QString key = gridKey(grid, i);
        if (mode == 0) {
            ini.setValue(QStringLiteral("Settings"), key + QStringLiteral("WDT"),
                         dotNumber(float(grid->storedColumnWidth(i))));
            ini.setValue(QStringLiteral("Settings"), key + QStringLiteral("ORD"),
                         QString::number(grid->columnOrder(i)));
        } else if (mode == 1) {
            // Skipping the write leaves whatever visibility is stored under this key, just as the
            // load skips reading it.
            if (grid->tag(i) == QLatin1String("NEVER"))
                continue;
            ini.setValue(QStringLiteral("States"), key + QStringLiteral("VIS"),
                         grid->isColumnVisible(i) ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (mode == 2) {
            // loadColumns has forced this heading to not italic, so writing it would replace a
            // stored mark with "False".
            if (grid->tag(i) == QLatin1String("NEVER"))
                continue;
            ini.setValue(QStringLiteral("States"), key + QStringLiteral("ITA"),
                         grid->headingItalic(i) ? QStringLiteral("True")
                                                : QStringLiteral("False"));
        }
    }
}

} // namespace

// The search starts at the parent, so a control that is itself a window does not name itself. A
// null control, or a chain without a match, gives an empty string, and gridKey would then start
// with "!".
QString OwnerFormName(const QWidget *control)
{
    for (const QWidget *w = control ? control->parentWidget() : nullptr; w;
         w = w->parentWidget()) {
        if (w->objectName().startsWith(QLatin1String("frm")) || w->isWindow())
            return w->objectName();
    }
    return QString();
}

QString ColumnKey(int column)
{
    return QLatin1Char('#') + QString::number(column);
}

void LoadGridColumns(const QString &path, DataGrid *grid, int mode)
{
    loadColumns(platform::IniFile(path), grid, mode);
}

// The file object collects the values of all columns, and save() runs once after the last. An
// exception on the way skips that call.
void SaveGridColumns(const QString &path, DataGrid *grid, int mode)
{
    platform::IniFile ini(path);
    saveColumns(ini, grid, mode);
    ini.save();
}

// Loading a layout leaves the caller's error record alone: a pending error
// stays pending.
void loadgridsettings(QWidget *window, int mode)
{
    const platform::IniFile ini(settingsIniPath());
    // findChildren searches the whole widget tree below the window, so grids nested in tabs or
    // frames are included.
    for (DataGrid *grid : window->findChildren<DataGrid *>())
        loadColumns(ini, grid, mode);
}

void savegridsettings(QWidget *window, int mode)
{
    platform::IniFile ini(settingsIniPath());
    // The version is set before the columns, so it goes out in the same save() as the layouts.
    ini.setValue(QStringLiteral("General"), QStringLiteral("FileVersion"), GetAppVersion());
    for (DataGrid *grid : window->findChildren<DataGrid *>())
        saveColumns(ini, grid, mode);
    ini.save();
}

quint8 ParamNumberOfColumn(const DataGrid *grid, int column)
{
    return ParamNumberOfField(grid->dataField(column));
}
