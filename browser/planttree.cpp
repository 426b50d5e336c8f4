/*
 * Shows plants, their boilers and the boilers' analyses as a tree that is read from the database
 * step by step. A rebuild reads the plants alone; readChildren fills one plant or boiler when the
 * view or a search by ID asks for it, and fetchEverything loads both lower levels in two queries.
 * Model indexes carry raw Node pointers, so nodes are freed only within a model reset. The
 * functions that rebuild or expand a view therefore remember its nodes by ID and look them up
 * again afterwards. The view class reports moves by keyboard and ignores mouse presses other than
 * the left button's.
 */
#include "browser/planttree.h"
#include "core/database.h"
#include "core/translate.h"

#include <QHash>
#include <QLocale>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QScrollBar>

// Children are owned by their parent node, and the parent pointer only refers back. The defaults
// suit the root and the analyses, which have nothing to read later; plants and boilers set fetched
// to false when they are created.
struct PlantTreeModel::Node {
    Kind kind = NoNode;
    QString plantId;
    QString boilerId;
    // Stays -1 except in analysis nodes.
    qint64 groupId = -1;
    QDateTime date;
    QString text;
    bool fetched = true;          // children read
    bool mayHaveChildren = false; // what the tree shows before they are read
    Node *parent = nullptr;
    // Must equal the node's position in its parent's children, because indexOf builds the model
    // index from it without searching.
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// IDs compare as the database compares them: A to Z without regard to case.
QString foldKey(const QString &id)
{
    QString k = id;
    // Only characters below 128 are folded, so "ÀB" becomes "Àb" and stays different from "àb".
    for (QChar &c : k)
        if (c.unicode() < 128)
            c = c.toLower();
    return k;
}

bool sameKey(const QString &a, const QString &b)
{
    // Folding never changes the length, so IDs of different length are told apart without folding
    // them.
    return a.size() == b.size() && foldKey(a) == foldKey(b);
}

QString joined(const QString &id, const QString &description)
{
    return description.isEmpty() ? id : id + QStringLiteral(" - ") + description;
}

} // namespace

PlantTreeModel::PlantTreeModel(QObject *parent) : QAbstractItemModel(parent), root_(new Node) {}

PlantTreeModel::~PlantTreeModel() = default;

void PlantTreeModel::setImage(Kind kind, const QIcon &icon)
{
    if (kind > NoNode && kind <= AnalysisNode)
        images_[kind] = icon;
}

void PlantTreeModel::clear()
{
    // The nodes are freed inside the reset, which tells views to drop the indexes that point at
    // them.
    beginResetModel();
    root_->children.clear();
    endResetModel();
}

void PlantTreeModel::rebuild()
{
    // The new nodes are collected aside and the reset begins only after the query has been read.
    // If the query throws, the tree on show stays as it was.
    std::vector<std::unique_ptr<Node>> plants;
    QSqlQuery q = gDB.exec(QStringLiteral(
        "SELECT p.\"Plant ID\", p.\"Name\", EXISTS (SELECT 1 FROM tabGenerators AS g "
        "WHERE g.\"Plant ID\" = p.\"Plant ID\") FROM tabPlants AS p ORDER BY p.rowid"));
    while (q.next()) {
        auto n = std::make_unique<Node>();
        n->kind = PlantNode;
        n->plantId = q.value(0).toString();
        n->text = joined(n->plantId, q.value(1).toString());
        n->fetched = false;
        // The EXISTS column lets the view draw an expander for the plant without its boilers being
        // read.
        n->mayHaveChildren = q.value(2).toBool();
        n->parent = root_.get();
        n->row = int(plants.size());
        plants.push_back(std::move(n));
    }
    beginResetModel();
    root_->children = std::move(plants);
    endResetModel();
}

