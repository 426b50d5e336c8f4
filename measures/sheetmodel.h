#pragma once

#include "evaluation/measuressheet.h"

#include <QAbstractTableModel>
#include <QVector>

#include <functional>

// One array of the measures sheet as a table for the data grids: the
// measures array (a row per measure and the spare averages row) or the
// analysis array that the two analysis grids share. It hands out the texts
// the sheet holds; a measure that the fill left is computed when the grid
// first shows it (once: painting and scrolling back compute nothing). The horizontal heading of a column is its data field
// ("param:<code>"), which the data grid takes as the column's field; the
// captions the user reads are the grid's own column captions.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Array { Measures, Analysis };

    explicit SheetModel(Array array, QObject *parent = nullptr);

    // Shows an array of the sheet (not owned; nullptr: nothing). The sheet
    // must outlive the model's use of it or be replaced first.
    void setSheet(const MeasuresSheet *sheet);
    const MeasuresSheet *sheet() const { return sheet_; }

    // Called after the grid's asking for a measure computed it.
    std::function<void()> measureComputed;

    // The sheet's rows changed in place: one row's texts (the averages)...
    void rowTextsChanged(int row);
    // ...or a row is about to go and has gone (a deleted measure).
    void beginRemoveRow(int row);
    void endRemoveRow();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const QVector<SheetRow> *rows() const;
    const QVector<SheetColumn> *columns() const;

    Array array_;
    const MeasuresSheet *sheet_ = nullptr;
    QVector<bool> referred_; // per column: its texts are drawn green
};
