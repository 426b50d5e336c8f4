#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QIcon>
#include <QTreeView>

#include <memory>
#include <vector>

// The plant tree: plants, their boilers and the dates of each boiler's
// analyses, read from gDB. Every node carries its identity in its item data
// (kind, Plant ID, Boiler ID, Group ID), so equal texts never mix two nodes
// and a node always names its own rows.
//
// Only the plants are read when the tree is rebuilt; the boilers of a plant
// and the analyses of a boiler are read when the node is first expanded (or
// all at once by fetchEverything()).
class PlantTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Kind { NoNode = 0, PlantNode = 1, BoilerNode = 2, AnalysisNode = 3 };
    enum Role {
        KindRole = Qt::UserRole + 1,
        PlantIdRole,
        BoilerIdRole,
        GroupIdRole,
        DateRole, // the analysis's starting date (QDateTime)
    };

    explicit PlantTreeModel(QObject *parent = nullptr);
    ~PlantTreeModel() override;

    // Reads the plants again (table order); every node goes first.
    void rebuild();
    // Removes every node.
    void clear();
    // Reads the boilers and analyses of every plant (for "expand all").
    void fetchEverything();

    // The image of each kind of node (1 plant, 2 boiler, 3 analysis date).
    void setImage(Kind kind, const QIcon &icon);

    // The node of a plant, of a boiler of that plant, or of an analysis;
    // invalid when the tree does not show it (reads children as needed).
    QModelIndex plantIndex(const QString &plantId);
    QModelIndex boilerIndex(const QString &plantId, const QString &boilerId);
    QModelIndex analysisIndex(const QString &plantId, const QString &boilerId, qint64 groupId);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void readChildren(Node *node);

    std::unique_ptr<Node> root_;
    QIcon images_[4];
};

// The view of the plant tree. Its current node also moves without the user:
// a rebuild drops it, and the view takes its first node when it gets the
// focus without one. Only the user's own moves choose: a click of the left
// button (clicked()) and the keys (movedByKeys(): arrows, Home, End, Page
// keys, typing the start of a node's text). The other buttons move no node
// (the right one asks for the tree's menu when it is released).
class PlantTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

Q_SIGNALS:
    // The keys made another node current.
    void movedByKeys(const QModelIndex &current);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// Reads the tree of a view again while keeping what the user sees: the
// plants and boilers he opened, the current node and the scroll position,
// found again by their IDs (a node whose IDs are gone is dropped).
void RebuildKeepingView(PlantTreeModel &model, QTreeView *view);

// Reads every node of the tree and opens them all; the current node stays
// current (found again by its IDs).
void ExpandEverything(PlantTreeModel &model, QTreeView *view);
