/*
 * Runs the analysis selection window: a tree of plants, boilers and analyses beside three grids
 * that show the same chain of tables. The choice is held by chain_: a tree click, a grid row
 * change or a delete goes to the chain, whose signals move the grids and queue one update of the
 * tree's current node. Plain flags keep changes made by code apart from those of the user:
 * syncing_ for grid rows, applyingLayout_ for column layout, handlingEdit_ for cell edits. Data is
 * read when the window is shown, not when it is built, and is read again on notices from
 * elsewhere. Actions that belong to other windows go through selectorLinks(), whose empty entries
 * disable their buttons.
 */
#include "browser/frmanalysissel.h"
#include "browser/deletes.h"
#include "browser/frmaddmodifyplants.h"
#include "browser/frmimportstatus.h"
#include "browser/keyedits.h"
#include "browser/plantcsv.h"
#include "browser/selectorlinks.h"
#include "browser/valuelists.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/dbfile.h"
#include "core/errors.h"
#include "core/handover.h"
#include "core/measurestore.h"
#include "core/notices.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/programfolder.h"
#include "ui/busycursor.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/gridlayout.h"
#include "ui/toolbarbuttons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

// Set by the constructor and cleared by the destructor, so it is null while no selector window
// exists. The window built last is the one it points to.
frmAnalysisSel *frmAnalysisSel::instance_ = nullptr;

namespace {

// The procedures the error boxes of the window name after "In Procedure",
// one for each place where a failure of the window is shown.
constexpr char kGrdGeneratorsRowColChange[] = "Private Sub GrdGenerators_RowColChange";
constexpr char kGrdGroupsRowColChange[] = "Private Sub grdGroups_RowColChange";
constexpr char kResync[] = "Public Sub resync()";
constexpr char kFormUnload[] = "Private Sub Form_Unload(Cancel As Integer)";
constexpr char kFormLoad[] = "Private Sub Form_Load()";
constexpr char kGrdPlantsRowColChange[] = "Private Sub grdPlants_RowColChange";
constexpr char kGrdPlantsDataSourceChanged[] = "Private Sub grdPlants_DataSourceChanged()";
constexpr char kGrdGroupsDataSourceChanged[] = "Private Sub grdGroups_DataSourceChanged()";
constexpr char kGrdPlantsAfterColUpdate[] =
    "Private Sub grdPlants_AfterColUpdate(ByVal ColIndex As Integer)";
constexpr char kGrdGeneratorsAfterUpdate[] = "Private Sub GrdGenerators_AfterUpdate()";
constexpr char kGrdPlantsHeadClick[] = "Private Sub grdPlants_HeadClick(ByVal ColIndex As Integer)";
constexpr char kDeletePlant[] = "Private Sub deletePlant()";
constexpr char kDeleteGenerator[] = "Private Sub deleteGenerator()";
constexpr char kDeleteGroup[] = "Private Sub deleteGroup()";
constexpr char kMnuExpandallClick[] = "Private Sub mnuExpandall_Click()";
constexpr char kTreeNodeClick[] = "Private Sub Tree_NodeClick(ByVal Node As MSComctlLib.Node)";
constexpr char kTreeDblClick[] = "Private Sub Tree_DblClick()";
constexpr char kGrdGroupsMouseUp[] = "Private Sub GrdGroups_MouseUp";
constexpr char kToolbar1ButtonClick[] =
    "Private Sub Toolbar1_ButtonClick(ByVal Button As MSComctlLib.Button)";
constexpr char kTranslate[] = "Public Sub translate()";
constexpr char kImportClients[] = "Public Sub ImportClients()";
constexpr char kExportClientToCSV[] = "Public Sub ExportClientToCSV()";
constexpr char kExportAllClientToCSV[] = "Public Sub ExportAllClientToCSV()";

// 10665 x 7095 twips, the smallest size the window takes.
constexpr int kMinWidth = 711;
// At 15 twips to the pixel, 10665 / 15 = 711 and 7095 / 15 = 473.
constexpr int kMinHeight = 473;

// Field names are compared without regard to case, so "plant id" and "Plant ID" are the same
// column to the rules and the translation below.
bool is(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isAny(const QString &field, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (is(field, n))
            return true;
    return false;
}

// Shows the error in flight through the error record.
void report(const QString &procedure)
{
    // Call this from inside a catch block: std::current_exception() is null when nothing is being
    // handled. The record has to be filled before the next line, which shows it.
    gErr = GetErrorInfo(std::current_exception(), procedure);
    sendErrorMessagge(QString());
}

// The boiler columns of the emission parameters, shown by the frame's switch.
bool isStackColumn(const QString &field)
{
    return isAny(field, {"Tipo_Camino", "Lunghezza_Camino", "Larghezza_Camino", "Diametro_Camino",
                         "Co2_to_use", "K_Vel", "bws"});
}

// Built on each call from gClientType, so a changed setting shows at the next translation. The
// plants grid and the analyses grid share it and so cannot disagree on the wording.
QString idCaption()
{
    return gClientType == 0 ? T(QStringLiteral("TypeIDClient"), QStringLiteral("ID Client"))
                            : T(QStringLiteral("TypeIDPlant"), QStringLiteral("ID Plant"));
}

} // namespace

// Builds the widgets and connections but reads no data; load() does that at the first show. The
// toolbar and the grids must exist before the connections are made, and refreshToolbar() comes
// last because it looks up the buttons by key.
frmAnalysisSel::frmAnalysisSel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAnalysisSel"));
    setWindowTitle(QStringLiteral("Analysis selection"));
    setMinimumSize(kMinWidth, kMinHeight);
    instance_ = this;

    buildToolbar();

    Tree_ = new PlantTreeView(this);
    Tree_->setObjectName(QStringLiteral("Tree"));
    Tree_->setProperty("ctlKind", QStringLiteral("TreeView"));
    Tree_->setHeaderHidden(true);
    Tree_->setUniformRowHeights(true);
    Tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeModel_.setImage(PlantTreeModel::PlantNode, style()->standardIcon(QStyle::SP_DirHomeIcon));
    treeModel_.setImage(PlantTreeModel::BoilerNode, style()->standardIcon(QStyle::SP_DriveHDIcon));
    treeModel_.setImage(PlantTreeModel::AnalysisNode, style()->standardIcon(QStyle::SP_FileIcon));
    Tree_->setModel(&treeModel_);
    // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
    // that opens the tree's popup menu has to sit there.
    Tree_->viewport()->installEventFilter(this);
    // A click and the keys move the grids; the tree's current node moving by
    // itself (a rebuild, the focus coming back) moves nothing.
    connect(Tree_, &QTreeView::clicked, this, &frmAnalysisSel::nodeClick);
    connect(Tree_, &PlantTreeView::movedByKeys, this, &frmAnalysisSel::nodeClick);
    connect(Tree_, &QTreeView::doubleClicked, this, &frmAnalysisSel::nodeDoubleClick);
    // A node closed over the current one: the current node comes out.
    connect(Tree_, &QTreeView::collapsed, this, &frmAnalysisSel::showChoiceInTreeLater);

