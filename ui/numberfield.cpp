#include "ui/numberfield.h"

#include <QLocale>
#include <cmath>

NumberField::NumberField(QWidget *parent) : QLineEdit(parent)
{
    // The window walk translates the tool tip of a number field, never its
    // text.
    setProperty("ctlKind", QStringLiteral("TDBNumber"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, &NumberField::valueChecked);
}

QString NumberField::format(double value) const
{
    QString text = QLocale::c().toString(std::fabs(value), 'f', decimals_);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, sepThousand_);
    QString out = (value < 0 ? QStringLiteral("-") : QString()) + whole;
    if (decimals_ > 0)
        out += sepDecimal_ + fraction;
    return out;
}

double NumberField::parse(const QString &input, bool *ok) const
{
    QString t = input.trimmed();
    if (!sepThousand_.isEmpty() && sepThousand_ != sepDecimal_ && sepThousand_ != QLatin1String(" "))
        t.remove(sepThousand_);
    if (!sepDecimal_.isEmpty())
        t.replace(sepDecimal_, QLatin1String("."));
    return QLocale::c().toDouble(t, ok);
}

double NumberField::value() const
{
    bool ok = false;
    const double v = parse(text(), &ok);
    return ok ? v : 0.0;
}

void NumberField::setValue(double value)
{
    setText(format(value));
}

bool NumberField::isEmptyValue() const
{
    return text().trimmed().isEmpty();
}

void NumberField::clearValue()
{
    clear();
}

void NumberField::setRange(double minimum, double maximum)
{
    min_ = minimum;
    max_ = maximum;
}

void NumberField::setDecimals(int decimals)
{
    const bool empty = isEmptyValue();
    const double v = value();
    decimals_ = decimals;
    if (!empty)
        setValue(v);
}

void NumberField::setSepDecimal(const QString &sep)
{
    const bool empty = isEmptyValue();
    const double v = value();
    sepDecimal_ = sep;
    if (!empty)
        setValue(v);
}

void NumberField::setSepThousand(const QString &sep)
{
    const bool empty = isEmptyValue();
    const double v = value();
    sepThousand_ = sep;
    if (!empty)
        setValue(v);
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT valueChecked();
}
