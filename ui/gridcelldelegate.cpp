/*
 * Shows and edits numeric grid cells as locale text at full precision. isDecimalColumn picks the
 * path for createEditor, setEditorData and setModelData: a decimal column gets a QLineEdit with a
 * validator, anything else falls through to QStyledItemDelegate. The view's flow is create, fill,
 * then write back, and the three steps must agree on the locale and on refusing group separators.
 * The delegate keeps no state of its own between calls.
 */
#include "ui/gridcelldelegate.h"

#include <QAbstractProxyModel>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// Every digit of the number, no exponent, no group separator.
QString fullText(double value, QLocale locale)
{
    // The editor's validator and setModelData both reject group separators, so the text put in the
    // editor must have none: 1234.5 becomes "1234,5" in a German locale, not "1.234,5".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

GridCellDelegate::GridCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

bool GridCellDelegate::isDecimalColumn(const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    // The field's own type decides, also for a cell without a value.
    QModelIndex at = index;
    const QAbstractItemModel *model = at.model();
    // A proxy may reorder or hide columns, so the index is mapped down one level at a time until
    // the model is no proxy. The column number then fits the source model's record.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        at = proxy->mapToSource(at);
        model = proxy->sourceModel();
    }
    // A NULL cell has no number to judge by, while the record still gives the field's type.
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(model))
        return sql->record().field(at.column()).metaType().id() == QMetaType::Double;
    return index.data(Qt::EditRole).typeId() == QMetaType::Double;
}

QString GridCellDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Unlike fullText, this keeps the locale's group separators, since the text is for reading and
    // is not parsed back.
    if (value.typeId() == QMetaType::Double && !value.isNull())
        return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (!isDecimalColumn(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    QLocale locale = editor->locale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    auto *validator = new QDoubleValidator(editor);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(locale);
    editor->setValidator(validator);
    return editor;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // This is the same test as in createEditor, so a line edit that Qt made for a text column
    // still takes Qt's path.
    if (!line || !isDecimalColumn(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    bool ok = false;
    const double number = v.toDouble(&ok);
    line->setText(v.isNull() || !ok ? QString() : fullText(number, line->locale()));
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !isDecimalColumn(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = line->text().trimmed();
    // An emptied cell stores an invalid QVariant, which keeps "no value" apart from 0.
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    QLocale locale = line->locale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    // Text that does not parse, such as a lone "-", leaves the model's value as it was.
    const double number = locale.toDouble(text, &ok);
    if (ok)
        model->setData(index, number, Qt::EditRole);
}