    CElastic_ = new QWidget(this);
    CElastic_->setObjectName(QStringLiteral("CElastic"));
    lblPlants_ = new QLabel(CElastic_);
    lblPlants_->setObjectName(QStringLiteral("lblPlants"));
    lblBoilers_ = new QLabel(QStringLiteral("Boilers"), CElastic_);
    lblBoilers_->setObjectName(QStringLiteral("lblBoilers"));
    lblGroups_ = new QLabel(QStringLiteral("Analysis"), CElastic_);
    lblGroups_->setObjectName(QStringLiteral("lblGroups"));
    // The three grids show the chain's own views. The chain can therefore requery a view and the
    // grid follows without being given a new model.
    grdPlants_ = makeGrid("grdPlants", chain_.plants());
    GrdGenerators_ = makeGrid("GrdGenerators", chain_.boilers());
    GrdGroups_ = makeGrid("GrdGroups", chain_.groups());

    auto *grids = new QSplitter(Qt::Vertical, CElastic_);
    auto addPane = [grids](QLabel *title, DataGrid *grid) {
        auto *pane = new QWidget(grids);
        auto *l = new QVBoxLayout(pane);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(title);
        l->addWidget(grid);
        grids->addWidget(pane);
    };
    addPane(lblPlants_, grdPlants_);
    addPane(lblBoilers_, GrdGenerators_);
    addPane(lblGroups_, GrdGroups_);
    auto *elastic = new QVBoxLayout(CElastic_);
    elastic->setContentsMargins(0, 0, 0, 0);
    elastic->addWidget(grids);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(Tree_);
    split->addWidget(CElastic_);
    // The grids take the extra width when the window grows; the tree keeps the default stretch of
    // 0.
    split->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Toolbar1_);
    layout->addWidget(split);

    // The chain moves the grids; the grids report the user's row changes.
    connect(&chain_, &SelectionChain::plantChosen, this,
            [this](int row) { setGridRow(grdPlants_, row); });
    connect(&chain_, &SelectionChain::boilerChosen, this,
            [this](int row) { setGridRow(GrdGenerators_, row); });
    // The grid is moved before the notice goes out, so that a listener that looks at the selector
    // finds it already on the new analysis.
    connect(&chain_, &SelectionChain::groupChosen, this, [this](int row) {
        setGridRow(GrdGroups_, row);
        notices().analysisChosen.notify(gGroupID);
    });
    // One choice can raise several of these signals. They all lead to the queued call, which runs
    // once, after the chain has settled.
    for (auto chosen : {&SelectionChain::plantChosen, &SelectionChain::boilerChosen,
                        &SelectionChain::groupChosen})
        connect(&chain_, chosen, this, &frmAnalysisSel::showChoiceInTreeLater);
    // These connections hold on to the selection model the grid has now. A Qt view gets a new
    // selection model with a new model, so makeGrid() has to set the source first, and a later
    // change of source would need the connections made again.
    connect(grdPlants_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // A row set by setGridRow() is the chain's own choice coming back; passing it on
                // would choose it a second time. The previous row is handed over because
                // plantRowChanged() may have to return to it.
                if (!syncing_)
                    plantRowChanged(current.row(), previous.row());
            });
    connect(GrdGenerators_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (syncing_)
                    return;
                BusyCursor busy;
                try {
                    chain_.chooseBoiler(current.row());
                } catch (...) {
                    report(kGrdGeneratorsRowColChange);
                }
            });
    connect(GrdGroups_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (syncing_)
                    return;
                try {
                    chain_.chooseGroup(current.row());
                } catch (...) {
                    report(kGrdGroupsRowColChange);
                }
            });

    // A requery is followed by applyLayout(), which loads the stored layout. A resize still
    // waiting in the timer would be overwritten by the older stored widths, so it is saved before
    // the view reads again.
    for (DataView *view : {chain_.plants(), chain_.boilers(), chain_.groups()})
        connect(view, &DataView::aboutToRequery, this, [this] {
            if (layoutTimer_.isActive())
                saveLayoutNow();
        });
    connect(chain_.plants(), &DataView::requeried, this, &frmAnalysisSel::plantsRequeried);
    connect(chain_.boilers(), &DataView::requeried, this, &frmAnalysisSel::boilersRequeried);
    connect(chain_.groups(), &DataView::requeried, this, &frmAnalysisSel::groupsRequeried);
    connect(chain_.plants(), &DataView::edited, this, &frmAnalysisSel::plantsEdited);
    connect(chain_.boilers(), &DataView::edited, this, &frmAnalysisSel::boilersEdited);
    connect(chain_.groups(), &DataView::edited, this, &frmAnalysisSel::groupsEdited);

    connect(grdPlants_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &frmAnalysisSel::sortPlants);
    // A double click on the row header of an analysis opens its measures, as a double click on its
    // tree node does.
    connect(GrdGroups_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &frmAnalysisSel::groupRowSelectorDoubleClick);

    // Column resizes and moves are saved once the user has finished them.
    layoutTimer_.setSingleShot(true);
    // Each start() begins the wait again. With section signals at 0, 50 and 100 ms during a drag,
    // the layout is written once, at about 300 ms.
    layoutTimer_.setInterval(200);
    connect(&layoutTimer_, &QTimer::timeout, this, &frmAnalysisSel::saveLayoutNow);

    // Written elsewhere (a download, "Clear all data", the live window's
    // Back): read everything again. A read that fails is told here, once:
    // the window that wrote has done its part, and the other windows that
    // show the data still read theirs. The selector reads again at the next
    // choice or notice.
    notices().analysesChanged.subscribe(this, [this] {
        try {
            resync();
        } catch (...) {
            report(kResync);
        }
    });
    notices().viewFlagChanged.subscribe(this, [this](ViewFlag flag) {
        if (flag != ViewFlag::EmissPar)
            return;
        // Switched on again, the stack columns come back (the column rules
        // only ever hide them).
        if (gEmissParShowed != 0)
            for (int c = 0; c < GrdGenerators_->columnCount(); ++c)
                if (isStackColumn(GrdGenerators_->dataField(c)))
                    GrdGenerators_->setColumnVisible(c, true);
        // With the switch off, nothing is hidden here: the requery leads to boilersRequeried(),
        // whose column rules hide the stack columns.
        resync();
    });
    notices().optionsChanged.subscribe(this, [this](const UnitOptions &units) {
        // Kept even while the window is not loaded. The units must be in place before translate(),
        // which writes the chimney unit into the captions; an unloaded window gets its captions
        // from load().
        units_ = units;
        if (loaded_)
            translate();
    });

    // Gives the buttons a first state from the links known so far. load() does it again, since its
    // resolve step can set more of them.
    refreshToolbar();
}

