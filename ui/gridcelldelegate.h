#pragma once

#include <QStyledItemDelegate>

// The cell editor and cell text of the data grids. A column of decimal
// numbers (a REAL field) is edited as text in the user's locale and keeps
// every digit the user typed or the field holds: no spin box rounding it to
// a few decimals. An empty cell stores no value. Other columns get Qt's
// own editors.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject *parent = nullptr);

    // Whether the cell belongs to a column of decimal numbers.
    static bool isDecimalColumn(const QModelIndex &index);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};
