/*
 * Builds the option controls and converts between them and a GraphOptions value. setOptions writes
 * a whole set into the controls and options() reads one back; nothing is stored here except the
 * acquisition type, which follows the radio buttons. The "All" box is not an option of its own: it
 * is derived from the four statistic boxes and, while checked, holds them on. Changes are
 * announced by signals, and setOptions also announces them when no control changed its state.
 */
#include "liveui/runtimeoptions.h"

#include "ui/formutils.h"
#include "ui/numberfield.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

using live::GraphOptions;

namespace {

// The limit is a time of day counted from midnight, so maxSeconds must stay below 86400: addSecs
// wraps there, and a full day would become 00:00:00. A limit of 3661 allows up to 01:01:01.
QTimeEdit *timeField(const char *name, qint32 maxSeconds)
{
    auto *t = named(new QTimeEdit, name);
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    t->setTimeRange(QTime(0, 0), QTime(0, 0).addSecs(maxSeconds));
    return t;
}

// The time of a field in whole seconds; a time field holds less than a day,
// so no seconds are lost whatever the time (up to 23:59:59).
qint32 secondsOf(const QTimeEdit *field)
{
    return QTime(0, 0).secsTo(field->time());
}

// The counterpart of secondsOf: 90 seconds become 00:01:30. It wraps at midnight too, so seconds
// must be from 0 to 86399.
void setSeconds(QTimeEdit *field, qint32 seconds)
{
    field->setTime(QTime(0, 0).addSecs(seconds));
}

} // namespace