// The pointer is cleared only if it still names this window: when a second selector was built
// before the first one went, the second stays reachable.
frmAnalysisSel::~frmAnalysisSel()
{
    if (instance_ == this)
        instance_ = nullptr;
    // Unloaded without a close (the frame unloading every window): the
    // layout the user changed is kept all the same. Nothing leaves a
    // destructor: what failed is left in the error record (no box while the
    // windows are going).
    if (loaded_ && layoutTimer_.isActive()) {
        try {
            saveLayoutNow();
        } catch (...) {
            gErr = GetErrorInfo(std::current_exception(), kFormUnload);
        }
    }
    // The views go before the tree model and the grids that show them.
    for (DataGrid *g : {grdPlants_, GrdGenerators_, GrdGroups_})
        g->setSourceModel(nullptr);
}

frmAnalysisSel *frmAnalysisSel::instance()
{
    return instance_;
}

// The keys given here are the strings that button() and buttonClick() compare with. A key changed
// in one place must be changed in the others, or the button does nothing or cannot be found.
void frmAnalysisSel::buildToolbar()
{
    Toolbar1_ = new QToolBar(this);
    Toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    buttons_ = fillToolbar(
        Toolbar1_,
        {{"btShowSelected", "Show Selected", "Show Plant selected for upload to instrument.",
          QStyle::SP_FileDialogDetailedView},
         {"btSelecttoDo", "Select to Do", "Select analysis to do",
          QStyle::SP_FileDialogContentsView},
         {},
         {"btGetNewMeasures", "Download", "Download new measures from instrument",
          QStyle::SP_ArrowDown},
         {"btViewMeasures", "View Analysis", "View analysis", QStyle::SP_FileDialogInfoView},
         {},
         {"btAddNewPlant", "Add New Plant", "Add new Plant to database",
          QStyle::SP_FileDialogNewFolder},
         {"btAddNewGenerator", "Add New Generator", "Add New boiler to database",
          QStyle::SP_FileIcon},
         {},
         {"btSettings", "Settings", "Show Unit Measures and Graph Settings",
          QStyle::SP_ComputerIcon},
         {},
         {"btRuntimeMeasures", "Runtime Measures", "", QStyle::SP_MediaPlay}},
        [this](const QString &key) { buttonClick(key); });
}

// Makes one of the three grids with what they have in common. The source model is set here, before
// the constructor connects to the grid's selection model.
DataGrid *frmAnalysisSel::makeGrid(const char *name, QAbstractItemModel *model)
{
    auto *grid = new DataGrid(CElastic_);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSourceModel(model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Lets eventFilter() see the Delete key before the grid does.
    grid->installEventFilter(this);
    // These header signals also come when code changes the columns; layoutChanged() tells the two
    // apart by applyingLayout_.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            &frmAnalysisSel::layoutChanged);
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
            &frmAnalysisSel::layoutChanged);
    return grid;
}

// An unknown key gives a null pointer, and the callers use the result directly, so they may pass
// only keys that buildToolbar() has set up.
QAction *frmAnalysisSel::button(const QString &key) const
{
    return buttons_.value(key);
}

// A button is enabled when the link behind it is set. The two buttons that add a plant or a boiler
// are not touched here: they open a dialog of this program part and need no link.
void frmAnalysisSel::refreshToolbar()
{
    const SelectorLinks &links = selectorLinks();
    button(QStringLiteral("btShowSelected"))->setEnabled(bool(links.showSelected));
    button(QStringLiteral("btSelecttoDo"))->setEnabled(bool(links.selectToDo));
    button(QStringLiteral("btGetNewMeasures"))->setEnabled(bool(links.getresults));
    button(QStringLiteral("btSettings"))->setEnabled(bool(links.showUnitSettings));
    button(QStringLiteral("btRuntimeMeasures"))->setEnabled(bool(links.showRuntime));
    updateViewMeasures();
}

// Needs both the link and at least one analysis in the grid. With the link set, 0 rows disable the
// button and 1 row enables it, so this has to run after whatever changes the number of analyses.
void frmAnalysisSel::updateViewMeasures()
{
    button(QStringLiteral("btViewMeasures"))
        ->setEnabled(bool(selectorLinks().showMeasures) && chain_.groups()->rowCount() > 0);
}

// ---- loading and closing ---------------------------------------------------

// Showing the window loads it (also while its frame is still hidden).
void frmAnalysisSel::setVisible(bool visible)
{
    // The data is read before the base class shows the window, so it comes up filled. closeEvent()
    // clears loaded_, which makes the next show read again, while hiding and showing without a
    // close does not.
    if (visible && !loaded_)
        load();
    QWidget::setVisible(visible);
}

// Reads the data, the options and the captions. Each stage reports its own failure and the window
// still opens, so that a database that cannot be read leaves a usable frame rather than an
// exception out of setVisible().
void frmAnalysisSel::load()
{
    // Set before anything else, so that a further setVisible(true) during the steps below does not
    // start a second load.
    loaded_ = true;
    SelectorLinks &links = selectorLinks();
    // Gets the links by reference and may fill them in, so it runs before any other link is
    // tested.
    if (links.resolve)
        links.resolve(links);
    SetNumberSeparators(this);
    // A database that cannot be read (damaged, busy ...) is told once: the
    // steps after the grids' read would read it again, and fail the same way.
    bool read = true;
    try {
        chain_.open();
    } catch (...) {
        read = false;
        report(kFormLoad);
    }
    // Runs after the chain has opened and before the tree is built, and is passed over when the
    // tables could not be read.
    if (read && links.firstRunFuels)
        links.firstRunFuels();
    if (links.enableFrameMenus)
        links.enableFrameMenus(true);
    try {
        if (read)
            fillTree();
        // Read before the captions are made, because translate() adds units_.umCamino to the
        // chimney captions. The options and captions are wanted even when the tables could not be
        // read, so only the tree depends on that.
        units_ = LoadOptions();
        TranslateForm(this);
    } catch (...) {
        report(kFormLoad);
    }
    refreshToolbar();
}

