/*
 * Lets grid columns that store codes show and edit them as texts. A ValueList pairs stored values
 * with texts; the Fill functions build one and install a ValueListDelegate with it on a column.
 * The delegate then turns codes into texts for painting, opens a drop-down or option buttons for
 * editing, and writes the chosen item's value back to the model. Editors work with positions in
 * the list, the model with stored values, and indexOf() translates between them. FillShortField is
 * separate: it fills an empty short field from the long one.
 */
#include "browser/valuelists.h"
#include "core/database.h"
#include "core/translate.h"
#include "core/utils.h"
#include "ui/datagrid.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

namespace {

// A stored code as a whole number; false for no value or a fraction.
bool codeOf(const QVariant &v, qlonglong &code)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    // Going through text accepts the same code in several forms: 2, "2", " 2 " and 2.0 all give 2.
    // Empty text and words fail the conversion, and 1.5 fails the next test because its whole part
    // is 1.
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || d != double(qlonglong(d)))
        return false;
    code = qlonglong(d);
    return true;
}

ValueList fixedList(const QList<QPair<QString, QString>> &keyedTexts)
{
    ValueList list;
    // The position in the list is the stored code, counted from 0: for the CO2 sources, input is
    // 0, Calculated 1 and Infrared 2. Add new entries at the end, since inserting or reordering
    // would change the meaning of codes already stored. An entry with an empty key keeps its text
    // untranslated.
    int code = 0;
    for (const auto &kt : keyedTexts)
        list.items.append({qint16(code++), kt.first.isEmpty() ? kt.second : T(kt.first, kt.second)});
    return list;
}

// The option-button editor of a yes/no column.
class OptionEditor : public QWidget {
public:
    OptionEditor(const ValueList &list, QWidget *parent) : QWidget(parent), group_(this)
    {
        // The editor lies over the painted cell; without a filled background the cell's text would
        // show between the buttons.
        setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 0, 2, 0);
        for (int i = 0; i < list.items.size(); ++i) {
            auto *b = new QRadioButton(list.items.at(i).text, this);
            // The button's id is its position in the list, which setEditorData and setModelData
            // rely on.
            group_.addButton(b, i);
            layout->addWidget(b);
        }
        layout->addStretch();
    }
    // Both a member and a child of the widget. Members are destroyed before the QWidget base
    // deletes its children, so the group is destroyed only once.
    QButtonGroup group_;
};

void install(DataGrid *grid, int column, ValueList list)
{
    if (!grid || column < 0)
        return;
    // A view does not own its delegates, so the one being replaced has to be deleted here or it
    // would stay until its parent goes. It is detached first and deleted later, as it may still be
    // in use when the list is filled again.
    if (QAbstractItemDelegate *old = grid->itemDelegateForColumn(column)) {
        grid->setItemDelegateForColumn(column, nullptr);
        old->deleteLater();
    }
    grid->setItemDelegateForColumn(column, new ValueListDelegate(std::move(list), grid));
}

} // namespace

// Returns a position, not a code: in a fuel list starting with number 7, a stored 7 gives 0. If a
// value occurs twice, the first item wins.
int ValueList::indexOf(const QVariant &stored) const
{
    qlonglong code = 0;
    if (!codeOf(stored, code))
        return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).value.toLongLong() == code)
            return i;
    return -1;
}

QString ValueList::displayText(const QVariant &stored) const
{
    const int i = indexOf(stored);
    if (i >= 0)
        return items.at(i).text;
    // A code that is not in the list is shown as it is stored, so it stays visible instead of
    // looking empty.
    return stored.isNull() ? QString() : stored.toString();
}

// The items are a snapshot of the table. Fuels added or renamed later appear in a grid only after
// FillFuelItems is called for it again.
ValueList FuelItems()
{
    ValueList list;
    QSqlQuery q = gDB.exec(
        QStringLiteral("SELECT \"Fuel number\", \"Fuel name\" FROM tabFuels ORDER BY rowid"));
    while (q.next())
        list.items.append({q.value(0), q.value(1).toString()});
    return list;
}

ValueList LeakPlantTypeItems()
{
    return fixedList({{QStringLiteral("plantundertrack"), QStringLiteral("Under track")},
                      {QStringLiteral("plantvisible"), QStringLiteral("Visible")}});
}

ValueList Co2SourceItems()
{
    return fixedList({{QStringLiteral("co2input"), QStringLiteral("input")},
                      {QStringLiteral("Co2Calculated"), QStringLiteral("Calculated")},
                      {QStringLiteral("Co2Infrared"), QStringLiteral("Infrared")}});
}

ValueList ChimneyShapeItems()
{
    return fixedList({{QStringLiteral("Rectangular"), QStringLiteral("Rectangular")},
                      {QStringLiteral("Circular"), QStringLiteral("Circular")}});
}

ValueList LeakLengthItems()
{
    return fixedList({{QStringLiteral("len0to10"), QStringLiteral("Upto 10 meters")},
                      {QStringLiteral("len10to20"), QStringLiteral("Upto 20 meters")},
                      {QStringLiteral("len20to30"), QStringLiteral("Upto 30 meters")},
                      {QStringLiteral("len30to40"), QStringLiteral("Upto 40 meters")},
                      {QStringLiteral("len40to50"), QStringLiteral("Upto 50 meters")},
                      {QStringLiteral("lenover50"), QStringLiteral("Over 50 meters")}});
}

ValueList PipeDiameterItems()
{
    // Pipe sizes in inches; the inch sign is the double quote.
    return fixedList({{QString(), QStringLiteral("1/2\"")},
                      {QString(), QStringLiteral("3/4\"")},
                      {QString(), QStringLiteral("1\"")},
                      {QString(), QStringLiteral("1\" 1/4")},
                      {QString(), QStringLiteral("1\" 1/2")}});
}

