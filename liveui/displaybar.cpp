/*
 * Lays out a display bar and draws its LED bars. The LED setters only store state and ask for a
 * repaint; paintEvent later turns that state into segments. DisplayBar's showValue writes the
 * digits alone, so the caller sets both LED bars itself, whereas showNoValue also darkens the
 * value's bar.
 */
#include "liveui/displaybar.h"

#include <QGridLayout>
#include <QLCDNumber>
#include <QPainter>

namespace {
constexpr int kSegments = 20;
constexpr int kDigits = 8;
} // namespace

LedBar::LedBar(QColor lit, QWidget *parent) : QWidget(parent), lit_(std::move(lit))
{
    // At 60 pixels each of the 20 segments gets 3, of which 1 is painted after the gaps.
    setMinimumSize(60, 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LedBar::setRange(double minimum, double maximum)
{
    min_ = minimum;
    max_ = maximum;
    update();
}

void LedBar::setValue(double value)
{
    // hasValue_ is tested too: clearValue keeps the old number, and setting that number again must
    // relight the bar.
    if (hasValue_ && value == value_)
        return;
    value_ = value;
    hasValue_ = true;
    update();
}

void LedBar::clearValue()
{
    if (!hasValue_)
        return;
    hasValue_ = false;
    update();
}

void LedBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double span = max_ - min_;
    // An empty or reversed range gives 0 instead of a division by zero; values outside the range
    // are clamped to its ends.
    const double share = span > 0 ? qBound(0.0, (value_ - min_) / span, 1.0) : 0.0;
    // Rounds to the nearest segment: on 0 to 10, 2.6 gives 5.7, so 5 are lit, and 0.2 gives 0.9,
    // so none.
    const int lit = hasValue_ ? int(share * kSegments + 0.5) : 0;
    const qreal w = qreal(width()) / kSegments;
    for (int s = 0; s < kSegments; ++s)
        p.fillRect(QRectF(s * w + 1, 0, w - 2, height()), s < lit ? lit_ : QColor(60, 60, 60));
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    Q_EMIT clicked();
}

DisplayBar::DisplayBar(int index, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("C1ElasticBar1_%1").arg(index));
    setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(3, 3, 3, 3);
    g->setSpacing(2);
    iLblDataAct = new QLabel;
    iLblDataAct->setObjectName(QStringLiteral("iLblDataAct_%1").arg(index));
    iSevenData = new QLCDNumber(kDigits);
    iSevenData->setObjectName(QStringLiteral("iSevenData_%1").arg(index));
    iSevenData->setSegmentStyle(QLCDNumber::Flat);
    iSevenData->setMinimumHeight(28);
    iLedBarAct = new LedBar(QColor(0, 200, 0));
    iLedBarAct->setObjectName(QStringLiteral("iLedBarAct_%1").arg(index));
    iLedBarAvg = new LedBar(QColor(230, 160, 0));
    iLedBarAvg->setObjectName(QStringLiteral("iLedBarAvg_%1").arg(index));
    iLblDataAvg = new ClickLabel;
    iLblDataAvg->setObjectName(QStringLiteral("iLblDataAvg_%1").arg(index));
    iLblDataAvg->setCursor(Qt::PointingHandCursor);
    // The layout makes this frame the parent of the widgets created without one, and so their
    // owner.
    g->addWidget(iLblDataAct, 0, 0);
    g->addWidget(iLblDataAvg, 0, 1, Qt::AlignRight);
    g->addWidget(iSevenData, 1, 0, 1, 2);
    g->addWidget(iLedBarAct, 2, 0, 1, 2);
    g->addWidget(iLedBarAvg, 3, 0, 1, 2);
    // Must come last, as it uses the display, both bars and the statistic label.
    clear();
}

void DisplayBar::setScale(double minimum, double maximum)
{
    iLedBarAct->setRange(minimum, maximum);
    iLedBarAvg->setRange(minimum, maximum);
}

void DisplayBar::showValue(double value, int decimals)
{
    sevenText_ = QString::number(value, 'f', qBound(0, decimals, 6));
    iSevenData->display(sevenText_);
}

void DisplayBar::showNoValue()
{
    sevenText_ = QStringLiteral("----");
    iSevenData->display(sevenText_);
    iLedBarAct->clearValue();
}

void DisplayBar::clear()
{
    showNoValue();
    iLedBarAvg->clearValue();
    iLblDataAvg->clear();
}
