/*
 * Presents one array of a sheet it does not own as a flat, read-only table. rows() and columns()
 * pick the array and give nullptr without a sheet, which the other methods turn into an empty
 * table. Cell texts are read from the sheet on demand, and asking for a measure's text may compute
 * that measure; just the green marks per column are kept here, rebuilt by setSheet().
 */
#include "measures/sheetmodel.h"

#include <QColor>

namespace {

// Values referred to a reference oxygen are written in green.
const QColor kReferredText = QColor::fromRgb(0x00FF00);

} // namespace

SheetModel::SheetModel(Array array, QObject *parent) : QAbstractTableModel(parent), array_(array)
{
}

void SheetModel::setSheet(const MeasuresSheet *sheet)
{
    beginResetModel();
    sheet_ = sheet;
    referred_.clear();
    if (const QVector<SheetColumn> *cols = columns()) {
        referred_.resize(cols->size());
        // Marks are placed by the column's own index, not its place in the list. The second
        // analysis grid may have an index beyond this array, hence the size test there.
        for (const SheetColumn &c : *cols)
            referred_[c.index] = c.referred;
        // The analysis grids share the array; either may refer a value.
        if (array_ == Array::Analysis)
            for (const SheetColumn &c : sheet_->groupItaColumns)
                if (c.index < referred_.size())
                    referred_[c.index] = referred_[c.index] || c.referred;
    }
    endResetModel();
}

const QVector<SheetRow> *SheetModel::rows() const
{
    if (!sheet_)
        return nullptr;
    return array_ == Array::Measures ? &sheet_->measureRows : &sheet_->groupRows;
}

const QVector<SheetColumn> *SheetModel::columns() const
{
    if (!sheet_)
        return nullptr;
    return array_ == Array::Measures ? &sheet_->measureColumns : &sheet_->groupXColumns;
}

void SheetModel::rowTextsChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void SheetModel::beginRemoveRow(int row)
{
    // To be called while the sheet still has the row, with endRemoveRow() after it is gone:
    // rowCount() reads the sheet directly, and views need the old count first.
    beginRemoveRows(QModelIndex(), row, row);
}

void SheetModel::endRemoveRow()
{
    endRemoveRows();
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    const QVector<SheetRow> *r = rows();
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() || !r ? 0 : int(r->size());
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    const QVector<SheetColumn> *c = columns();
    return parent.isValid() || !c ? 0 : int(c->size());
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    const QVector<SheetRow> *r = rows();
    if (!r || !index.isValid() || index.row() >= r->size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Analysis texts are read as they are; computing on demand applies to measures alone.
        if (array_ == Array::Analysis)
            return r->at(index.row()).cells.text(index.column());
        // A measure the view shows for the first time is computed now.
        const bool computed = r->at(index.row()).computed;
        // measureRow() may compute the row, so the computed mark has to be read before this call.
        // The text is held before the callback runs.
        const QString text = sheet_->measureRow(index.row()).cells.text(index.column());
        if (!computed && measureComputed)
            measureComputed();
        return text;
    }
    case Qt::ForegroundRole:
        // value() gives false for a column without a mark, where plain indexing would go out of
        // bounds.
        if (referred_.value(index.column()))
            return kReferredText;
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVector<SheetColumn> *c = columns();
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && c && section >= 0
        && section < c->size())
        return c->at(section).dataField;
    // Row headings and other roles get Qt's defaults, which number the rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    // The texts are computed: shown and selected, never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