// Closing cannot be refused: a layout that fails to save is reported, and the event is accepted
// all the same.
void frmAnalysisSel::closeEvent(QCloseEvent *event)
{
    // Without a load there is no layout to save, and the frame's menus were not switched on by
    // this window, so they are not switched off either.
    if (!loaded_) {
        event->accept();
        return;
    }
    try {
        // The layout the user changed is saved (once the change is over, or
        // here); the widths fitted to the texts are not the user's: they are
        // fitted again, in the language of the day, next time.
        if (layoutTimer_.isActive())
            saveLayoutNow();
    } catch (...) {
        report(kFormUnload);
    }
    const SelectorLinks &links = selectorLinks();
    if (links.enableFrameMenus)
        links.enableFrameMenus(false);
    // Shown again, the window loads again.
    loaded_ = false;
    event->accept();
}

// ---- the grids -------------------------------------------------------------

void frmAnalysisSel::setGridRow(DataGrid *grid, int row)
{
    // Moves a grid to the chain's row; a negative row clears it. While the flag is set, the
    // currentRowChanged handlers return at once, which stops the move from going back to the chain
    // as a choice of the user.
    syncing_ = true;
    if (row < 0) {
        grid->selectionModel()->clearCurrentIndex();
        grid->selectionModel()->clearSelection();
    } else {
        // The user's column is kept when it is visible. Otherwise the first visible column is
        // taken in the order on screen, which can differ from the model's: with columns 0, 1, 2
        // shown as 2, 0, 1 and column 2 hidden, the loop passes 2 and stops at 0.
        int column = grid->currentIndex().column();
        if (column < 0 || grid->isColumnHidden(column)) {
            column = -1;
            QHeaderView *h = grid->horizontalHeader();
            for (int v = 0; v < h->count() && column < 0; ++v)
                if (!h->isSectionHidden(h->logicalIndex(v)))
                    column = h->logicalIndex(v);
        }
        // With all columns hidden there is no cell to go to, and the grid's current cell stays as
        // it was.
        if (column >= 0)
            grid->setCurrentIndex(grid->model()->index(row, column));
    }
    syncing_ = false;
}

// Takes the user's move in the plants grid to the chain, which then chooses among that plant's
// boilers.
void frmAnalysisSel::plantRowChanged(int row, int previousRow)
{
    // A boiler change not yet written keeps the plant where it is.
    if (chain_.boilers()->hasPending()) {
        // Goes through setGridRow() so that the way back is not itself taken for a new choice. The
        // chain has not been told anything yet, so the grid and the chain agree again.
        setGridRow(grdPlants_, previousRow);
        return;
    }
    BusyCursor busy;
    try {
        chain_.choosePlant(row);
    } catch (...) {
        report(kGrdPlantsRowColChange);
    }
}

// The captions come first and the layout second, since the layout fits the column widths to the
// captions. If translation fails, the grid still gets its layout.
void frmAnalysisSel::plantsRequeried()
{
    try {
        TranslateForm(this);
    } catch (...) {
        report(kGrdPlantsDataSourceChanged);
    }
    applyLayout(grdPlants_);
}

// The rules run before the layout, so that the forbidden columns are already hidden when the
// widths are fitted and the stored layout is read.
void frmAnalysisSel::boilersRequeried()
{
    applyBoilerColumnRules();
    applyLayout(GrdGenerators_);
}

void frmAnalysisSel::groupsRequeried()
{
    try {
        TranslateForm(this);
    } catch (...) {
        report(kGrdGroupsDataSourceChanged);
    }
    applyGroupColumnRules();
    // The number of analyses has just changed, and the button depends on it.
    updateViewMeasures();
    applyLayout(GrdGroups_);
}

// This method only hides columns, so it can run after every requery without undoing a choice.
// Bringing the stack columns back is the work of the viewFlagChanged handler.
void frmAnalysisSel::applyBoilerColumnRules()
{
    // Hiding a section makes the header report a resize. Without the flag that would start the
    // layout timer and store the change as if the user had made it.
    applyingLayout_ = true;
    for (int c = 0; c < GrdGenerators_->columnCount(); ++c) {
        const QString f = GrdGenerators_->dataField(c);
        if (isAny(f, {"Plant ID", "InstrumentID", "Leak Test - Plant type", "Leak Test - Length",
                      "Leak Test - Diameter"}))
            GrdGenerators_->setColumnVisible(c, false);
        else if (isStackColumn(f) && gEmissParShowed == 0)
            GrdGenerators_->setColumnVisible(c, false);
    }
    applyingLayout_ = false;
}

// Hides the technical columns and sets which of the others can be edited: the date and the
// operator are locked and the note is open. A column that no branch names, or that is only hidden,
// keeps the lock state it had.
void frmAnalysisSel::applyGroupColumnRules()
{
    applyingLayout_ = true;
    for (int c = 0; c < GrdGroups_->columnCount(); ++c) {
        const QString f = GrdGroups_->dataField(c);
        if (isAny(f, {"Group ID", "Plant ID", "Boiler ID", "Auxeng 1", "Auxeng 2", "Auxdec 1",
                      "Auxdec 2", "Perc NO2 into NOx", "Aux1_Tipo_ingresso", "Aux2_Tipo_ingresso",
                      "Aux1_Inizio_scala", "Aux2_Inizio_scala", "Aux1_Fondo_scala",
                      "Aux2_Fondo_scala", "Aux1_um", "Aux2_um", "Ref O2 for CO",
                      "Ref O2 for others", "Zero_aux_1", "Zero_aux_2", "Gain_aux_1",
                      "Gain_aux_2"}))
            GrdGroups_->setColumnVisible(c, false);
        else if (isAny(f, {"Starting date", "Operator"}))
            GrdGroups_->setLocked(c, true);
        else if (is(f, "Note"))
            GrdGroups_->setLocked(c, false);
        else if (f.startsWith(QLatin1String("Cell code"), Qt::CaseInsensitive)
                 || f.startsWith(QLatin1String("param:"), Qt::CaseInsensitive))
            GrdGroups_->setColumnVisible(c, false);
    }
    applyingLayout_ = false;
}

void frmAnalysisSel::applyLayout(DataGrid *grid)
{
    // Keeps the automatic widths out of the stored layout. Without it, fitting the columns would
    // restart the timer and save widths the user never chose.
    applyingLayout_ = true;
    // Captions and values readable at the default widths (the rows of a
    // screen or two); a stored layout still wins.
    grid->widenColumnsToContents();
    try {
        LoadGridColumns(settingsIniPath(), grid, 0);
    } catch (const platform::Error &) {
        // A layout that cannot be read leaves the grid as it is.
    }
    applyingLayout_ = false;
}

// Counts as a user's change only when the window is loaded and no code is arranging columns.
// Starting a running timer sets it back to the full wait, so a long drag is saved once at its end.
void frmAnalysisSel::layoutChanged()
{
    if (!applyingLayout_ && loaded_)
        layoutTimer_.start();
}