RuntimeOptions::RuntimeOptions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("C1ElasticOptions"));
    auto *layout = new QGridLayout(this);

    // X axis.
    frmXAxis_ = named(new QGroupBox(QStringLiteral("X-Axis Scrolling")), "frmXAxis");
    auto *xAxis = new QGridLayout(frmXAxis_);
    cmbScrolling_ = named(new QComboBox, "cmbScrolling");
    // The list position is what options() returns as scrollingType, so the order of the entries
    // carries meaning.
    cmbScrolling_->addItems({QStringLiteral("Scale Min Max"), QStringLiteral("Scale Max"),
                             QStringLiteral("Scale Min"), QStringLiteral("Scroll Smooth"),
                             QStringLiteral("Scrool Page")});
    xAxis->addWidget(cmbScrolling_, 0, 0, 1, 3);
    lblTS_ = named(new QLabel(QStringLiteral("Time Scale")), "lblTS");
    TDBNumberTS_ = named(new NumberField, "TDBNumberTS");
    TDBNumberTS_->setRange(live::kMinTimeScale, live::kMaxTimeScale);
    TDBNumberTS_->setDecimals(0);
    lblUM_ = named(new QLabel(QStringLiteral("min")), "lblUM", 0);
    xAxis->addWidget(lblTS_, 1, 0);
    xAxis->addWidget(TDBNumberTS_, 1, 1);
    xAxis->addWidget(lblUM_, 1, 2);
    connect(TDBNumberTS_, &NumberField::valueChecked, this, [this] { ClampNumberInput(TDBNumberTS_); });

    // The times of the acquisition.
    auto *times = new QGridLayout;
    lblGraphRefresh_ = named(new QLabel(QStringLiteral("Chart acquisition Time")), "lblGraphRefresh");
    TDBTimeTA_ = timeField("TDBTimeTA", live::kMaxAcqTimeSec);
    lblRegTime_ = named(new QLabel(QStringLiteral("Acquisition Time")), "lblRegTime");
    TDBTimeReg_ = timeField("TDBTimeReg", live::kMaxRegistrationSec);
    TDBTimeReg_->setToolTip(QStringLiteral("Insert Record Time"));
    lblAutoStop_ = named(new QLabel(QStringLiteral("AutoStop")), "lblAutoStop");
    ckAutoStop_ = named(new QCheckBox(QStringLiteral("Enable")), "ckAutoStop");
    TDBTimeAST_ = timeField("TDBTimeAST", live::kMaxAutoStopSec);
    times->addWidget(lblGraphRefresh_, 0, 0);
    times->addWidget(TDBTimeTA_, 0, 1);
    times->addWidget(lblRegTime_, 1, 0);
    times->addWidget(TDBTimeReg_, 1, 1);
    times->addWidget(lblAutoStop_, 2, 0);
    times->addWidget(TDBTimeAST_, 2, 1);
    times->addWidget(ckAutoStop_, 2, 2);

    // The acquisition type.
    frmAcq_ = named(new QGroupBox(QStringLiteral("Acquisition Type")), "frmAcq");
    auto *acq = new QVBoxLayout(frmAcq_);
    auto *group = new QButtonGroup(this);
    const char *captions[] = {"Standard", "Use PC as Master", "Demo"};
    const char *tips[] = {
        "The PC listen the exchanged value between RCU and MCU. It needs a modified serial adapter.",
        "The PC act as master, you can use standard serial adapter you need to disconnect RCU.",
        "Get random value without using any instrument"};
    // The loop index is at once the button's id in the group, its place in optACQType_ and the
    // number cast to AcqType, so captions and tips must keep that order.
    for (int i = 0; i < 3; ++i) {
        auto *b = named(new QRadioButton(QString::fromLatin1(captions[i])), "optACQType", i);
        b->setToolTip(QString::fromLatin1(tips[i]));
        optACQType_[size_t(i)] = b;
        group->addButton(b, i);
        acq->addWidget(b);
    }
    // Checked before the group is connected, so building the window sends no acqTypeChanged;
    // acqType_ has its own starting value.
    optACQType_[0]->setChecked(true);
    // Whatever checks a button (a click, the arrow keys, a screen reader's
    // toggle, setOptions), the type follows it.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Changing the choice toggles two buttons, the one released and the one pressed. Only the
        // pressed one may set the type.
        if (checked)
            optACQType_Click(id);
    });

    // The legend's statistic columns.
    auto *stats = named(new QGroupBox(QStringLiteral("Graph statistics")), "frmStat");
    auto *statLayout = new QHBoxLayout(stats);
    ckActual_ = named(new QCheckBox(QStringLiteral("Actual")), "ckActual");
    ckMax_ = named(new QCheckBox(QStringLiteral("Max")), "ckMax");
    ckMin_ = named(new QCheckBox(QStringLiteral("Min")), "ckMin");
    ckMean_ = named(new QCheckBox(QStringLiteral("Mean")), "ckMean");
    ckAll_ = named(new QCheckBox(QStringLiteral("All")), "ckAll");
    // The boxes are followed whatever turns them (a click, Space, a screen
    // reader's toggle).
    for (QCheckBox *c : {ckActual_, ckMax_, ckMin_, ckMean_}) {
        statLayout->addWidget(c);
        connect(c, &QCheckBox::toggled, this, &RuntimeOptions::statisticsChanged);
    }
    statLayout->addWidget(ckAll_);
    // Not tied to statisticsChanged directly like the other four: ckAll_Click first brings those
    // boxes into line and then sends the signal.
    connect(ckAll_, &QCheckBox::toggled, this, &RuntimeOptions::ckAll_Click);

    cmdApply_ = named(new QPushButton(QStringLiteral("Apply")), "cmdApply");
    cmdSelCol_ = named(new QPushButton(QStringLiteral("Select Parameters")), "cmdSelCol");
    connect(cmdApply_, &QPushButton::clicked, this, &RuntimeOptions::applyClicked);
    connect(cmdSelCol_, &QPushButton::clicked, this, &RuntimeOptions::selectParametersClicked);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelCol_);
    buttons->addStretch();
    buttons->addWidget(cmdApply_);

    layout->addWidget(frmXAxis_, 0, 0);
    layout->addLayout(times, 0, 1);
    layout->addWidget(frmAcq_, 1, 0);
    layout->addWidget(stats, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // The empty row below the buttons takes any spare height, which keeps the controls together at
    // the top.
    layout->setRowStretch(3, 1);
}

