#pragma once

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>
#include <QTableView>
#include <QVector>

// What the program keeps for each column of a data grid besides the data:
// the data field it shows, its caption, a marker tag ("NEVER": a column that
// must never be shown), the italic heading that marks it for the chart, the
// heading colour and whether its cells may be edited.
struct GridColumn {
    QString dataField;
    QString caption; // empty: the model's own heading
    QString tag;
    bool italic = false;
    QColor headingColor;
    bool locked = false;
};

class DataGrid;

// Serves the grid's column captions, fonts and colours as header data.
class GridHeaderModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit GridHeaderModel(DataGrid *grid);
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void headingsChanged(int first, int last);

private:
    DataGrid *grid_;
};

// The program's data grid: a table view over a model, with the column
// properties above. Column index is the model's column; the order is the
// position the user sees.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const;
    // The grid always shows its model through its heading proxy.
    void setModel(QAbstractItemModel *model) override { setSourceModel(model); }

    int columnCount() const;
    const GridColumn &gridColumn(int column) const;
    int columnOfField(const QString &dataField) const; // -1 when none

    QString dataField(int column) const;
    void setDataField(int column, const QString &field);
    QString caption(int column) const;
    void setCaption(int column, const QString &caption);
    QString tag(int column) const;
    void setTag(int column, const QString &tag);
    bool headingItalic(int column) const;
    void setHeadingItalic(int column, bool italic);
    QColor headingColor(int column) const;
    void setHeadingColor(int column, const QColor &color);
    bool isLocked(int column) const;
    void setLocked(int column, bool locked);

    // The width of a column; for a hidden one, the width it gets when shown
    // again (the layout routines keep it through a save and a load).
    int storedColumnWidth(int column) const;
    void setStoredColumnWidth(int column, int width);

    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    void setColumnVisible(int column, bool visible) { setColumnHidden(column, !visible); }
    // Widens every shown column whose heading, or whose text in one of the
    // first `rows` rows (by default a few screens), does not fit in it, each
    // measured as the grid draws it (its fonts, the style's margins): no
    // caption and no value of those rows is cut (a stored layout applied
    // afterwards still decides). Only those rows are read; no column is
    // narrowed.
    void widenColumnsToContents(int rows = 200);

    // The position of the column as the user sees it, from 0.
    int columnOrder(int column) const;
    // Places the columns at the given positions (one per column).
    void setColumnOrders(const QVector<int> &orders);

Q_SIGNALS:
    void columnsReset();

private:
    void syncColumns();
    GridColumn &col(int column);

    GridHeaderModel *header_;
    QVector<GridColumn> columns_;
    QHash<int, int> lastWidths_; // last real width of each column
};