// The timer is stopped first because this is also called directly, before a requery, at closing
// and from the destructor; the pending timeout would otherwise save a second time.
void frmAnalysisSel::saveLayoutNow()
{
    layoutTimer_.stop();
    savegridsettings(this, 0);
}

// ---- cell edits -------------------------------------------------------------

// A refused edit is told in words and the grid goes back to what the file
// holds; nothing of it stays pending.
bool frmAnalysisSel::submit(DataView *view)
{
    // Returns true only when the change is in the file. An empty refusal lets submitAll() run; a
    // text from the key check, or a platform error while storing, ends in the common path below,
    // where the edit is undone and the text shown.
    QString refusal;
    try {
        refusal = RefusedKeyEdit(*view);
        if (refusal.isEmpty()) {
            view->submitAll();
            return true;
        }
    } catch (const platform::Error &) {
        refusal = EditNotStoredMessage();
    } catch (...) {
        view->revertAll(); // a fault of ours travels on, the edit undone
        throw;
    }
    // Undone before the message comes up, so the grid already shows the stored values behind it.
    view->revertAll();
    platform::showMessage(refusal, platform::Icon::Critical);
    return false;
}

// Completes the short fields, stores the row and brings the tree up to date. The tree is refreshed
// after a refused edit as well, but other windows are told only of a stored one.
void frmAnalysisSel::plantsEdited(int, int column)
{
    if (handlingEdit_)
        return;
    // FillShortField() writes into the same view, whose edited signal would lead back here. The
    // rollback resets the flag on each way out, an exception included.
    const QScopedValueRollback<bool> handling(handlingEdit_, true);
    // Each call passes the edited column, so the short field can follow the long one it belongs
    // to. This has to happen before submit(), so that both values are stored, or undone, together.
    FillShortField(grdPlants_, column, QStringLiteral("Name"), QStringLiteral("Short Name"));
    FillShortField(grdPlants_, column, QStringLiteral("Address"), QStringLiteral("Short Address"));
    FillShortField(grdPlants_, column, QStringLiteral("City"), QStringLiteral("Short City"));
    const bool stored = submit(chain_.plants());
    try {
        refreshTree();
        if (stored)
            notices().boilersEdited.notify();
    } catch (...) {
        report(kGrdPlantsAfterColUpdate);
    }
}

// Unlike a plant edit, a refused boiler edit leaves the tree alone: submit() has already put the
// grid back and no other field was touched.
void frmAnalysisSel::boilersEdited(int, int)
{
    if (handlingEdit_)
        return;
    const QScopedValueRollback<bool> handling(handlingEdit_, true);
    if (submit(chain_.boilers())) {
        try {
            refreshTree();
            notices().boilersEdited.notify();
        } catch (...) {
            report(kGrdGeneratorsAfterUpdate);
        }
    }
}

// Storing is all there is to do: submit() tells the user of a refusal itself, and no other window
// is notified.
void frmAnalysisSel::groupsEdited(int, int)
{
    if (handlingEdit_)
        return;
    const QScopedValueRollback<bool> handling(handlingEdit_, true);
    submit(chain_.groups());
}

// The header gives the column's logical index, which does not change when the user drags columns
// about, so it still finds the right field. The chain sorts by that field name.
void frmAnalysisSel::sortPlants(int column)
{
    BusyCursor busy;
    try {
        chain_.sortPlants(grdPlants_->dataField(column));
    } catch (...) {
        report(kGrdPlantsHeadClick);
    }
}

// ---- deletes ----------------------------------------------------------------

void frmAnalysisSel::deleteCurrentRow(DataGrid *grid)
{
    // One routine for three grids: the grid passed in selects the procedure name, the view, the
    // row and the delete. Whatever is not the plants or the boilers grid is taken for the
    // analyses, so no other grid may come here.
    const QString procedure = grid == grdPlants_       ? kDeletePlant
                              : grid == GrdGenerators_ ? kDeleteGenerator
                                                       : kDeleteGroup;
    DataView *view = grid == grdPlants_        ? chain_.plants()
                     : grid == GrdGenerators_ ? chain_.boilers()
                                              : chain_.groups();
    // The row comes from the chain, not from the grid's current cell, so that what is deleted is
    // the choice the rest of the window works with.
    const int row = grid == grdPlants_        ? chain_.plantRow()
                    : grid == GrdGenerators_ ? chain_.boilerRow()
                                             : chain_.groupRow();
    // Nothing is asked or deleted without a chosen row, nor for a row whose first column is null
    // or empty.
    if (row < 0 || view->field(row, 0).isNull() || view->field(row, 0).toString().isEmpty())
        return;
    try {
        // The row highlighted, named in the question.
        const QString plant = view->field(row, QStringLiteral("Plant ID")).toString();
        const QString boiler = grid == GrdGenerators_
                                   ? view->field(row, QStringLiteral("Boiler ID")).toString()
                                   : QString();
        if (!ConfirmDelete(grid == grdPlants_       ? PlantToDelete(plant)
                           : grid == GrdGenerators_ ? BoilerToDelete(plant, boiler)
                                                    : QString()))
            return;
        // A boiler is identified by its plant and its own ID together, and an analysis is passed
        // with its group, plant and boiler IDs.
        if (grid == grdPlants_)
            DeletePlantRow(plant);
        else if (grid == GrdGenerators_)
            DeleteBoilerRow(plant, boiler);
        else
            DeleteGroupRow(view->field(row, QStringLiteral("Group ID")).toLongLong(), plant,
                           view->field(row, QStringLiteral("Boiler ID")).toString());
        gPlantRow = 0;
        resync();
        // A deleted plant or boiler is announced to the other windows; a deleted analysis is not a
        // change to the boilers.
        if (grid != GrdGroups_)
            notices().boilersDeleted.notify();
    } catch (...) {
        report(procedure);
    }
}

// ---- the tree ---------------------------------------------------------------

QString frmAnalysisSel::getUMString(int index)
{
    // The text starts with a space so that translate() can append it directly: index 1 turns a
    // caption "Diameter" into "Diameter [cm]". An index outside 0 to 3 adds nothing.
    switch (index) {
    case 0: return QStringLiteral(" [m]");
    case 1: return QStringLiteral(" [cm]");
    case 2: return QStringLiteral(" [feet]");
    case 3: return QStringLiteral(" [inch]");
    default: return QString();
    }
}

// For when the tables have been read afresh: the tree starts again closed. refreshTree() is the
// gentler way, after an edit, and keeps the open nodes.
void frmAnalysisSel::fillTree()
{
    treeModel_.rebuild();
    // Every node is closed again: the plant chosen opens on its boiler.
    openChoiceDue_ = true;
    showChoiceInTreeLater();
}

