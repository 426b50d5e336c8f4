#pragma once

#include <QLineEdit>

// A number input field: a value between a minimum and a maximum, shown with
// a fixed number of decimals and the separators the window gave it (the
// user's locale, see SetNumberSeparators). The field may be empty.
//
// A typed text is a number when it is an optional sign, digits and at most
// one decimal separator with digits after it; the thousands separator may
// stand only between groups of three digits before the decimal separator
// ("1,234.5" where the comma groups), and not at all in a field that takes
// no thousands separator. Any other text is no number: a separator of
// another locale is never guessed at ("3,5" where the comma groups is no
// 35).
class NumberField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString SepDecimal READ sepDecimal WRITE setSepDecimal)
    Q_PROPERTY(QString SepThousand READ sepThousand WRITE setSepThousand)
public:
    explicit NumberField(QWidget *parent = nullptr);

    // The typed number; 0 when the text is no number (ok tells which).
    double value(bool *ok = nullptr) const;
    void setValue(double value);
    // The text setValue would show for a value.
    QString textOf(double value) const;
    bool isEmptyValue() const; // nothing typed
    void clearValue();

    double minimum() const { return min_; }
    double maximum() const { return max_; }
    void setRange(double minimum, double maximum);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    QString sepDecimal() const { return sepDecimal_; }
    void setSepDecimal(const QString &sep);
    QString sepThousand() const { return sepThousand_; }
    void setSepThousand(const QString &sep);
    // Whether a typed text may hold the thousands separator (by default it
    // may; a small field never needs one, and there it only makes a text
    // ambiguous).
    bool groupingAllowed() const { return grouping_; }
    void setGroupingAllowed(bool allowed) { grouping_ = allowed; }

Q_SIGNALS:
    // The user finished editing (focus left or Enter): the value check at
    // which windows keep the field within its limits.
    void valueChecked();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString format(double value) const;
    double parse(const QString &text, bool *ok) const;

    double min_ = -1e9;
    double max_ = 1e9;
    int decimals_ = 0;
    QString sepDecimal_ = QStringLiteral(".");
    QString sepThousand_ = QStringLiteral(",");
    bool grouping_ = true;
};
