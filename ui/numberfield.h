#pragma once

#include <QLineEdit>

// A number input field: a value between a minimum and a maximum, shown with
// a fixed number of decimals and the separators the window gave it (the
// user's locale, see SetNumberSeparators). The field may be empty.
class NumberField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString SepDecimal READ sepDecimal WRITE setSepDecimal)
    Q_PROPERTY(QString SepThousand READ sepThousand WRITE setSepThousand)
public:
    explicit NumberField(QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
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
};
