#pragma once

#include <QStyledItemDelegate>
#include <QVariant>
#include <QVector>

class DataGrid;

// A value list of a grid column: the codes a column stores and the text the
// grid shows for each; editing the cell offers the codes as a list. A code
// without an item shows as its number.
struct ValueItem {
    QVariant value;
    QString text;
};

struct ValueList {
    enum class Style { DropDown, OptionButtons };
    QVector<ValueItem> items;
    Style style = Style::DropDown;

    // Position of the item holding a stored value; -1 when none.
    int indexOf(const QVariant &stored) const;
    // The item's text, or the stored value itself when no item holds it.
    QString displayText(const QVariant &stored) const;
};

// The lists, built from scratch with the texts of the current language:
// fuels (tabFuels in table order, names untranslated), leak-test plant type,
// CO2 source, stack shape, leak-test length class, pipe diameter, yes/no.
ValueList FuelItems();
ValueList LeakPlantTypeItems();
ValueList Co2SourceItems();
ValueList ChimneyShapeItems();
ValueList LeakLengthItems();
ValueList PipeDiameterItems();
ValueList YesNoItems();

// Shows a value list in a grid column: the column's cells show the texts and
// edit with a drop-down list (option buttons for yes/no).
class ValueListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ValueListDelegate(ValueList list, QObject *parent);
    const ValueList &list() const { return list_; }

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    ValueList list_;
};

// Each rebuilds the list of one grid column (the previous list goes).
void FillFuelItems(DataGrid *grid, int column);
void FillLeakPlantTypeItems(DataGrid *grid, int column);
void FillCo2SourceItems(DataGrid *grid, int column);
void FillChimneyShapeItems(DataGrid *grid, int column);
void FillLeakLengthItems(DataGrid *grid, int column);
void FillPipeDiameterItems(DataGrid *grid, int column);
void FillYesNoItems(DataGrid *grid, int column);

// The value list shown in a grid column; nullptr when none.
const ValueList *ColumnValueList(const DataGrid *grid, int column);

// After the edit of column columnIndex has ended: when that column shows
// longField, every column showing shortField whose value in the current row
// is empty receives the first 16 characters of the edited value. A short
// field that holds a text is never changed.
void FillShortField(DataGrid *grid, int columnIndex, const QString &longField,
                    const QString &shortField);
