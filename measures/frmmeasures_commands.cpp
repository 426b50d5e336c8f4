// The measures window: its toolbar, averages, export, deletes and chart marks.
#include "measures/frmmeasures.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/measurestore.h"
#include "core/translate.h"
#include "evaluation/sheetaverages.h"
#include "measures/frmcolumns.h"
#include "measures/measureshooks.h"
#include "measures/sheetmodel.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/datagrid.h"
#include "ui/frmMDI.h"
#include "ui/gridlayout.h"
#include "ui/numberfield.h"
#include "ui/windows.h"

#include <QAction>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

#include <algorithm>

namespace {

void report(const char *procedure)
{
    gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(procedure));
    sendErrorMessagge(QString());
}

} // namespace

QAction *frmMeasures::button(const QString &key) const
{
    return buttons_.value(key);
}

QAction *frmMeasures::menuEntry(const QString &key) const
{
    return menuEntries_.value(key);
}

namespace {

// The commands that read every measure: those not yet computed are
// computed first. (The print preview reads them itself, in steps, into a
// copy of the sheet that goes with it.)
bool readsEveryMeasure(const QString &key)
{
    static const QStringList keys{QStringLiteral("ShowGraph"), QStringLiteral("ExportMeasures"),
                                  QStringLiteral("AvgAllMeas")};
    return keys.contains(key);
}

// The commands that read the values on screen: they wait for a fill.
bool readsValues(const QString &key)
{
    static const QStringList keys{
        QStringLiteral("Print"),       QStringLiteral("ShowGraph"),
        QStringLiteral("MakeAverage"), QStringLiteral("ExportMeasures"),
        QStringLiteral("AvgAllMeas"),  QStringLiteral("AvgSelMeas"),
        QStringLiteral("PrintMeasures"), QStringLiteral("PrintSelected")};
    return keys.contains(key);
}

} // namespace

void frmMeasures::buttonClick(const QString &key)
{
    const MeasuresHooks &hooks = measuresHooks();
    if (isFilling() && readsValues(key))
        return;
    // (A chart without marked columns only says so.)
    const bool nothingToChart =
        key == QLatin1String("ShowGraph") && CountMarkedColumns(GrdMeasures_) == 0;
    if (readsEveryMeasure(key) && !nothingToChart && computeRowsFirst(key, false))
        return;
    try {
        if (key == QLatin1String("Print")) {
            if (hooks.printMeasures)
                hooks.printMeasures(*this);
        } else if (key == QLatin1String("ShowGraph")) {
            if (CountMarkedColumns(GrdMeasures_) == 0)
                ShowErrorMsg(T(QStringLiteral("nocolsselected"),
                               QStringLiteral("No parameters selected. Please select at least 1 "
                                              "parameters")));
            else if (hooks.showGraph)
                hooks.showGraph(*this);
        } else if (key == QLatin1String("RefreshMeasures")) {
            refreshMeasures();
        } else if (key == QLatin1String("MakeAverage")) {
            avgSelectedMeasures();
        } else if (key == QLatin1String("ShowColums")) {
            showColumnChooser();
        } else if (key == QLatin1String("SelectDeselectforGraph")) {
            toolbarToggleChartMark();
        } else if (key == QLatin1String("ExportMeasures")) {
            doExportMeasures();
        } else if (key == QLatin1String("Back")) {
            // Not from inside the button's own handler.
            QMetaObject::invokeMethod(
                this, [this] { Windows::unload(this); }, Qt::QueuedConnection);
        }
    } catch (...) {
        report(kToolbarButtonClick);
    }
    reportReadFailure();
}

void frmMeasures::menuClick(const QString &key)
{
    const MeasuresHooks &hooks = measuresHooks();
    if (isFilling() && readsValues(key))
        return;
    if (readsEveryMeasure(key) && computeRowsFirst(key, true))
        return;
    try {
        if (key == QLatin1String("AvgAllMeas"))
            avgAllMeasures();
        else if (key == QLatin1String("AvgSelMeas"))
            avgSelectedMeasures();
        else if (key == QLatin1String("PrintMeasures") && hooks.printMeasures)
            hooks.printMeasures(*this);
        else if (key == QLatin1String("PrintSelected") && hooks.printSelected)
            hooks.printSelected(*this);
        else if (key == QLatin1String("SetupPrinter") && hooks.setupPrinter)
            hooks.setupPrinter(*this);
    } catch (...) {
        report(kToolbarButtonMenuClick);
    }
    reportReadFailure();
}

QVector<int> frmMeasures::selectedRows() const
{
    QVector<int> rows;
    for (const QModelIndex &i : GrdMeasures_->selectionModel()->selectedRows())
        rows.append(i.row());
    // Nothing selected: the row the grid's cursor stands on is the one the
    // user points at (after a delete, the next measure).
    const QModelIndex current = GrdMeasures_->currentIndex();
    if (rows.isEmpty() && current.isValid())
        rows.append(current.row());
    return rows;
}

// ---- averages --------------------------------------------------------------

void frmMeasures::avgSelectedMeasures()
{
    const QVector<int> rows = selectedRows();
    if (rows.isEmpty()) {
        ShowErrorMsg(T(QStringLiteral("nomeasure"), QStringLiteral("No measure selected")));
        return;
    }
    if (AverageMeasureRows(*sheet_, rows))
        measuresModel_->rowTextsChanged(sheet_->measureArrayRows() - 1);
}

void frmMeasures::avgAllMeasures()
{
    // Without measures there is nothing to average and no row to write.
    if (AverageAllMeasures(*sheet_))
        measuresModel_->rowTextsChanged(sheet_->measureArrayRows() - 1);
}