// Reads one level below a plant or boiler, at most once until the next rebuild. The new nodes are
// built detached and joined to the parent between the insert signals, so views never see a
// half-filled level. If the query throws, fetched is still false and a later call tries again.
void PlantTreeModel::readChildren(Node *node)
{
    if (node->fetched)
        return;
    std::vector<std::unique_ptr<Node>> children;
    if (node->kind == PlantNode) {
        QSqlQuery q = gDB.exec(
            QStringLiteral("SELECT b.\"Boiler ID\", b.\"Description\", EXISTS (SELECT 1 FROM "
                           "tabGroups AS a WHERE a.\"Plant ID\" = b.\"Plant ID\" AND "
                           "a.\"Boiler ID\" = b.\"Boiler ID\") FROM tabGenerators AS b "
                           "WHERE b.\"Plant ID\" = ? ORDER BY b.\"Boiler ID\""),
            {node->plantId});
        while (q.next()) {
            auto n = std::make_unique<Node>();
            n->kind = BoilerNode;
            n->plantId = node->plantId;
            n->boilerId = q.value(0).toString();
            n->text = joined(n->boilerId, q.value(1).toString());
            n->fetched = false;
            n->mayHaveChildren = q.value(2).toBool();
            children.push_back(std::move(n));
        }
    } else if (node->kind == BoilerNode) {
        QSqlQuery q = gDB.exec(QStringLiteral("SELECT \"Group ID\", \"Starting date\" FROM tabGroups "
                                              "WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ? "
                                              "ORDER BY \"Starting date\", \"Group ID\""),
                               {node->plantId, node->boilerId});
        // The user's format, the names of the user's language.
        const QLocale locale = LanguageLocale();
        const QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
        while (q.next()) {
            auto n = std::make_unique<Node>();
            n->kind = AnalysisNode;
            n->plantId = node->plantId;
            n->boilerId = node->boilerId;
            n->groupId = q.value(0).toLongLong();
            n->date = fromDbDate(q.value(1));
            // A date that cannot be read is shown as the stored text, so the analysis still has a
            // label.
            n->text = n->date.isValid() ? locale.toString(n->date, format) : q.value(1).toString();
            children.push_back(std::move(n));
        }
    }
    // Set before the signals below, because a view may call hasChildren or canFetchMore in answer
    // to them and must not start a second read.
    node->fetched = true;
    node->mayHaveChildren = !children.empty();
    // The EXISTS answer can be out of date by now, the rows having gone since. An empty range
    // cannot be announced as inserted rows, so dataChanged is sent instead to let the view redraw
    // the node without its expander.
    if (children.empty()) {
        const QModelIndex at = indexOf(node);
        if (at.isValid())
            Q_EMIT dataChanged(at, at);
        return;
    }
    const QModelIndex parent = indexOf(node);
    // The last row is inclusive: three children are announced as rows 0 to 2.
    beginInsertRows(parent, 0, int(children.size()) - 1);
    for (auto &c : children) {
        c->parent = node;
        // The size before the push is the row the child is about to take.
        c->row = int(node->children.size());
        node->children.push_back(std::move(c));
    }
    endInsertRows();
}

// Loads the boilers and analyses of the plants already in the tree with one query per level,
// instead of one per node as readChildren would need. The plant nodes themselves are kept, so a
// plant stored since the last rebuild does not appear.
void PlantTreeModel::fetchEverything()
{
    QHash<QString, Node *> plants;
    for (auto &p : root_->children)
        plants.insert(foldKey(p->plantId), p.get());

    beginResetModel();
    for (auto &p : root_->children) {
        // Boilers read earlier by readChildren are dropped first, or they would be listed twice.
        p->children.clear();
        p->fetched = true;
    }
    QHash<QString, Node *> boilers;
    // The separator keeps pairs of IDs apart when they are joined into one key: without it plant
    // "1" with boiler "23" and plant "12" with boiler "3" would both give "123".
    const QChar sep(0x1F);
    QSqlQuery b = gDB.exec(QStringLiteral("SELECT \"Plant ID\", \"Boiler ID\", \"Description\" "
                                          "FROM tabGenerators ORDER BY \"Plant ID\", \"Boiler ID\""));
    while (b.next()) {
        Node *plant = plants.value(foldKey(b.value(0).toString()));
        // A boiler whose plant is not in the tree has no place to hang and is left out; the same
        // goes below for analyses without a boiler.
        if (!plant)
            continue;
        auto n = std::make_unique<Node>();
        n->kind = BoilerNode;
        // Takes the plant node's spelling of the ID, which may differ in case from the one in the
        // boiler's row.
        n->plantId = plant->plantId;
        n->boilerId = b.value(1).toString();
        n->text = joined(n->boilerId, b.value(2).toString());
        n->parent = plant;
        n->row = int(plant->children.size());
        // The pointer stays good after the move below: the vector takes over the unique_ptr, and
        // the node itself does not move in memory.
        boilers.insert(foldKey(plant->plantId) + sep + foldKey(n->boilerId), n.get());
        plant->children.push_back(std::move(n));
    }
    QSqlQuery a = gDB.exec(QStringLiteral(
        "SELECT \"Plant ID\", \"Boiler ID\", \"Group ID\", \"Starting date\" FROM tabGroups "
        "ORDER BY \"Plant ID\", \"Boiler ID\", \"Starting date\", \"Group ID\""));
    // The user's format, the names of the user's language.
    const QLocale locale = LanguageLocale();
    const QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
    while (a.next()) {
        Node *boiler =
            boilers.value(foldKey(a.value(0).toString()) + sep + foldKey(a.value(1).toString()));
        if (!boiler)
            continue;
        auto n = std::make_unique<Node>();
        n->kind = AnalysisNode;
        n->plantId = boiler->plantId;
        n->boilerId = boiler->boilerId;
        n->groupId = a.value(2).toLongLong();
        n->date = fromDbDate(a.value(3));
        n->text = n->date.isValid() ? locale.toString(n->date, format) : a.value(3).toString();
        n->parent = boiler;
        n->row = int(boiler->children.size());
        boiler->children.push_back(std::move(n));
    }
    // The flags can be settled only now that both levels are attached. With fetched set,
    // canFetchMore answers false and expanding the whole tree runs no further queries.
    for (auto &p : root_->children) {
        p->mayHaveChildren = !p->children.empty();
        for (auto &bn : p->children) {
            bn->fetched = true;
            bn->mayHaveChildren = !bn->children.empty();
        }
    }
    endResetModel();
}

