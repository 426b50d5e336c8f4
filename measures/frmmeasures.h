#pragma once

#include "core/unitoptions.h"
#include "evaluation/measurescsv.h"
#include "evaluation/measuressheet.h"
#include "measures/frmprogress.h"
#include "measures/sheetfill.h"
#include "ui/measuresview.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class DataGrid;
class NumberField;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class SheetModel;

// The measures window: one analysis of Gas.mdb in three grids, the
// measures (a row per measure and a last row for the averages) and the two
// analysis grids, every cell a text of the one calculator. It lives in the
// main frame; the analysis selector shows it and reloads it (resync) on the
// analysis it hands over, and it follows the notices analysisChosen and
// analysesChanged (reload while shown), optionsChanged (the units dialog's
// choices) and viewFlagChanged (the analysis grids shown or hidden).
//
// A reload reads the analysis (its rows, the numbers of its measures) and
// fills the sheet (measures/sheetfill.h) in steps with a progress window:
// the columns as every measure decides them and the first measures; the
// grid computes each other measure when it first shows it, and the
// commands that read every measure compute those left. A change of unit,
// fuel or reference oxygen fills again from the same rows. Work asked for
// while a fill runs (another reload, another unit) is queued and starts
// when the window thread is back in its event loop: fills never nest. The
// grids, the header, the plant, boiler and fuel show the last finished
// fill, all changed together; while a fill runs, the commands that read
// the values (print, chart, export, averages, deletes) wait for it.
// Painting and scrolling back compute nothing.
class frmMeasures : public QWidget, public MeasuresView {
    Q_OBJECT
public:
    explicit frmMeasures(QWidget *parent = nullptr);
    ~frmMeasures() override;

    // The load sequence (unit options, view flags, translation); runs when
    // the window is first shown.
    void load();

    // ---- MeasuresView --------------------------------------------------------
    // Reloads the window for the analysis handed over (core/handover.h), as
    // soon as the window thread is back in its event loop.
    void resync() override;
    DataGrid *measuresGrid() const override { return GrdMeasures_; }
    int measuresRowCount() const override;
    // The chart command is on when a chart is linked (measures/measureshooks.h).
    void setChartCommandEnabled(bool on) override;

    Q_INVOKABLE void translate();
    // The analysis grids shown or hidden by the view flags (gGroupsXShowed,
    // gGroupsItaShowed).
    void ShowGoups();
    void ShowGoupsIta();

    // ---- what the commands of the toolbar use ----------------------------------
    // The sheet on screen (the last finished fill).
    const MeasuresSheet &sheet() const { return *sheet_; }
    DataGrid *groupsXGrid() const { return GrdGroupsX_; }
    DataGrid *groupsItaGrid() const { return GrdGroupsIta_; }
    // The selected rows of the measures grid (array rows, from 0), in the
    // order the user selected them; without a selection, the row of the
    // grid's cursor, if any.
    QVector<int> selectedRows() const;
    // The header line: plant, boiler and fuel.
    QString headerText() const;
    // The page header of the grid's print-out: plant, boiler, the analysis
    // (its starting date) and fuel.
    QString printHeaderText() const;
    // The labels and values the CSV export writes beside the sheet.
    MeasuresCsvView csvView() const;

    // Toolbar buttons and their menu entries, by key ("Print",
    // "MakeAverage", "AvgAllMeas" ...).
    QAction *button(const QString &key) const;
    QAction *menuEntry(const QString &key) const;
    void buttonClick(const QString &key);
    void menuClick(const QString &key);

    void avgSelectedMeasures();
    void avgAllMeasures();
    void doExportMeasures();
    void refreshMeasures();
    void showColumnChooser();
    // Deletes the selected measures after the question (the Delete key).
    void deleteSelectedMeasures();
    // The chart mark of a column of the measures grid: a double click on its
    // heading, or the toolbar button on the column last clicked.
    void toggleChartMark(int column);
    void toolbarToggleChartMark();