// ---- export, refresh, columns ------------------------------------------------

void frmMeasures::doExportMeasures()
{
    ExportMeasuresCsv(*sheet_, csvView());
}

void frmMeasures::refreshMeasures()
{
    if (!FuelZeroDefined()) {
        ShowErrorMsg(T(QStringLiteral("nonefuel"), QStringLiteral("None fuel loaded")));
        return;
    }
    resync();
    show();
    raise();
}

void frmMeasures::showColumnChooser()
{
    frmcolumns chooser(this);
    chooser.exec();
}

// ---- deleting measures -------------------------------------------------------

void frmMeasures::deleteSelectedMeasures()
{
    // The rows on screen are about to be replaced: nothing to delete from.
    if (isFilling())
        return;
    // By measure number, the rows selected (never the cursor's row alone);
    // the averages row is no measure and stays.
    QList<qint64> numbers;
    for (const QModelIndex &i : GrdMeasures_->selectionModel()->selectedRows()) {
        const SheetRow &r = sheet_->measureRows.at(i.row());
        if (!r.spare)
            numbers.append(r.key);
    }
    if (numbers.isEmpty() || sheet_->groupRows.isEmpty())
        return;
    if (!AskConfirm(T(QStringLiteral("delrecord"),
                      QStringLiteral("! WARNING! This action will delete this record and its "
                                     "related data (including analysis)")),
                    QStringLiteral("NO")))
        return;
    const qint64 groupId = sheet_->groupRows.first().key;
    try {
        Transaction transaction(gDB);
        for (qint64 number : numbers)
            gDB.exec(QStringLiteral("DELETE FROM tabMeasures WHERE \"param:250\" = ? AND "
                                    "\"Group ID\" = ?"),
                     {number, groupId});
        transaction.commit();
    } catch (const platform::Error &) {
        report(kGrdMeasuresBeforeDelete);
        return;
    }
    // The rows read at the reload lose them too, so that a change of unit
    // does not bring them back.
    QVector<DataRow> &kept = snapshot_.rows.measures;
    for (qint64 number : numbers) {
        snapshot_.measureNumbers.removeOne(number);
        const int row = sheet_->rowOfMeasure(number);
        measuresModel_->beginRemoveRow(row);
        sheet_->removeMeasure(number);
        measuresModel_->endRemoveRow();
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [number](const DataRow &m) {
                                      return m.value(QStringLiteral("param:250")).toLongLong()
                                             == number;
                                  }),
                   kept.end());
    }
    updateGraphMenu();
}

// ---- chart marks -------------------------------------------------------------

void frmMeasures::toggleChartMark(int column)
{
    // The first three columns (row, measure number, date) are never charted,
    // nor a column that is never shown.
    if (column < 3 || column >= GrdMeasures_->columnCount()
        || GrdMeasures_->tag(column) == kNeverTag)
        return;
    gGraphColumn = qint16(column);
    if (!GrdMeasures_->headingItalic(column)
        && CountMarkedColumns(GrdMeasures_) >= kMaxChartColumns) {
        ShowErrorMsg(T(QStringLiteral("toomanycols"),
                       QStringLiteral("Too many parameters selected. Maximum number is %1%"),
                       {kMaxChartColumns}));
        return;
    }
    ToggleChartMark(GrdMeasures_, column);
    updateGraphMenu();
    try {
        savegridsettings(this, 2);
    } catch (...) {
        report(kGrdMeasuresDblClick);
    }
}

void frmMeasures::toolbarToggleChartMark()
{
    toggleChartMark(pointerColumn_);
}

// The column under the pointer when a mouse button is released over the
// measures grid: the left button picks the column of the toolbar's mark
// command, the right one opens the main frame's column menu.
void frmMeasures::pointerColumnAt(int column, Qt::MouseButton mouse, const QPoint &globalPos)
{
    if (mouse == Qt::LeftButton) {
        pointerColumn_ = column;
        if (column >= 3)
            gGraphColumn = qint16(column);
        updateCommands();
        return;
    }
    if (mouse != Qt::RightButton || column < 3)
        return;
    gGraphColumn = qint16(column);
    frmMDI *frame = frmMDI::instance();
    if (!frame)
        return;
    QAction *entry = frame->menuItem(QStringLiteral("mnuselectforgraph"));
    entry->setText(GrdMeasures_->headingItalic(column)
                       ? T(QStringLiteral("deselect"), QStringLiteral("Deselect for graph"))
                       : T(QStringLiteral("select"), QStringLiteral("Select for graph")));
    frame->menuItem(QStringLiteral("mnudeselectall"))
        ->setEnabled(CountMarkedColumns(GrdMeasures_) >= 1);
    frame->menu(QStringLiteral("mnuselectcolumn"))->popup(globalPos);
}

bool frmMeasures::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // The user moved on within the window (another window or a pop-up
        // taking the focus for a while leaves the typed text as it is).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            for (int i = 0; i < 2; ++i)
                if (watched == TDBNumreferenceo2_[i])
                    referenceLeft(i);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint at = me->position().toPoint();
        if (watched == GrdMeasures_->viewport())
            pointerColumnAt(GrdMeasures_->columnAt(at.x()), me->button(),
                            me->globalPosition().toPoint());
        else if (watched == GrdMeasures_->horizontalHeader()->viewport())
            pointerColumnAt(GrdMeasures_->horizontalHeader()->logicalIndexAt(at), me->button(),
                            me->globalPosition().toPoint());
    } else if (event->type() == QEvent::KeyPress && watched == GrdMeasures_
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteSelectedMeasures();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