PlantTreeModel::Node *PlantTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index stands for the root, both in Qt's calls for the top level and in the
    // searches below, which read a returned root as "not found".
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : root_.get();
}

QModelIndex PlantTreeModel::indexOf(Node *node) const
{
    if (!node || node == root_.get())
        return QModelIndex();
    return createIndex(node->row, 0, node);
}

QModelIndex PlantTreeModel::plantIndex(const QString &plantId)
{
    for (auto &p : root_->children)
        if (sameKey(p->plantId, plantId))
            return indexOf(p.get());
    return QModelIndex();
}

// Not a pure look-up: it reads the plant's boilers if they are still missing, and so may insert
// rows into the model. analysisIndex does the same one level further down.
QModelIndex PlantTreeModel::boilerIndex(const QString &plantId, const QString &boilerId)
{
    Node *plant = nodeOf(plantIndex(plantId));
    if (plant == root_.get())
        return QModelIndex();
    readChildren(plant);
    for (auto &b : plant->children)
        if (sameKey(b->boilerId, boilerId))
            return indexOf(b.get());
    return QModelIndex();
}

QModelIndex PlantTreeModel::analysisIndex(const QString &plantId, const QString &boilerId,
                                          qint64 groupId)
{
    Node *boiler = nodeOf(boilerIndex(plantId, boilerId));
    if (boiler == root_.get())
        return QModelIndex();
    readChildren(boiler);
    for (auto &a : boiler->children)
        if (a->groupId == groupId)
            return indexOf(a.get());
    return QModelIndex();
}

QModelIndex PlantTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    Node *p = nodeOf(parent);
    if (row >= int(p->children.size()))
        return QModelIndex();
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex PlantTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    // The parent of a plant is the root, for which indexOf returns the invalid index that Qt
    // expects at the top level.
    return indexOf(nodeOf(child)->parent);
}

int PlantTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int PlantTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool PlantTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    // Once the children are read their real number counts; until then the answer is the one the
    // EXISTS query gave.
    if (n == root_.get() || n->fetched)
        return !n->children.empty();
    return n->mayHaveChildren;
}

bool PlantTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return n != root_.get() && !n->fetched;
}

void PlantTreeModel::fetchMore(const QModelIndex &parent)
{
    Node *n = nodeOf(parent);
    if (n != root_.get())
        readChildren(n);
}

QVariant PlantTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node *n = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole: return n->text;
    case Qt::DecorationRole: return images_[n->kind];
    case KindRole: return int(n->kind);
    case PlantIdRole: return n->plantId;
    // The comparison relies on the order of Kind, with boiler and analysis after plant.
    case BoilerIdRole: return n->kind >= BoilerNode ? QVariant(n->boilerId) : QVariant();
    case GroupIdRole: return n->kind == AnalysisNode ? QVariant(n->groupId) : QVariant();
    case DateRole: return n->kind == AnalysisNode ? QVariant(n->date) : QVariant();
    default: return QVariant();
    }
}

