/*
 * Turns what the measures window shows into a chart, a print preview, a page set-up or a text
 * print-out. Two helpers read the column choice off the grid, and the commands take it as plain
 * lists of indexes, so no command touches the grid itself. The commands that open a window return
 * it, or nullptr when they decline. The page set-up kept by one command reaches the preview
 * through MeasuresPrinter.
 */
#include "reports/measurescommands.h"

#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "reports/frmgraphioc.h"
#include "reports/frmprintpreview.h"
#include "reports/frmprintsingle.h"
#include "reports/gridprint.h"
#include "reports/pagesetup.h"
#include "reports/printservice.h"
#include "reports/registerreports.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QPrinter>

#include <algorithm>

QList<int> MarkedGridColumns(const DataGrid &grid)
{
    QList<int> marked;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.headingItalic(c))
            marked.append(c);
    return marked;
}

QVector<int> ShownGridColumns(const DataGrid &grid, bool displayOrder)
{
    QVector<int> shown;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.isColumnVisible(c))
            shown.append(c);
    // The stable sort leaves columns with equal order values in column order. Columns 0, 1, 2 with
    // order values 2, 0, 1 come out as 1, 2, 0.
    if (displayOrder)
        std::stable_sort(shown.begin(), shown.end(), [&grid](int a, int b) {
            return grid.columnOrder(a) < grid.columnOrder(b);
        });
    return shown;
}

frmGraphIoC *ShowMeasuresChart(const MeasuresSheet &sheet, const QList<int> &markedColumns,
                               bool timeScale, const ParamTable &params)
{
    // Tested before the window is asked for, so a request with nothing to draw opens no chart.
    if (!HasGraphColumns(sheet, markedColumns)) {
        ShowErrorMsg(T(QStringLiteral("nocolsselected"),
                       QStringLiteral("No parameters selected. Please select at least 1 parameters")));
        return nullptr;
    }
    // The cast gives nullptr both when no window came back and when the one under this name is of
    // another class.
    auto *chart = qobject_cast<frmGraphIoC *>(Windows::show(kChartWindow));
    if (!chart)
        return nullptr;
    chart->DoRefreshGraph(sheet, markedColumns, timeScale, params);
    sendErrorMessagge(QString());
    return chart;
}

frmPrintPreview *PrintMeasures(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                               const QString &pageHeader, QWidget *parent)
{
    auto *preview = new frmPrintPreview(MeasuresGridContent(sheet, shownColumns, pageHeader),
                                        MeasuresPrinter(), parent);
    // A window of its own in front of the measures window's.
    KeepInFrontOf(preview, parent);
    CentreOver(preview, parent);
    preview->show();
    return preview;
}

bool SetupMeasuresPrinter(QWidget *parent)
{
    // The dialog edits a temporary printer that starts from the kept set-up, so cancelling leaves
    // the kept one as it was.
    std::unique_ptr<QPrinter> printer = MeasuresPrinter();
    if (!printService().pageSetupDialog(*printer, parent))
        return false;
    KeepGridPageSetup(*printer);
    return true;
}

frmPrintSingle *PrintSelectedMeasures(const MeasuresSheet &sheet, const QVector<int> &shownColumns,
                                      const QVector<int> &selectedRows,
                                      const SelectedPrintHeader &header, QWidget *parent)
{
    if (selectedRows.isEmpty()) {
        ShowErrorMsg(T(QStringLiteral("nomeasure"), QStringLiteral("No measure selected")));
        return nullptr;
    }
    const QStringList printers = printService().printerNames();
    if (printers.isEmpty()) {
        ShowErrorMsg(T(QStringLiteral("noprinter"), QStringLiteral("Printer not found")));
        return nullptr;
    }
    auto *dialog = new frmPrintSingle(
        printers, SelectedMeasuresLines(sheet, shownColumns, selectedRows, header), parent);
    // Closing the dialog deletes it, so a caller must not use the returned pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modality has to be set before show(), which returns at once while the dialog stays open.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