// The type is used as an index into the three buttons, so it must be 0 to 2.
void RuntimeOptions::setOptions(const GraphOptions &o)
{
    cmbScrolling_->setCurrentIndex(o.scrollingType);
    TDBNumberTS_->setValue(o.timeScale);
    setSeconds(TDBTimeTA_, o.acqTimeSec);
    ckAutoStop_->setChecked(o.autoStopEnabled);
    setSeconds(TDBTimeAST_, o.autoStopSec);
    setSeconds(TDBTimeReg_, o.registrationSec);
    // Has to come before the four boxes are set: if "All" was checked, unchecking it runs
    // ckAll_Click, which clears all four and would wipe out values already put there.
    ckAll_->setChecked(false);
    ckActual_->setChecked(o.showActual);
    ckMin_->setChecked(o.showMin);
    ckMax_->setChecked(o.showMax);
    ckMean_->setChecked(o.showMean);
    for (QCheckBox *c : {ckActual_, ckMax_, ckMin_, ckMean_})
        c->setEnabled(true);
    // All four on: "All" is checked and holds them.
    if (o.showActual && o.showMin && o.showMax && o.showMean) {
        ckAll_->setChecked(true);
        ckAll_Click();
    } else {
        // The boxes signal only when their state really changes, so this tells the window about
        // the columns even when the options equal what was shown.
        Q_EMIT statisticsChanged();
    }
    optACQType_[size_t(o.acqType)]->setChecked(true);
    // Checking a button that is already checked emits nothing, so the handler is called directly.
    // When the button did change, acqTypeChanged is sent twice with the same type.
    optACQType_Click(o.acqType);
}

GraphOptions RuntimeOptions::options() const
{
    GraphOptions o;
    o.scrollingType = cmbScrolling_->currentIndex();
    // An emptied number field counts as the smallest time scale.
    o.timeScale = int(TDBNumberTS_->isEmptyValue() ? live::kMinTimeScale : TDBNumberTS_->value());
    o.acqTimeSec = secondsOf(TDBTimeTA_);
    o.autoStopEnabled = ckAutoStop_->isChecked();
    o.autoStopSec = secondsOf(TDBTimeAST_);
    o.registrationSec = secondsOf(TDBTimeReg_);
    o.showActual = showActual();
    o.showMin = showMin();
    o.showMax = showMax();
    o.showMean = showMean();
    o.acqType = acqType_;
    return o;
}

// The statistic boxes are left out, so the legend's columns can still be chosen while the rest is
// off. In Qt a widget disabled by its own call stays disabled when its parent is enabled again, so
// whatever is switched off here must also be in the list when it is switched on.
void RuntimeOptions::enableSettings(bool enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             cmdSelCol_, cmbScrolling_, lblTS_, lblUM_, frmXAxis_, lblGraphRefresh_, TDBTimeTA_,
             TDBNumberTS_, TDBTimeReg_, TDBTimeAST_, ckAutoStop_, lblAutoStop_, optACQType_[0],
             optACQType_[1], optACQType_[2], cmdApply_, lblRegTime_, frmAcq_})
        w->setEnabled(enable);
}

// This and the next three read the check mark alone, so boxes that "All" has disabled still report
// true.
bool RuntimeOptions::showActual() const
{
    return ckActual_->isChecked();
}

bool RuntimeOptions::showMax() const
{
    return ckMax_->isChecked();
}

bool RuntimeOptions::showMin() const
{
    return ckMin_->isChecked();
}

bool RuntimeOptions::showMean() const
{
    return ckMean_->isChecked();
}

// Unchecking "All" clears all four boxes; the choice made before it was checked is not restored.
void RuntimeOptions::ckAll_Click()
{
    const bool all = ckAll_->isChecked();
    for (QCheckBox *c : {ckMax_, ckMean_, ckMin_, ckActual_}) {
        // Each box that changes sends its own statisticsChanged, so listeners may see a
        // half-changed set before the final signal below: with two boxes off, checking "All" sends
        // three signals.
        c->setChecked(all);
        c->setEnabled(!all);
    }
    Q_EMIT statisticsChanged();
}

void RuntimeOptions::optACQType_Click(int index)
{
    // Stored before the signal, so a slot that calls acqType() or options() already gets the new
    // type.
    acqType_ = live::AcqType(index);
    Q_EMIT acqTypeChanged(acqType_);
}
