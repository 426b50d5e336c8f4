/*
 * Turns numbers into grouped text with a fixed count of decimals and reads such text back
 * strictly. The line edit's text is the sole store of the value: setValue formats into it and
 * value() parses it on each call. Both use the current separators, so a setter that changes the
 * format must read the number first, then change the setting, then write the text again. Finished
 * editing is reported through valueChecked, and the limits are merely held for the windows to use.
 */
#include "ui/numberfield.h"

#include <QLocale>
#include <cmath>

NumberField::NumberField(QWidget *parent) : QLineEdit(parent)
{
    // The window walk translates the tool tip of a number field, never its
    // text.
    setProperty("ctlKind", QStringLiteral("TDBNumber"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Enter and loss of focus both emit valueChecked, so one edit can raise it twice and handlers
    // must bear a repeat.
    connect(this, &QLineEdit::returnPressed, this, &NumberField::valueChecked);
}

// The sign is taken off first so that grouping counts digits alone. With two decimals,
// -1234567.891 gives "1234567.89", then the whole part "1,234,567", and in the end
// "-1,234,567.89".
QString NumberField::format(double value) const
{
    QString text = QLocale::c().toString(std::fabs(value), 'f', decimals_);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    // Working from the right keeps the remaining insert positions valid, even for a separator
    // longer than one character.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, sepThousand_);
    QString out = (value < 0 ? QStringLiteral("-") : QString()) + whole;
    if (decimals_ > 0)
        out += sepDecimal_ + fraction;
    return out;
}

double NumberField::parse(const QString &input, bool *ok) const
{
    *ok = false;
    const QString t = input.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    QString c; // the number in C notation
    if (i < n && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        if (t.at(i) == QLatin1Char('-'))
            c += QLatin1Char('-');
        ++i;
    }
    // isDigit alone also accepts digits of other scripts, so the code limit keeps to 0-9.
    auto digitAt = [&t, n](qsizetype at) { return at < n && t.at(at).isDigit() && t.at(at).unicode() < 128; };
    // The whole part: digits, grouped by threes where a separator stands.
    const bool canGroup = grouping_ && !sepThousand_.isEmpty() && sepThousand_ != sepDecimal_;
    int wholeDigits = 0;
    int groupDigits = 0; // digits since the last group separator
    bool grouped = false;
    while (i < n) {
        if (digitAt(i)) {
            c += t.at(i);
            ++wholeDigits;
            ++groupDigits;
            ++i;
        } else if (canGroup && wholeDigits > 0 && t.mid(i).startsWith(sepThousand_)) {
            // The first group may have one to three digits, each later one exactly three.
            // "1,234.5" is read as 1234.5, "1234,567" fails here, and "12,34" fails after the loop
            // because its last group has two digits.
            if ((grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return 0.0;
            grouped = true;
            groupDigits = 0;
            i += sepThousand_.size();
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3)
        return 0.0;
    int fractionDigits = 0;
    if (i < n && !sepDecimal_.isEmpty() && t.mid(i).startsWith(sepDecimal_)) {
        i += sepDecimal_.size();
        c += QLatin1Char('.');
        while (digitAt(i)) {
            c += t.at(i);
            ++fractionDigits;
            ++i;
        }
    }
    // Leftover characters make the whole text no number, as does a text without a digit, such as
    // "-" or an empty one. ".5" passes with one fraction digit.
    if (i != n || wholeDigits + fractionDigits == 0)
        return 0.0;
    return QLocale::c().toDouble(c, ok);
}

double NumberField::value(bool *ok) const
{
    bool good = false;
    const double v = parse(text(), &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QString NumberField::textOf(double value) const
{
    return format(value);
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

// Neither setValue nor value() applies these limits, and the shown text is not adjusted.
void NumberField::setRange(double minimum, double maximum)
{
    min_ = minimum;
    max_ = maximum;
}

void NumberField::setDecimals(int decimals)
{
    // An empty field must stay empty, but value() gives 0 for it, so emptiness is noted apart.
    // Fewer decimals round the stored number too: 1.26 at one decimal becomes "1.3" and reads back
    // as 1.3.
    const bool empty = isEmptyValue();
    const double v = value();
    decimals_ = decimals;
    if (!empty)
        setValue(v);
}

void NumberField::setSepDecimal(const QString &sep)
{
    // The text must be read while the old separator is still set. After a change from "." to ",",
    // parse would no longer accept the point in "1.5".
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