// Rebuilds the nodes after an edit without setting openChoiceDue_, so a plant the user had closed
// is not opened again.
void frmAnalysisSel::refreshTree()
{
    RebuildKeepingView(treeModel_, Tree_);
    showChoiceInTreeLater();
}

// Gathers several requests into one: a plant, a boiler and an analysis chosen in a row queue a
// single call, which runs from the event loop when the chain holds all three. Run at once, it
// could see a new plant with the old boiler.
void frmAnalysisSel::showChoiceInTreeLater()
{
    if (treeSyncDue_)
        return;
    treeSyncDue_ = true;
    QMetaObject::invokeMethod(this, &frmAnalysisSel::showChoiceInTree, Qt::QueuedConnection);
}

// A current node of the chosen plant, boiler and analysis stays while the
// tree shows it (the user's click or keys put it there); otherwise the
// deepest of them that the tree shows becomes current, so that the keys go
// on from the choice, never from the tree's first node nor from a node
// hidden in a closed one. After a rebuild the plant chosen is opened first,
// so that its boiler is the current node.
void frmAnalysisSel::showChoiceInTree()
{
    // Cleared at the start, so that a request raised by the steps below can queue another call.
    treeSyncDue_ = false;
    // The wish to open the plant holds for one pass only. It is used up even when no plant is
    // chosen.
    const bool openPlant = std::exchange(openChoiceDue_, false);
    const QString plant = chain_.plantId();
    if (plant.isEmpty())
        return;
    const QString boiler = chain_.boilerId();
    const qint64 group = chain_.groupId();
    // The node's IDs and the choice's are both read from the tables: the
    // same row holds the same spelling. (Two plants of a file that differ in
    // the case of an accented letter are two nodes.)
    auto same = [](const QString &a, const QString &b) { return a == b; };
    // A node is visible when each of its ancestors is open. A plant has no parent, so it passes
    // without a test.
    auto shown = [this](const QModelIndex &node) {
        for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
            if (!Tree_->isExpanded(p))
                return false;
        return true;
    };
    // After a rebuild a current node is the view's own (its first, taken
    // with the focus).
    const QModelIndex current = Tree_->currentIndex();
    // The test goes as deep as the node: a boiler node is compared by plant and boiler, and the
    // analysis is ignored. It relies on the kinds being numbered in the order plant, boiler,
    // analysis.
    if (!openPlant && current.isValid() && shown(current)) {
        const int kind = current.data(PlantTreeModel::KindRole).toInt();
        if (same(current.data(PlantTreeModel::PlantIdRole).toString(), plant)
            && (kind < PlantTreeModel::BoilerNode
                || same(current.data(PlantTreeModel::BoilerIdRole).toString(), boiler))
            && (kind < PlantTreeModel::AnalysisNode
                || current.data(PlantTreeModel::GroupIdRole).toLongLong() == group))
            return;
    }
    QModelIndex node = treeModel_.plantIndex(plant);
    if (!node.isValid())
        return;
    if (openPlant && !boiler.isEmpty())
        Tree_->expand(node);
    // Goes down only through open nodes. With the plant open, its boiler closed and analysis 12
    // chosen, the boiler becomes current; with the plant closed, the plant does. A step whose node
    // is not found leaves the level above.
    if (Tree_->isExpanded(node) && !boiler.isEmpty()) {
        const QModelIndex b = treeModel_.boilerIndex(plant, boiler);
        if (b.isValid()) {
            node = b;
            if (Tree_->isExpanded(b) && group >= 0) {
                const QModelIndex a = treeModel_.analysisIndex(plant, boiler, group);
                if (a.isValid())
                    node = a;
            }
        }
    }
    // Setting the current node from code raises neither of the signals tied to nodeClick(), so the
    // grids are not moved in return.
    Tree_->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    Tree_->scrollTo(node);
}

// Empties the tree only; the chain and the grids keep their choice, and the next fillTree() brings
// the nodes back.
void frmAnalysisSel::clearTree()
{
    treeModel_.clear();
}

// The current node is set directly, not through the queue, so a failure in it is reported here
// under this command's name.
void frmAnalysisSel::expandAllTree()
{
    BusyCursor busy;
    try {
        ExpandEverything(treeModel_, Tree_);
        showChoiceInTree();
    } catch (...) {
        report(kMnuExpandallClick);
    }
}

void frmAnalysisSel::collapseAllTree()
{
    Tree_->collapseAll();
    showChoiceInTree(); // the plant of a node now hidden
}

// Takes a tree node to the chain one level at a time, down to the node's own kind. The order
// matters: findBoiler() and findGroup() get no parent ID, so the plant and then the boiler have to
// be chosen before the next level can be searched. Where an ID is not found, the levels above it
// stay chosen.
void frmAnalysisSel::selectNode(const QModelIndex &node)
{
    openChoiceDue_ = false; // the user's node stays current
    const int kind = node.data(PlantTreeModel::KindRole).toInt();
    if (kind == PlantTreeModel::NoNode)
        return;
    const int plant = chain_.findPlant(node.data(PlantTreeModel::PlantIdRole).toString());
    if (plant < 0)
        return;
    chain_.choosePlant(plant);
    if (kind == PlantTreeModel::PlantNode)
        return;
    const int boiler = chain_.findBoiler(node.data(PlantTreeModel::BoilerIdRole).toString());
    if (boiler < 0)
        return;
    chain_.chooseBoiler(boiler);
    if (kind == PlantTreeModel::BoilerNode)
        return;
    const int group = chain_.findGroup(node.data(PlantTreeModel::GroupIdRole).toLongLong());
    if (group >= 0)
        chain_.chooseGroup(group);
}

// Serves the mouse and the keyboard alike, so that moving through the tree with the keys moves the
// grids as a click does.
void frmAnalysisSel::nodeClick(const QModelIndex &node)
{
    BusyCursor busy;
    try {
        selectNode(node);
    } catch (...) {
        report(kTreeNodeClick);
    }
}

// On a plant or boiler node the double click is left to the tree, which opens or closes it.
void frmAnalysisSel::nodeDoubleClick(const QModelIndex &node)
{
    if (node.data(PlantTreeModel::KindRole).toInt() != PlantTreeModel::AnalysisNode)
        return;
    // The inner block ends the busy cursor before the measures are opened, so that the window or
    // the message that follows appears with the normal pointer.
    try {
        {
            BusyCursor busy;
            selectNode(node);
        }
        openMeasures();
    } catch (...) {
        report(kTreeDblClick);
    }
}

