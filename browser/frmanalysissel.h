#pragma once

#include "browser/planttree.h"
#include "browser/selectionchain.h"
#include "core/unitoptions.h"

#include <QHash>
#include <QSqlRecord>
#include <QTimer>
#include <QWidget>

class DataGrid;
class QAction;
class QLabel;
class QToolBar;

// The analysis selector: the plant tree beside three linked grids of
// plants, boilers and analyses, with the toolbar above them. One instance
// lives in the main frame. It hands the chosen analysis over (notice
// analysisChosen) and reads everything again when another window wrote
// (notice analysesChanged; a read that fails then is told by the selector
// itself) or the stack columns are switched (notice viewFlagChanged).
class frmAnalysisSel : public QWidget {
    Q_OBJECT
public:
    explicit frmAnalysisSel(QWidget *parent = nullptr);
    ~frmAnalysisSel() override;

    // The selector that is open, nullptr when none.
    static frmAnalysisSel *instance();

    // The load sequence: data views opened, frame menus switched on, tree
    // built, unit options loaded, window translated. Runs when the window is
    // shown (or when called).
    void load();
    bool isLoaded() const { return loaded_; }

    // ---- public operations (other windows reach them through the frame's
    // commands and the notices) ---------------------------------------------
    // Plants back in table order, every view and the tree read again; the
    // plant, boiler and analysis chosen stay chosen while they exist (else
    // the first rows below what is left). A failure reaches the caller.
    void resync();
    Q_INVOKABLE void translate();
    void fillTree();
    // The tree read again as the user left it (nodes opened, current node).
    void refreshTree();
    // The analyses of the current boiler read again (the main frame's load).
    void refreshGroupsView();
    void clearTree();
    // The frame's tree menu.
    void expandAllTree();
    void collapseAllTree();
    // Unit suffix of the stack dimensions for a length-unit index.
    static QString getUMString(int index);
    // Plant list CSV (the frame's menu entries).
    void ImportClients();
    void ExportClientToCSV();
    void ExportAllClientToCSV();
    // Enables the toolbar buttons whose windows are linked (selectorlinks.h).
    void refreshToolbar();

    // The plant, boiler and analysis chosen, by their IDs ("" / -1: none).
    struct Choice {
        QString plantId;
        QString boilerId;
        qint64 groupId = -1;
    };
    Choice choice() const;
    // Chooses them again where the views hold them, as a resync keeps the
    // choice (nothing changes when the plant is not there).
    void choose(const Choice &choice);

    // The boiler and analysis rows the measures and live windows read their
    // settings from (empty records when there is none).
    QSqlRecord currentBoilerRecord() const;
    QSqlRecord currentGroupRecord() const;

    // A toolbar button by its key ("btGetNewMeasures" ...).
    void buttonClick(const QString &key);
    QAction *button(const QString &key) const;

    // Deletes the current row of one of the three grids after the question.
    void deleteCurrentRow(DataGrid *grid);

    SelectionChain &chain() { return chain_; }
    DataGrid *plantsGrid() const { return grdPlants_; }
    DataGrid *boilersGrid() const { return GrdGenerators_; }
    DataGrid *groupsGrid() const { return GrdGroups_; }
    QTreeView *tree() const { return Tree_; }
    PlantTreeModel &treeModel() { return treeModel_; }

    // A click and a double click on a tree node.
    void nodeClick(const QModelIndex &node);
    void nodeDoubleClick(const QModelIndex &node);
    // The double click on the row selector of an analysis row.
    void groupRowSelectorDoubleClick(int row);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    DataGrid *makeGrid(const char *name, QAbstractItemModel *model);
    void setGridRow(DataGrid *grid, int row);

    void plantsRequeried();
    void boilersRequeried();
    void groupsRequeried();
    void applyBoilerColumnRules();
    void applyGroupColumnRules();
    void applyLayout(DataGrid *grid);
    void layoutChanged();
    void saveLayoutNow();

    void plantRowChanged(int row, int previousRow);
    void plantsEdited(int row, int column);
    void boilersEdited(int row, int column);
    void groupsEdited(int row, int column);
    bool submit(DataView *view);

    void openMeasures();
    void selectNode(const QModelIndex &node);
    // The tree's current node follows the choice (after the event that made
    // it, once the chain has settled).
    void showChoiceInTreeLater();
    void showChoiceInTree();
    void updateViewMeasures();
    void sortPlants(int column);

    static frmAnalysisSel *instance_;

    SelectionChain chain_;
    PlantTreeModel treeModel_;
    QToolBar *Toolbar1_;
    QHash<QString, QAction *> buttons_;
    PlantTreeView *Tree_;
    QWidget *CElastic_;
    QLabel *lblPlants_;
    QLabel *lblBoilers_;
    QLabel *lblGroups_;
    DataGrid *grdPlants_;
    DataGrid *GrdGenerators_;
    DataGrid *GrdGroups_;
    QTimer layoutTimer_;
    UnitOptions units_; // read at every load; the stack columns' unit
    bool loaded_ = false;
    bool syncing_ = false;        // grids being moved by the chain
    bool treeSyncDue_ = false;    // showChoiceInTree() is queued
    bool openChoiceDue_ = false;  // the tree was read again: open the plant chosen
    bool applyingLayout_ = false; // columns being laid out by the program
    bool handlingEdit_ = false;
};
