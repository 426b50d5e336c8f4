#pragma once

#include <QFrame>
#include <QLabel>

class QLCDNumber;

// An LED bar: a row of lit and dark segments for a value between a minimum
// and a maximum.
class LedBar : public QWidget {
    Q_OBJECT
public:
    explicit LedBar(QColor lit, QWidget *parent = nullptr);
    void setRange(double minimum, double maximum);
    void setValue(double value);
    // No value: every segment dark.
    void clearValue();
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    double value() const { return value_; }
    bool hasValue() const { return hasValue_; }
    QSize sizeHint() const override { return {120, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor lit_;
    double min_ = 0;
    double max_ = 10;
    double value_ = 0;
    bool hasValue_ = false;
};

// A label that answers a click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// One display bar of the live window: the parameter's name, its value on a
// seven-segment display, LED bars of the value and of the channel's mean,
// and the statistic label.
class DisplayBar : public QFrame {
    Q_OBJECT
public:
    explicit DisplayBar(int index, QWidget *parent = nullptr);

    QLabel *iLblDataAct;
    QLCDNumber *iSevenData;
    LedBar *iLedBarAct;
    LedBar *iLedBarAvg;
    ClickLabel *iLblDataAvg;

    // Both LED bars' scale.
    void setScale(double minimum, double maximum);
    // The seven-segment display's value with its decimals.
    void showValue(double value, int decimals);
    // A value that is no number (a sensor the analyser lacks, one that
    // failed): dashes on the display, the value's LED bar dark; the
    // statistic label and the mean's bar stay, as the channel's numbers
    // make them.
    void showNoValue();
    // Nothing shown yet: no value, both LED bars dark, no statistic.
    void clear();
    QString sevenText() const { return sevenText_; }

private:
    QString sevenText_;
};