namespace {

// Identifies a node by its keys, so it outlives a reset, which frees the nodes that indexes point
// to.
struct NodeId {
    int kind = PlantTreeModel::NoNode;
    QString plantId;
    QString boilerId;
    qint64 groupId = -1;
};

NodeId idOf(const QModelIndex &node)
{
    NodeId id;
    // With no current node the ID keeps the kind NoNode, for which find returns an invalid index,
    // so nothing is selected later.
    if (!node.isValid())
        return id;
    id.kind = node.data(PlantTreeModel::KindRole).toInt();
    id.plantId = node.data(PlantTreeModel::PlantIdRole).toString();
    id.boilerId = node.data(PlantTreeModel::BoilerIdRole).toString();
    const QVariant group = node.data(PlantTreeModel::GroupIdRole);
    id.groupId = group.isValid() ? group.toLongLong() : -1;
    return id;
}

QModelIndex find(PlantTreeModel &model, const NodeId &id)
{
    switch (id.kind) {
    case PlantTreeModel::PlantNode: return model.plantIndex(id.plantId);
    case PlantTreeModel::BoilerNode: return model.boilerIndex(id.plantId, id.boilerId);
    case PlantTreeModel::AnalysisNode:
        return model.analysisIndex(id.plantId, id.boilerId, id.groupId);
    default: return QModelIndex();
    }
}

} // namespace

// Reads the plants anew while keeping the expanded nodes, the current node and the scroll
// position. The state must be taken before the rebuild, because the reset makes the view forget
// it.
void RebuildKeepingView(PlantTreeModel &model, QTreeView *view)
{
    QList<NodeId> opened;
    for (int p = 0; p < model.rowCount(); ++p) {
        const QModelIndex plant = model.index(p, 0);
        // Boilers left open inside a collapsed plant are not remembered.
        if (!view->isExpanded(plant))
            continue;
        // The plant is listed before its boilers, so it is expanded again before they are.
        opened << idOf(plant);
        for (int b = 0; b < model.rowCount(plant); ++b)
            if (view->isExpanded(model.index(b, 0, plant)))
                opened << idOf(model.index(b, 0, plant));
    }
    const NodeId current = idOf(view->currentIndex());
    const int scrolled = view->verticalScrollBar()->value();

    model.rebuild();

    for (const NodeId &id : std::as_const(opened)) {
        const QModelIndex node = find(model, id);
        // A node whose row has been deleted or given another ID is no longer found and is skipped.
        if (!node.isValid())
            continue;
        // The children are read before the node is expanded; if an earlier search has already read
        // them, this does nothing.
        model.fetchMore(node);
        view->expand(node);
    }
    const QModelIndex now = find(model, current);
    if (now.isValid())
        view->selectionModel()->setCurrentIndex(now, QItemSelectionModel::ClearAndSelect);
    // The scroll bar limits a value to its current range, so the layout must be brought up to date
    // before the old position is set. This comes last also because selecting the current node may
    // scroll the view.
    view->doItemsLayout(); // the scroll range of the nodes now shown
    view->verticalScrollBar()->setValue(scrolled);
}

void ExpandEverything(PlantTreeModel &model, QTreeView *view)
{
    // Kept by ID because fetchEverything frees the boiler and analysis nodes that the current
    // index may point to.
    const NodeId current = idOf(view->currentIndex());
    model.fetchEverything();
    view->expandAll();
    const QModelIndex now = find(model, current);
    if (now.isValid())
        view->selectionModel()->setCurrentIndex(now, QItemSelectionModel::ClearAndSelect);
}

void PlantTreeView::keyPressEvent(QKeyEvent *event)
{
    // Persistent because handling the key can read children and insert rows; this index follows
    // its node through such changes.
    const QPersistentModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    const QModelIndex now = currentIndex();
    // Keys that leave the current node where it was send no signal.
    if (now.isValid() && now != before)
        Q_EMIT movedByKeys(now);
}

void PlantTreeView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons neither select nor expand anything. Accepting the event keeps it from being
    // passed on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void PlantTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Treated like a single press, so a double click with another button does not open or close a
    // node.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}