    // ---- fills -----------------------------------------------------------------
    // A reload or a fill is queued or running, or the measures a command
    // reads are being computed.
    bool isFilling() const;
    // Runs what is queued and the fill to its end at once.
    void finishFill();
    // At most this many measures per fill step (0: by time).
    void setRowsPerFillStep(int rows) { fill_.setRowsPerStep(rows); }
    // The progress window of the running fill, nullptr when none.
    frmProgress *progressWindow() const { return progress_; }

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The procedures the error boxes of the window name after "In Procedure",
    // one for each place where a failure of the window is shown.
    static constexpr char kFormUnload[] = "Private Sub Form_Unload(Cancel As Integer)";
    static constexpr char kGrdMeasuresColResize[] = "Private Sub GrdMeasures_ColResize";
    static constexpr char kResync[] = "Public Sub resync()";
    static constexpr char kToolbarButtonClick[] =
        "Private Sub Toolbar_ButtonClick(ByVal Button As MSComctlLib.Button)";
    static constexpr char kToolbarButtonMenuClick[] =
        "Private Sub Toolbar_ButtonMenuClick(ByVal ButtonMenu As MSComctlLib.ButtonMenu)";
    static constexpr char kGrdMeasuresBeforeDelete[] =
        "Private Sub GrdMeasures_BeforeDelete(Cancel As Integer)";
    static constexpr char kGrdMeasuresDblClick[] = "Private Sub GrdMeasures_DblClick()";

    enum class Pending { None, Settle, Refill, Reload };

    void buildToolbar();
    void buildControls();
    DataGrid *makeGrid(const char *name);
    void subscribe();

    // Queued work and the fill.
    void queue(Pending what);
    void runPending();
    void reload();
    void showNextView();
    void showNoAnalysis();
    void startFill();
    void fillStarted(int count);
    // A command that reads every measure: those not computed yet are
    // computed first, in steps with the progress window; the command runs
    // once they are. False when they already are.
    bool computeRowsFirst(const QString &key, bool menu);
    void computeRowsStep();
    void fillProgress(int done, int count);
    void fillFinished(MeasuresSheet &&sheet);
    void closeProgress();
    void showSheet(std::unique_ptr<MeasuresSheet> sheet);
    void applySheetColumns();
    // Widens the shown columns of the grids to their captions and to the
    // values the fill computed.
    void fitColumns();
    void applyColumns(DataGrid *grid, const QVector<SheetColumn> &columns);
    void enableMeasuresToolbar(bool enabled);
    void updateGraphMenu();
    void updateCommands();
    void updateShowGraphTip();
    // Measures that could not be read when they were asked for: said once
    // per sheet, when the window thread is back in its event loop.
    void reportReadFailure();

    // Lists and fields.
    void loadFuelsCombo(const QVector<DataRow> &fuels);
    void showOptions();
    void unitChosen(qint16 UnitOptions::*field, int position);
    void fuelChosen(int position);
    void referenceEntered(int which);
    void referenceLeft(int which);
    void saveUMSettings();
    void updateHeader();
    void keepMinimumSize();
    // The name of a fuel number among the fuels read at the last reload.
    QString fuelName(qint16 fuel) const;

    // Grid events.
    void pointerColumnAt(int column, Qt::MouseButton button, const QPoint &globalPos);
    void saveLayout();

    QToolBar *Toolbar_;
    QHash<QString, QAction *> buttons_;
    QHash<QString, QAction *> menuEntries_;
    QLabel *lblMeas_;
    QLabel *lblplantdesc_;
    QLabel *lblplant_;
    QLabel *lblgeneratordesc_;
    QLabel *lblgenerator_;
    QLabel *lblfuel_;
    QLabel *lblreferenceo2_[2];
    QComboBox *cbomeasunitco_;
    QComboBox *cbomeasunitoth_;
    QComboBox *cbomeasunittemp_;
    QComboBox *cbomeasunitpress_;
    QComboBox *cbofuels_;
    NumberField *TDBNumreferenceo2_[2];
    DataGrid *GrdGroupsX_;
    DataGrid *GrdGroupsIta_;
    DataGrid *GrdMeasures_;
    SheetModel *measuresModel_;
    SheetModel *groupsModel_;

    std::unique_ptr<MeasuresSheet> sheet_;
    // The analysis as read at the last reload, and whether there is one.
    SheetSetup snapshot_;
    bool haveSnapshot_ = false;
    // The plant, boiler and fuels of an analysis being filled, shown with
    // its values.
    struct NextView {
        QVector<DataRow> fuels;
        QString plant;
        QString boiler;
        bool pending = false;
    };
    NextView nextView_;

    SheetFill fill_;
    QTimer rowsTimer_;
    QString rowsCommand_; // the command waiting for the measures
    bool rowsCommandIsMenu_ = false;
    int rowsNext_ = 0;
    QTimer pendingTimer_;
    QTimer layoutTimer_;
    Pending pending_ = Pending::None;
    QPointer<frmProgress> progress_;

    bool loaded_ = false;
    bool busy_ = true;          // lists and fields set by the program
    bool applyingLayout_ = false;
    bool readFailureShown_ = false; // of the sheet on screen
    int pointerColumn_ = -1;    // the measures grid's column last clicked
};
