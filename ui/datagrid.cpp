/*
 * A table view that puts an identity proxy between itself and the source model, so that headings
 * and edit locks can be changed per column without touching that model. The properties live in the
 * grid's column list; the proxy reads them back whenever the view asks for header data or item
 * flags. Model resets and column or layout changes rebuild the list, so column indexes passed to
 * the property methods must belong to the current model. Widths of hidden columns are remembered
 * apart, by column index.
 */
#include "ui/datagrid.h"
#include "ui/gridcelldelegate.h"

#include <QFont>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

// Runs before the grid's column list is constructed, so it may only store the pointer.
GridHeaderModel::GridHeaderModel(DataGrid *grid) : QIdentityProxyModel(grid), grid_(grid) {}

QVariant GridHeaderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bound is the grid's list, not the model: while a reset is under way the view can ask for
    // a column the list does not have yet, and that falls through to the model's heading.
    if (orientation == Qt::Horizontal && section >= 0 && section < grid_->columnCount()) {
        const GridColumn &c = grid_->gridColumn(section);
        switch (role) {
        case Qt::DisplayRole:
            // Null and empty differ here: a caption set to "" gives a blank heading, a null one
            // the model's own.
            if (!c.caption.isNull())
                return c.caption;
            break;
        case Qt::FontRole:
            if (c.italic) {
                QFont f = grid_->horizontalHeader()->font();
                f.setItalic(true);
                return f;
            }
            break;
        case Qt::ForegroundRole:
            if (c.headingColor.isValid())
                return c.headingColor;
            break;
        default:
            break;
        }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridHeaderModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    // A lock only takes the edit flag away; an unlocked column is still read-only if the source
    // model says so.
    if (index.isValid() && index.column() < grid_->columnCount() && grid_->isLocked(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

// The heading properties are kept outside the source model, so no model signal announces them;
// without this one the header would not repaint.
void GridHeaderModel::headingsChanged(int first, int last)
{
    Q_EMIT headerDataChanged(Qt::Horizontal, first, last);
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), header_(new GridHeaderModel(this))
{
    horizontalHeader()->setSectionsMovable(true);
    setItemDelegate(new GridCellDelegate(this));
    // The base version by name: the grid's own setModel would hand the proxy to itself as its
    // source.
    QTableView::setModel(header_);
    auto resync = [this] { syncColumns(); };
    connect(header_, &QAbstractItemModel::modelReset, this, resync);
    connect(header_, &QAbstractItemModel::columnsInserted, this, resync);
    connect(header_, &QAbstractItemModel::columnsRemoved, this, resync);
    connect(header_, &QAbstractItemModel::layoutChanged, this, resync);
    // Hiding a column shrinks it to nothing: remember the last real width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) {
                if (newSize > 0)
                    lastWidths_.insert(column, newSize);
            });
}

int DataGrid::storedColumnWidth(int column) const
{
    if (!isColumnHidden(column))
        return columnWidth(column);
    return lastWidths_.value(column, horizontalHeader()->defaultSectionSize());
}

void DataGrid::setStoredColumnWidth(int column, int width)
{
    // The header stores a hidden column's width without a resize signal, so the remembered width
    // must be written here.
    if (isColumnHidden(column))
        lastWidths_.insert(column, width);
    setColumnWidth(column, width); // kept by the header for when it is shown
}

void DataGrid::setSourceModel(QAbstractItemModel *model)
{
    header_->setSourceModel(model);
    // The proxy's reset has normally synchronised the columns already; this second pass then finds
    // nothing changed and emits nothing.
    syncColumns();
}

QAbstractItemModel *DataGrid::sourceModel() const
{
    return header_->sourceModel();
}

int DataGrid::columnCount() const
{
    return int(columns_.size());
}

// Keeps one entry per model column. A column that keeps its data field keeps
// its properties; new columns take their data field from the model.
void DataGrid::syncColumns()
{
    QAbstractItemModel *model = header_->sourceModel();
    const int n = model ? model->columnCount() : 0;
    const auto *sql = qobject_cast<const QSqlQueryModel *>(model);
    QVector<GridColumn> next(n);
    bool changed = n != columns_.size();
    for (int i = 0; i < n; ++i) {
        // For a query the field name comes from the record, as a heading can be set to other text.
        const QString field = sql ? sql->record().fieldName(i)
                                  : model->headerData(i, Qt::Horizontal).toString();
        // Matched at the same index only: with A, B, C and X inserted in front, no index matches
        // and all four columns start with default properties.
        if (i < columns_.size() && columns_[i].dataField == field) {
            next[i] = columns_[i];
        } else {
            next[i].dataField = field;
            changed = true;
        }
    }
    columns_ = next;
    if (changed)
        lastWidths_.clear();
    // Emitted last, so that receivers can already set properties on the new columns.
    if (changed)
        Q_EMIT columnsReset();
}

// The reference points into the list and does not outlive the next synchronisation.
const GridColumn &DataGrid::gridColumn(int column) const
{
    return columns_.at(column);
}

GridColumn &DataGrid::col(int column)
{
    return columns_[column];
}

int DataGrid::columnOfField(const QString &dataField) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].dataField.compare(dataField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DataGrid::dataField(int column) const { return columns_.at(column).dataField; }
// A name that differs from the model's lasts only until the next synchronisation, which then
// resets the column's other properties too.
void DataGrid::setDataField(int column, const QString &field) { col(column).dataField = field; }
QString DataGrid::caption(int column) const
{
    const GridColumn &c = columns_.at(column);
    return !c.caption.isNull() ? c.caption
                               : header_->headerData(column, Qt::Horizontal).toString();
}
void DataGrid::setCaption(int column, const QString &caption)
{
    col(column).caption = caption;
    header_->headingsChanged(column, column);
}
QString DataGrid::tag(int column) const { return columns_.at(column).tag; }
void DataGrid::setTag(int column, const QString &tag) { col(column).tag = tag; }
bool DataGrid::headingItalic(int column) const { return columns_.at(column).italic; }
void DataGrid::setHeadingItalic(int column, bool italic)
{
    col(column).italic = italic;
    header_->headingsChanged(column, column);
}
QColor DataGrid::headingColor(int column) const { return columns_.at(column).headingColor; }
void DataGrid::setHeadingColor(int column, const QColor &color)
{
    col(column).headingColor = color;
    header_->headingsChanged(column, column);
}
bool DataGrid::isLocked(int column) const { return columns_.at(column).locked; }
// Needs no signal: the flags are read afresh when the view asks whether a cell is editable.
void DataGrid::setLocked(int column, bool locked) { col(column).locked = locked; }

void DataGrid::widenColumnsToContents(int rows)
{
    QAbstractItemModel *m = model();
    const int read = m ? std::min(rows, m->rowCount()) : 0;
    QHeaderView *h = horizontalHeader();
    // A cell is drawn inside the grid line on its right.
    const int gridLine = showGrid() ? 1 : 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        int needed = h->sectionSizeHint(c);
        for (int r = 0; r < read; ++r)
            needed = std::max(needed, sizeHintForIndex(m->index(r, c)).width() + gridLine);
        // With a width of 80, a heading needing 60 and a widest cell of 95 plus the grid line, the
        // column becomes 96.
        if (columnWidth(c) < needed)
            setColumnWidth(c, needed);
    }
}

// Hidden columns hold a position too and are counted.
int DataGrid::columnOrder(int column) const
{
    return horizontalHeader()->visualIndex(column);
}

void DataGrid::setColumnOrders(const QVector<int> &orders)
{
    QHeaderView *h = horizontalHeader();
    const int n = std::min(int(orders.size()), columnCount());
    QVector<int> byOrder(n);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    // Stable: columns asking for the same place keep their column order.
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [&](int a, int b) { return orders[a] < orders[b]; });
    // Orders are ranks: {2, 0, 1} sorts the columns to 1, 2, 0. Filling from the left leaves the
    // places already set alone, but each move shifts the rest, so the current position is read
    // anew every time.
    for (int position = 0; position < n; ++position) {
        const int column = byOrder[position];
        const int from = h->visualIndex(column);
        if (from != position)
            h->moveSection(from, position);
    }
}
