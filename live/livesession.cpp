/*
 * Takes each data set from the acquisition engine through storage and then on to the displays, and
 * supplies the demo's data sets. acquisitionStarted clears the state, checkFirstDataSet has
 * storage prepare the analysis, and dataSetComplete takes the row and computes the displayed
 * values from it. The LiveValues object is kept between data sets and dropped whenever something
 * it was built from changes, so the next data set rebuilds it. Storage outcomes arrive later
 * through callbacks and are passed on to the sink's handlers.
 */
#include "live/livesession.h"

#include "core/handover.h"
#include "core/measurestore.h"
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
    // With an empty ID boilerId stays unset, and the first data set's check then refuses at once.
    if (!gBoilerID.isEmpty())
        s.boilerId = gBoilerID;
    return s;
}

LiveSession::LiveSession(LiveDisplays *displays, InputOf input, DemoAcquisition::Random random)
    : displays_(displays), input_(std::move(input)), demo_(std::move(random))
{
    // Both are relayed through the sink's handlers, which may be set later; until then a report
    // does nothing.
    storage_.onFailure = [this](const SinkFailure &f) { reportFailure(f); };
    storage_.onStored = [this] { reportStored(); };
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
    // Without an input function the defaults apply, so no boiler is selected. The acquisition's
    // own settings overwrite whatever the window supplied for these two fields.
    AcquisitionInput in = input_ ? input_() : AcquisitionInput();
    in.extendedSet = acquisition.extendedSet;
    in.aux = acquisition.aux;
    return in;
}

void LiveSession::acquisitionStarted(const LiveAcquisition &acquisition)
{
    storage_.begin();
    values_.reset();
    extendedSet_ = acquisition.extendedSet;
    last_ = LiveDataSet();
    displayFailures_ = 0;
    displayError_ = ErrRecord();
}

bool LiveSession::checkFirstDataSet(const LiveRecord &record, const LiveAcquisition &acquisition)
{
    const CheckOutcome c = storage_.CheckGroupCellconfig(record, inputFor(acquisition));
    if (!c.ok) {
        SinkFailure f;
        f.refusal = c.message;
        reportFailure(f);
        return false;
    }
    values_.reset(); // the acquisition's own analysis row from now on
    return true;
}

bool LiveSession::dataSetComplete(const LiveRecord &record, const LiveAcquisition &acquisition,
                                  const LiveMoment &now)
{
    // Read before SaveMeasure, which raises the count when it takes the row.
    const bool first = storage_.recordCount() == 0;
    const SaveOutcome saved = storage_.SaveMeasure(record, acquisition.registrationSec, now.ms);
    // The row is taken (or refused) before the displays see it.
    refreshDisplays(saved.row, record, first, acquisition);
    // Written after the refresh, so on return gErr holds the storage outcome even if a display
    // failed; Number 0 on success.
    gErr = saved.error;
    return !saved.failed();
}

const LiveValues &LiveSession::valuesFor(const LiveAcquisition &acquisition)
{
    const quint8 type = acquisition.typeId;
    // Only the type is compared here. Any other input that changes must reset values_ itself, as
    // the setters do.
    if (!values_ || valuesType_ != type) {
        LiveValueSetup setup;
        setup.table = gMeasParams;
        setup.analysis = storage_.analysisRow();
        setup.fuels = MeasuresStore::fuels();
        setup.units = units_;
        setup.analyserType = type;
        setup.stack = stack_;
        setup.extendedSet = acquisition.extendedSet;
        values_ = std::make_unique<LiveValues>(setup);
        valuesType_ = type;
    }
    return *values_;
}

void LiveSession::refreshDisplays(const DataRow &row, const LiveRecord &record, bool first,
                                  const LiveAcquisition &acquisition)
{
    // Computing the values is inside the try as well, so an error there counts as a display
    // failure and the row stays taken.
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
        // Called last, so the handler already finds the new count and error in the session.
        if (onDisplayFailed)
            onDisplayFailed(displayError_);
    }
}

void LiveSession::acquisitionStopped()
{
    storage_.end();
    values_.reset();
}

void LiveSession::configure(LiveRecord &record, const LiveAcquisition &acquisition)
{
    const AcquisitionInput in = inputFor(acquisition);
    // A boiler bound now is bound by the acquisition's writer: the start
    // never waits on the disk or on another program's lock.
    const LiveMessage m = demo_.ConfigDemoCell(
        record, in.selection, in.link,
        [this, link = in.link](const BoilerCheck &boiler, quint8 typeId) {
            storage_.bindBoiler(boiler, typeId, [link](const ErrRecord &error) {
                return DemoAcquisition::configFailedMessage(link, error);
            });
        });
    if (showMessage)
        showMessage(m);
}

void LiveSession::makeValues(LiveRecord &record, const LiveMoment &now)
{
    demo_.makeDemoValues(record, gMeasParams, now.wall);
}

} // namespace live
