/*
 * Helps windows with translation, number fields, placement and locale separators. Translation
 * calls each window's translate() by name through Qt's meta-object system, so no common base class
 * is needed. The separator functions ask the default QLocale on each call, and SetNumberSeparators
 * copies the results into the fields, which therefore need another call after a locale change.
 */
#include "core/formutils.h"
#include "core/errors.h"
#include "core/numberfield.h"

#include <QApplication>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QWidget>

namespace {

bool callTranslate(QWidget *window)
{
    // Gives false when the window has no invokable translate() without arguments. The direct call
    // finishes before this returns.
    return QMetaObject::invokeMethod(window, "translate", Qt::DirectConnection);
}

} // namespace

void TranslateForm(QWidget *window)
{
    if (!window)
        return;
    if (!callTranslate(window))
        raiseError(438, QStringLiteral("Object doesn't support this property or method"));
}

void TranslateAllForms()
{
    // The result is ignored on purpose here, unlike in TranslateForm, which raises error 438.
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName().startsWith(QLatin1String("frm")))
            callTranslate(w);
}

void SetNumberSeparators(QWidget *window)
{
    if (!window)
        return;
    // Going from "." decimal and "," thousand to the reverse, both would briefly be "." without
    // the blank.
    for (NumberField *field : window->findChildren<NumberField *>()) {
        // A blank first keeps the two separators apart while they change.
        field->setSepDecimal(QStringLiteral(" "));
        field->setSepThousand(GetThousandSeparator());
        field->setSepDecimal(GetDecimalSeparator());
    }
}

void ClampNumberInput(NumberField *field)
{
    if (!field || field->isEmptyValue())
        return;
    // With limits 0 and 100, 120 becomes 100 and -5 becomes 0. The minimum is applied last.
    if (field->value() > field->maximum())
        field->setValue(field->maximum());
    if (field->value() < field->minimum())
        field->setValue(field->minimum());
}

void FitToMdiClient(QWidget *child)
{
    if (!child)
        return;
    // QMdiArea wraps a child in a QMdiSubWindow, so the frame is what gets resized; a window
    // outside such an area is left alone.
    QWidget *frame = child->parentWidget();
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!sub || !area)
        return;
    sub->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
}

QString LocaleDecimalSeparator()
{
    return QLocale().decimalPoint();
}

QString GetDecimalSeparator()
{
    return QLocale().decimalPoint();
}

QString GetThousandSeparator()
{
    return QLocale().groupSeparator();
}

QString ToDotDecimal(const QString &number)
{
    QString out = number;
    const QString sep = GetDecimalSeparator();
    // With a decimal comma "12,5" becomes "12.5". Group separators are not removed.
    const qsizetype at = sep.isEmpty() ? -1 : out.indexOf(sep);
    if (at >= 0)
        out.replace(at, sep.size(), QStringLiteral("."));
    return out;
}
