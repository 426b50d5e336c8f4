#include "live/livesession.h"

#include "core/handover.h"
#include "core/measurestore.h"
#include "core/notices.h"
#include "core/params.h"
#include "live/paramlists.h"

namespace live {

namespace {
const QString kRefreshProcedure = QStringLiteral("Private Function RefreshValue");
} // namespace

BrowserSelection CurrentBrowserSelection()
{
    BrowserSelection s;
    s.plantId = gPlantID;
    if (!gBoilerID.isEmpty())
        s.boilerId = gBoilerID;
    return s;
}

LiveSession::LiveSession(LiveDisplays *displays, InputOf input, DemoAcquisition::Random random)
    : displays_(displays), input_(std::move(input)), demo_(std::move(random))
{
}

LiveSession::~LiveSession() = default;

void LiveSession::setUnits(const UnitOptions &units)
{
    if (units == units_)
        return;
    units_ = units;
    values_.reset();
}

void LiveSession::setStack(const ChimneyData &stack)
{
    stack_ = stack;
    values_.reset();
}

AcquisitionInput LiveSession::inputFor(const LiveAcquisition &acquisition) const
{
    AcquisitionInput in = input_ ? input_() : AcquisitionInput();
    in.extendedSet = acquisition.extendedSet;
    in.aux = acquisition.aux;
    return in;
}

void LiveSession::acquisitionStarted(const LiveAcquisition &acquisition)
{
    storage_.reset();
    values_.reset();
    extendedSet_ = acquisition.extendedSet;
    last_ = LiveDataSet();
    displayFailures_ = 0;
    displayError_ = ErrRecord();
    somethingStored_ = false;
}

bool LiveSession::checkFirstDataSet(const LiveRecord &record, const LiveAcquisition &acquisition)
{
    const CheckOutcome c = storage_.CheckGroupCellconfig(record, inputFor(acquisition));
    if (showMessage)
        showMessage(c.message);
    somethingStored_ = somethingStored_ || (c.ok && storage_.createdAnalysis());
    return c.ok;
}

bool LiveSession::dataSetComplete(const LiveRecord &record, const LiveAcquisition &acquisition,
                                  const LiveMoment &now)
{
    const bool first = storage_.recordCount() == 0;
    const SaveOutcome saved = storage_.SaveMeasure(record, acquisition.registrationSec, now.ms);
    somethingStored_ = somethingStored_ || saved.committed;
    // The row is stored (or refused) before the displays see it.
    refreshDisplays(saved.row, record, first, acquisition);
    gErr = saved.error;
    return !saved.failed();
}

const LiveValues &LiveSession::valuesFor(const LiveAcquisition &acquisition)
{
    const quint8 type = acquisition.typeId;
    if (!values_ || valuesGroup_ != storage_.groupId() || valuesType_ != type) {
        LiveValueSetup setup;
        setup.table = gMeasParams;
        setup.analysis = storage_.analysisRow();
        setup.fuels = MeasuresStore::fuels();
        setup.units = units_;
        setup.analyserType = type;
        setup.stack = stack_;
        setup.extendedSet = acquisition.extendedSet;
        values_ = std::make_unique<LiveValues>(setup);
        valuesGroup_ = storage_.groupId();
        valuesType_ = type;
    }
    return *values_;
}

void LiveSession::refreshDisplays(const DataRow &row, const LiveRecord &record, bool first,
                                  const LiveAcquisition &acquisition)
{
    try {
        const LiveValues &values = valuesFor(acquisition);
        last_.stamp = record.measure.timeStamp;
        last_.firstOfAcquisition = first;
        last_.grid = values.compute(row, gRuntimeParMeasList);
        last_.chart = values.compute(row, gRuntimeParList);
        if (displays_)
            displays_->RefreshValue(last_);
    } catch (...) {
        ++displayFailures_;
        displayError_ = GetErrorInfo(std::current_exception(), kRefreshProcedure);
        if (onDisplayFailed)
            onDisplayFailed(displayError_);
    }
}

void LiveSession::acquisitionStopped()
{
    storage_.reset();
    values_.reset();
    if (somethingStored_) {
        somethingStored_ = false;
        notices().analysesChanged.notify();
    }
}

void LiveSession::configure(LiveRecord &record, const LiveAcquisition &acquisition)
{
    const AcquisitionInput in = inputFor(acquisition);
    const LiveMessage m = demo_.ConfigDemoCell(record, in.selection, in.link);
    if (showMessage)
        showMessage(m);
}

void LiveSession::makeValues(LiveRecord &record, const LiveMoment &now)
{
    demo_.makeDemoValues(record, gMeasParams, now.wall);
}

} // namespace live