// Watches the tree's viewport and the three grids. The right click is passed on after the menu, so
// the tree still sees the release; a Delete key in a grid is consumed here and goes no further.
bool frmAnalysisSel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        const SelectorLinks &links = selectorLinks();
        if (me->button() == Qt::RightButton && links.popupTreeMenu)
            links.popupTreeMenu(me->globalPosition().toPoint());
    } else if (event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        auto *grid = qobject_cast<DataGrid *>(watched);
        if (grid) {
            deleteCurrentRow(grid);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- measures window and toolbar -------------------------------------------

void frmAnalysisSel::openMeasures()
{
    // The one way to the measures window, for the toolbar, the tree and the row header. It chooses
    // nothing itself, so callers that mean a certain analysis choose it first.
    const SelectorLinks &links = selectorLinks();
    if (!links.showMeasures)
        return;
    // Without this fuel the measures window is not opened at all; the user gets the message
    // instead.
    if (!FuelZeroDefined()) {
        platform::showMessage(T(QStringLiteral("nonefuel"), QStringLiteral("None fuel loaded")),
                              platform::Icon::Critical);
        return;
    }
    links.showMeasures();
}

// The analysis is chosen before the window opens, so that it opens on the row that was
// double-clicked.
void frmAnalysisSel::groupRowSelectorDoubleClick(int row)
{
    try {
        chain_.chooseGroup(row);
        openMeasures();
    } catch (...) {
        report(kGrdGroupsMouseUp);
    }
}

// Carries out the toolbar's commands by key. The links are tested again here, although their
// buttons are disabled without them, because calling an empty link would throw. A failure in any
// command is reported once, at the end.
void frmAnalysisSel::buttonClick(const QString &key)
{
    const SelectorLinks &links = selectorLinks();
    try {
        if (key == QLatin1String("btShowSelected")) {
            if (!links.showSelected)
                return;
            // The row is noted before the requery and limited to the rows there are now: row 5 of
            // a list that has shrunk to 4 becomes 3, and no row (-1) becomes 0. An empty list
            // gives -1, no boiler.
            const int row = chain_.boilerRow();
            chain_.boilers()->requery();
            const int n = chain_.boilers()->rowCount();
            chain_.chooseBoiler(n > 0 ? qBound(0, row, n - 1) : -1, true);
            links.showSelected();
        } else if (key == QLatin1String("btSelecttoDo")) {
            if (links.selectToDo)
                links.selectToDo();
        } else if (key == QLatin1String("btGetNewMeasures")) {
            if (!links.getresults)
                return;
            // The frame is the parent when there is one; otherwise the window that holds the
            // selector is used.
            links.getresults(links.mainFrame ? links.mainFrame() : window());
            // Read everything again, after a failed download as after a good one.
            resync();
        } else if (key == QLatin1String("btViewMeasures")) {
            openMeasures();
        } else if (key == QLatin1String("btAddNewPlant")) {
            frmAddModifyPlants dialog(this);
            dialog.SetModify(0);
            // Each added plant is read in at once, while the dialog is still open behind its modal
            // loop.
            connect(&dialog, &frmAddModifyPlants::added, this, &frmAnalysisSel::resync);
            dialog.run();
            fillTree();
        } else if (key == QLatin1String("btAddNewGenerator")) {
            frmAddModifyPlants dialog(this);
            // The mode and the plant ID have to be set before run(), because the dialog fills its
            // fields from them when it is shown.
            dialog.SetModify(1);
            // A boiler needs a plant to belong to: without plants the user is told so, and with
            // plants but none chosen the command ends silently.
            if (chain_.plants()->rowCount() == 0) {
                platform::showMessage(
                    T(QStringLiteral("msg_addPlantbefore"),
                      QStringLiteral("Please add at least one plant\\client before adding boiler.")),
                    platform::Icon::Critical);
                return;
            }
            const QString plant = chain_.plantId();
            if (plant.isEmpty())
                return;
            dialog.SetPlantID(plant);
            connect(&dialog, &frmAddModifyPlants::added, this, &frmAnalysisSel::resync);
            dialog.run();
            fillTree();
        } else if (key == QLatin1String("btSettings")) {
            if (links.showUnitSettings)
                links.showUnitSettings();
        } else if (key == QLatin1String("btRuntimeMeasures")) {
            if (links.showRuntime)
                links.showRuntime();
        }
    } catch (...) {
        report(kToolbar1ButtonClick);
    }
}

// Reads the analyses again but leaves the plants, the boilers and the tree as they are. The button
// follows the new number of rows.
void frmAnalysisSel::refreshGroupsView()
{
    chain_.refreshGroups();
    updateViewMeasures();
}

// Reads everything again: first the chain, then the tree, whose queued update asks the chain for
// its choice. Failures are passed on to the caller, so that its error box can name the procedure
// the user started.
void frmAnalysisSel::resync()
{
    BusyCursor busy;
    chain_.resync();
    fillTree();
    updateViewMeasures();
}

// A copy of the chosen IDs, not row numbers, so that it still fits after the tables have been read
// or sorted again. Give it to choose() to return to the same place.
frmAnalysisSel::Choice frmAnalysisSel::choice() const
{
    return Choice{chain_.plantId(), chain_.boilerId(), chain_.groupId()};
}

// Without a plant ID the present choice is left alone.
void frmAnalysisSel::choose(const Choice &choice)
{
    BusyCursor busy;
    if (!choice.plantId.isEmpty())
        chain_.chooseIds(choice.plantId, choice.boilerId, choice.groupId);
}

// The cast is there because the chain's accessors are not const; nothing is changed through it.
// With no boiler chosen the record is empty, so callers should test for that before reading
// fields.
QSqlRecord frmAnalysisSel::currentBoilerRecord() const
{
    auto &chain = const_cast<SelectionChain &>(chain_);
    return chain.boilerRow() >= 0 ? chain.boilers()->rowRecord(chain.boilerRow()) : QSqlRecord();
}

QSqlRecord frmAnalysisSel::currentGroupRecord() const
{
    auto &chain = const_cast<SelectionChain &>(chain_);
    return chain.groupRow() >= 0 ? chain.groups()->rowRecord(chain.groupRow()) : QSqlRecord();
}

// ---- translation --------------------------------------------------------------

namespace {

// Captions by column, in the model's order. translate() compares two such lists, and a caption
// that differs, or a different number of columns, makes them unequal.
QStringList captionsOf(const DataGrid *grid)
{
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->caption(c);
    return captions;
}

} // namespace

// Sets the captions from the field names, never from the text shown before, so it can run any
// number of times and in any language. Afterwards only the grids whose captions really changed get
// their widths fitted again, which spares the others a new layout.
void frmAnalysisSel::translate()
{
    DataGrid *const grids[] = {grdPlants_, GrdGenerators_, GrdGroups_};
    QStringList before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = captionsOf(grids[i]);
    try {
        // The field name completes the key: "Name" is looked up as "grdgrids!Name", with the field
        // name itself as the second argument.
        const QString grdgrids = QStringLiteral("grdgrids!");
        for (int c = 0; c < grdPlants_->columnCount(); ++c) {
            const QString f = grdPlants_->dataField(c);
            if (f.isEmpty())
                continue;
            if (is(f, "Plant ID"))
                grdPlants_->setCaption(c, QStringLiteral("#") + idCaption());
            else if (is(f, "Name"))
                grdPlants_->setCaption(c, QStringLiteral("#") + T(grdgrids + f, f));
            else
                grdPlants_->setCaption(c, T(grdgrids + f, f));
        }
        for (int c = 0; c < GrdGenerators_->columnCount(); ++c) {
            const QString f = GrdGenerators_->dataField(c);
            // The plain caption is written first on each run, and the branches below then add "#"
            // or a unit to it. Without this fresh start a second run would give "##" or " [m]
            // [m]".
            if (!f.isEmpty())
                GrdGenerators_->setCaption(c, T(grdgrids + f, f));
            // The value lists are filled on every run too, together with the captions, so that
            // both are in the same language.
            if (is(f, "Fuel"))
                FillFuelItems(GrdGenerators_, c);
            else if (is(f, "Leak Test - Length"))
                FillLeakLengthItems(GrdGenerators_, c);
            else if (is(f, "Leak Test - Diameter"))
                FillPipeDiameterItems(GrdGenerators_, c);
            else if (is(f, "Leak Test - Plant type"))
                FillLeakPlantTypeItems(GrdGenerators_, c);
            else if (is(f, "Tipo_Camino"))
                FillChimneyShapeItems(GrdGenerators_, c);
            else if (is(f, "Co2_to_use"))
                FillCo2SourceItems(GrdGenerators_, c);
            else if (is(f, "Select for download"))
                FillYesNoItems(GrdGenerators_, c);
            else if (is(f, "Boiler ID"))
                GrdGenerators_->setCaption(c, QStringLiteral("#") + GrdGenerators_->caption(c));
            else if (isAny(f, {"Lunghezza_Camino", "Larghezza_Camino", "Diametro_Camino"}))
                GrdGenerators_->setCaption(c, GrdGenerators_->caption(c) + getUMString(units_.umCamino));
            else if (is(f, "bws"))
                GrdGenerators_->setCaption(c, GrdGenerators_->caption(c) + QStringLiteral(" [%]"));
        }
        for (int c = 0; c < GrdGroups_->columnCount(); ++c) {
            const QString f = GrdGroups_->dataField(c);
            // These columns keep the caption they have; applyGroupColumnRules() hides them.
            if (f.isEmpty() || f.startsWith(QLatin1String("param:")))
                continue;
            GrdGroups_->setCaption(c, is(f, "Plant ID") ? idCaption() : T(grdgrids + f, f));
        }
        const bool client = gClientType == 0;
        lblPlants_->setText(client ? T(QStringLiteral("TypeClient"), QStringLiteral("Client"))
                                   : T(QStringLiteral("TypePlant"), QStringLiteral("Plant")));
        // One phrase per wording, so that every language agrees in gender.
        button(QStringLiteral("btAddNewPlant"))
            ->setText(client ? T(QStringLiteral("TypeAddNewClient"), QStringLiteral("New Client"))
                             : T(QStringLiteral("TypeAddNewPlant"), QStringLiteral("New Plant")));
    } catch (...) {
        report(kTranslate);
    }
    // New captions (another language, another unit): widths fitted to them.
    for (int i = 0; i < 3; ++i)
        if (captionsOf(grids[i]) != before[i])
            applyLayout(grids[i]);
}

// ---- plant list CSV -----------------------------------------------------------

namespace {

// Shared by reading and writing, so both dialogs open in the same folder with the same filter.
// mkpath() does no harm when the folder is already there.
platform::FileRequest plantFileRequest()
{
    platform::FileRequest request;
    // The dialogs start in the program's Plants folder, made when missing.
    const QString folder = AddBackslash(platform::programFolder()) + QStringLiteral("Plants");
    QDir().mkpath(folder);
    PrepareFileDialog(request, folder, QString(),
                      {{QStringLiteral("*.csv"), QStringLiteral("CSV File (*.csv)")}}, QString());
    request.defaultExtension = QStringLiteral("csv");
    return request;
}

// An empty path means that no file was chosen, and nothing is written. A write that fails is told
// by the return value, so it is shown here rather than by the caller's catch block.
void writePlantLines(const QStringList &lines)
{
    const QString path = ChooseFileToWrite(plantFileRequest());
    if (path.isEmpty())
        return;
    if (!WriteFileByRow(path, lines, false))
        sendErrorMessagge(QString());
}

} // namespace

// Imports plants from a chosen file. The log is shown whether or not anything was added, so the
// user also learns why a file brought nothing.
void frmAnalysisSel::ImportClients()
{
    try {
        const QString path = ChooseFileToRead(plantFileRequest());
        if (path.isEmpty())
            return;
        QFile file(path);
        // Raised inside the try block, so the failure ends up in the same error box as any other
        // fault of the import.
        if (!file.open(QIODevice::ReadOnly))
            raiseError(53, QStringLiteral("File not found: %1").arg(path));
        const PlantImport result = ImportPlantFile(file.readAll());
        file.close();
        // The tables are read again before the log comes up, so the new plants are already in the
        // window. With none added the reading is spared.
        if (result.added > 0)
            resync();
        frmImportStatus::showLog(result.log, result.added, result.failed, this);
    } catch (...) {
        report(kImportClients);
    }
}

// Writes the chosen plant as a single line holding all the fields of its record in table order,
// whatever columns the grid hides or has moved. Without a chosen plant no file dialog appears.
void frmAnalysisSel::ExportClientToCSV()
{
    try {
        const int row = chain_.plantRow();
        if (row < 0)
            return;
        const QSqlRecord r = chain_.plants()->rowRecord(row);
        QVariantList values;
        for (int i = 0; i < r.count(); ++i)
            values << r.value(i);
        writePlantLines({CsvLine(values)});
    } catch (...) {
        report(kExportClientToCSV);
    }
}

void frmAnalysisSel::ExportAllClientToCSV()
{
    try {
        // The lines are read before the file dialog opens, so a database that cannot be read is
        // reported without first asking for a file name.
        writePlantLines(AllPlantLines());
    } catch (...) {
        report(kExportAllClientToCSV);
    }
}