ValueList YesNoItems()
{
    ValueList list = fixedList({{QStringLiteral("No"), QStringLiteral("No")},
                                {QStringLiteral("yes"), QStringLiteral("Yes")}});
    // The style makes createEditor build option buttons instead of a drop-down; the codes stay 0
    // for No and 1 for Yes.
    list.style = ValueList::Style::OptionButtons;
    return list;
}

ValueListDelegate::ValueListDelegate(ValueList list, QObject *parent)
    : QStyledItemDelegate(parent), list_(std::move(list))
{
}

QString ValueListDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (list_.indexOf(value) >= 0)
        return list_.displayText(value);
    // Values outside the list get the base class's formatting, which follows the locale for
    // numbers and dates.
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget *ValueListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &) const
{
    if (list_.style == ValueList::Style::OptionButtons) {
        auto *editor = new OptionEditor(list_, parent);
        // A click is written at once and the editor stays open. idClicked comes only from the
        // user, so setChecked() in setEditorData does not write the value back. The cast is needed
        // because createEditor is const and the signal is not.
        connect(&editor->group_, &QButtonGroup::idClicked, this, [this, editor] {
            auto *self = const_cast<ValueListDelegate *>(this);
            Q_EMIT self->commitData(editor);
        });
        return editor;
    }
    auto *combo = new QComboBox(parent);
    for (const ValueItem &item : list_.items)
        combo->addItem(item.text, item.value);
    combo->setMaxVisibleItems(qMax(1, int(list_.items.size())));
    // activated also reports the user picking the entry already shown, so the editor closes then
    // too. The commit must come before the close, while the combo box can still be read.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<ValueListDelegate *>(this);
        Q_EMIT self->commitData(combo);
        Q_EMIT self->closeEditor(combo);
    });
    // The list drops down as soon as the cell is edited.
    QPointer<QComboBox> guard(combo);
    // While createEditor runs, the view has not yet placed or shown the combo box, so the popup
    // waits for the event loop. By then the editor may be closed already, hence the check for
    // visibility.
    QTimer::singleShot(0, combo, [guard] {
        if (guard && guard->isVisible())
            guard->showPopup();
    });
    return combo;
}

void ValueListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // A value that is not in the list gives -1, which leaves the combo box blank and no option
    // button checked.
    const int i = list_.indexOf(index.data(Qt::EditRole));
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentIndex(i);
    } else if (auto *options = dynamic_cast<OptionEditor *>(editor)) {
        if (QAbstractButton *b = options->group_.button(i))
            b->setChecked(true);
    }
}

void ValueListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    // Staying at -1 protects codes the list does not know: a stored 9 in a list of three opens
    // blank, and closing the editor without a choice leaves the 9 in place.
    int i = -1;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        i = combo->currentIndex();
    else if (auto *options = dynamic_cast<OptionEditor *>(editor))
        i = options->group_.checkedId();
    // Nothing chosen: the cell keeps its value.
    if (i >= 0 && i < list_.items.size())
        model->setData(index, list_.items.at(i).value, Qt::EditRole);
}

void ValueListDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    // Covers the whole cell, not just the area the style reserves for its text.
    editor->setGeometry(option.rect);
}

void FillFuelItems(DataGrid *grid, int column) { install(grid, column, FuelItems()); }
void FillLeakPlantTypeItems(DataGrid *grid, int column) { install(grid, column, LeakPlantTypeItems()); }
void FillCo2SourceItems(DataGrid *grid, int column) { install(grid, column, Co2SourceItems()); }
void FillChimneyShapeItems(DataGrid *grid, int column) { install(grid, column, ChimneyShapeItems()); }
void FillLeakLengthItems(DataGrid *grid, int column) { install(grid, column, LeakLengthItems()); }
void FillPipeDiameterItems(DataGrid *grid, int column) { install(grid, column, PipeDiameterItems()); }
void FillYesNoItems(DataGrid *grid, int column) { install(grid, column, YesNoItems()); }

// The list belongs to the column's delegate, so the pointer must not be kept across another Fill
// call for that column, which deletes the delegate. Columns with no delegate, or one of another
// kind, give null.
const ValueList *ColumnValueList(const DataGrid *grid, int column)
{
    if (!grid || column < 0)
        return nullptr;
    const auto *d = qobject_cast<const ValueListDelegate *>(grid->itemDelegateForColumn(column));
    return d ? &d->list() : nullptr;
}

// Works on the grid's current row and reads the long text from the model, so the edit must already
// be committed. If columnIndex shows any field other than longField, nothing happens.
void FillShortField(DataGrid *grid, int columnIndex, const QString &longField,
                    const QString &shortField)
{
    if (!grid || columnIndex < 0 || columnIndex >= grid->columnCount())
        return;
    if (grid->dataField(columnIndex).compare(longField, Qt::CaseInsensitive) != 0)
        return;
    QAbstractItemModel *model = grid->model();
    const int row = grid->currentIndex().row();
    if (!model || row < 0)
        return;
    const QString longText = model->index(row, columnIndex).data(Qt::EditRole).toString();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->dataField(c).compare(shortField, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex cell = model->index(row, c);
        const QVariant current = cell.data(Qt::EditRole);
        // Only an empty short field is filled, so a short name already entered survives later
        // changes of the long one. A long name of 20 characters is passed to LeftText with a limit
        // of 16.
        if (current.isNull() || current.toString().isEmpty())
            model->setData(cell, LeftText(longText, 16), Qt::EditRole);
    }
}
