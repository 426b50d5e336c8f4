#include "live/engine.h"

#include "analyser/portclaim.h"
#include "analyser/session.h"
#include "core/errors.h"
#include "core/linksettings.h"
#include "core/translate.h"
#include "live/queries.h"
#include "live/statustext.h"
#include "platform/dialogs.h"
#include "core/app.h"

#include <QScopeGuard>

namespace live {

namespace {

constexpr std::array<QPair<quint8, quint8>, 2> kBasicCycle = {{{0x01, 0x00}, {0x02, 0x00}}};
constexpr std::array<QPair<quint8, quint8>, 6> kExtendedCycle = {
    {{0x03, 0x00}, {0x01, 0x00}, {0x02, 0x00}, {0x01, 0x01}, {0x04, 0x00}, {0x0A, 0x00}}};

// The analysers polled with the extended frame set.
bool extendedType(quint8 typeId)
{
    return typeId == 12 || typeId == 13;
}

// The procedure a failure of the start is recorded with.
const QString kStartProcedure = QStringLiteral("Private Sub iSwitch_StartStop");

void showCritical(const QString &text)
{
    platform::showMessage(text, platform::Icon::Critical);
}

QString timeoutText()
{
    return T(QStringLiteral("err_AcqTimeout"),
             QStringLiteral("Timeout error during measures acquisition."));
}

// Shows the failure the error record holds (and clears it); a port that
// another user holds is named in the user's language.
void showRecordedFailure()
{
    if (gErr.Number == kErrPortInUse)
        gErr.Description = T(QLatin1String(kPortInUseKey),
                             QStringLiteral("The serial port is in use by another transfer or acquisition"));
    sendErrorMessagge(QString());
}

} // namespace

AcquisitionEngine::AcquisitionEngine(std::unique_ptr<LiveLink> link,
                                     std::unique_ptr<LiveClock> clock, QObject *parent)
    : QObject(parent), link_(std::move(link)), clock_(std::move(clock))
{
    link_->setEvents({[this](EngineEvent e) { Engine(e); }, [this] { return dataSetIsComplete(); }});
    clock_->setTickHandler([this](LiveTimer t) { onTimer(t); });
}

AcquisitionEngine::~AcquisitionEngine()
{
    clock_->setTickHandler(nullptr);
    link_->setEvents({});
    if (session_)
        session_->abort();
    link_->setPortOpen(false);
}

// ------------------------------------------------------------ the switch

void AcquisitionEngine::start(AcqType type)
{
    if (running_ || starting_)
        return;
    if (hooks_.listsChosen && !hooks_.listsChosen()) {
        showCritical(T(QStringLiteral("err_NoParSelected"),
                       QStringLiteral("Parameter not selected , Please select at least 1 "
                                      "parameter to display before launch acquisition.")));
        return;
    }
    starting_ = true;
    stopRequested_ = false;
    const auto done = qScopeGuard([this] { starting_ = false; });
    switch (type) {
    case atStandard:
        startStandard();
        break;
    case atPCMaster:
        startPCMaster();
        break;
    case atDemo:
        startDemo();
        break;
    }
}

void AcquisitionEngine::stop()
{
    if (starting_) {
        // The start ends at its next step (a waiting query at once).
        stopRequested_ = true;
        if (session_)
            session_->abort();
        return;
    }
    Engine(evStop);
    stopAcquisition();
    acquisition_.protocol.reset();
}

void AcquisitionEngine::startStandard()
{
    extendedSet_ = true;
    acquisition_ = LiveAcquisition();
    acquisition_.typeId = storedTypeId_;
    acquisition_.protocol = storedTypeId_ ? CreateInstrumentProtocol(storedTypeId_) : nullptr;
    if (!setChart()) {
        Engine(evStop);
        stopAcquisition();
        return;
    }
    const LiveMoment now = clock_->now();
    Engine(evStart);
    if (state_ != esWaiting) {
        // The port could not be opened: the error record says why.
        const ErrRecord failure = gErr;
        abortAcquisition();
        gErr = failure;
        showRecordedFailure();
        return;
    }
    beginAcquisition(atStandard, now);
}

void AcquisitionEngine::startPCMaster()
{
    AnalyserSession session;
    session_ = &session;
    const auto forget = qScopeGuard([this] { session_ = nullptr; });
    const LinkSettings settings = CurrentLinkSettings();

    quint8 typeId = 0;
    std::array<AuxConfig, 2> aux{};
    InstrumentPtr protocol;
    try {
        session.open(settings);
        typeId = getidfrominstrument(session);
        if (stopRequested_) {
            session.release();
            abortAcquisition();
            return;
        }
        if (typeId == 0) {
            session.release();
            abortAcquisition();
            showCritical(timeoutText());
            return;
        }
        resetAcquisitionState();
        if (extendedType(typeId))
            aux = readAuxConfig(session, typeId, protocol);
        else
            protocol = CreateInstrumentProtocol(typeId);
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), kStartProcedure);
        // One try at local mode, the control closed, the claim given back.
        session.release();
        const ErrRecord failure = gErr;
        abortAcquisition();
        gErr = failure;
        if (stopRequested_)
            gErr = ErrRecord(); // the user's own stop
        showRecordedFailure();
        return;
    }

    extendedSet_ = extendedType(typeId);
    link_->setInstrumentTypeId(typeId);
    if (!openLinkAfterSession(session))
        return;
    if (!extendedSet_) {
        if (!CheckFirmware(*link_)) {
            abortAcquisition();
            showCritical(T(QStringLiteral("err_IncompatibleFirmware"),
                           QStringLiteral("The firmware release installed in your instruments is "
                                          "not compatible with this function.")));
            return;
        }
        if (!readCellConfig(*link_, record_)) {
            abortAcquisition();
            showCritical(timeoutText());
            return;
        }
        record_.cellConfigRead = true;
    }
    resetPackageState();
    acquisition_ = LiveAcquisition();
    acquisition_.typeId = typeId;
    acquisition_.protocol = protocol;
    acquisition_.aux = aux;
    if (stopRequested_ || !setChart()) {
        Engine(evStop);
        stopAcquisition();
        return;
    }
    const LiveMoment now = clock_->now();
    Engine(evStart);
    if (state_ != esWaiting) {
        abortAcquisition();
        return;
    }
    beginAcquisition(atPCMaster, now);
    clock_->startTimer(LiveTimer::AskPack);
}

bool AcquisitionEngine::openLinkAfterSession(AnalyserSession &session)
{
    // The session's control is closed before the frame link opens the same
    // port; the claim goes with it, so nobody slips in between.
    link_->adoptClaim(session.releaseKeepingClaim());
    link_->setPortOpen(true);
    if (link_->PortOpen())
        return true;
    const ErrRecord failure = gErr;
    abortAcquisition();
    gErr = failure;
    showRecordedFailure();
    return false;
}

void AcquisitionEngine::startDemo()
{
    resetAcquisitionState();
    state_ = esAcquiring;
    if (storedTypeId_ == 0)
        storedTypeId_ = 13;
    record_.measure.typeId = storedTypeId_;
    acquisition_ = LiveAcquisition();
    acquisition_.typeId = storedTypeId_;
    acquisition_.protocol = CreateInstrumentProtocol(storedTypeId_);
    if (!setChart()) {
        stopAcquisition();
        return;
    }
    if (hooks_.reloadLists)
        hooks_.reloadLists();
    const LiveMoment now = clock_->now();
    beginAcquisition(atDemo, now);
    if (demo_)
        demo_->configure(record_, acquisition_);
    clock_->startTimer(LiveTimer::Demo);
    setPanel(spAnalyser, T(QStringLiteral("msg_status"), QStringLiteral("Status")) +
                             QStringLiteral(" : ") +
                             T(QStringLiteral("msg_NotAvailable"), QStringLiteral("Not Available")));
}

void AcquisitionEngine::beginAcquisition(AcqType type, const LiveMoment &now)
{
    acquisition_.type = type;
    acquisition_.extendedSet = extendedSet_;
    acquisition_.start = now;
    acquisition_.registrationSec = times_.registrationSec;
    lastSampleMs_ = now.ms;
    typeTaken_ = false;
    if (sink_)
        sink_->acquisitionStarted(acquisition_);
    clock_->startTimer(LiveTimer::Run);
    setRunning(true);
}

// ---------------------------------------------------------- state machine

void AcquisitionEngine::Engine(EngineEvent event)
{
    switch (state_) {
    case esIdle:
        if (event == evStart) {
            resetPackageState();
            if (startReceive()) {
                restartTimeout();
                state_ = esWaiting;
            }
        }
        return;
    case esWaiting:
        switch (event) {
        case evStop:
            stopAcquisition();
            return;
        case evCharsReceived:
            state_ = esAcquiring;
            Engine(evCharsReceived);
            return;
        case evFirstData:
            restartTimeout();
            state_ = esAcquiring;
            return;
        case evTimeout:
            if (errorLimitReached(event))
                return;
            ++errorCount_;
            return;
        default:
            return;
        }
    case esAcquiring:
        switch (event) {
        case evStop:
            stopAcquisition();
            return;
        case evCharsReceived:
            if (!autoStopped())
                link_->getPackage();
            return;
        case evGoodPackage:
            onGoodPackage();
            return;
        case evBadPackage:
            if (errorLimitReached(event))
                return;
            if (!link_->resyncPackage())
                link_->restartReceiver();
            ++errorCount_;
            return;
        case evDataSetComplete:
            onDataSetComplete();
            return;
        case evTimeout:
            if (errorLimitReached(event))
                return;
            restartTimeout();
            link_->restartReceiver();
            ++errorCount_;
            return;
        default:
            return;
        }
    }
}

void AcquisitionEngine::onGoodPackage()
{
    const Package package = link_->currentPackage();
    const QDateTime wall = clock_->wallNow();
    const Decoding d = extendedSet_ ? dispatchExtendedPackage(package, record_, wall)
                                    : dispatchBasicPackage(package, record_, wall);
    link_->restartReceiver();
    if (d.status)
        setPanel(spAnalyser, analyserStatusText(*d.status));
    if (d.result == DecodeResult::Malformed) {
        // A frame whose values cannot be taken is no data: it counts toward
        // the error limit like a damaged one, so that a line of such frames
        // cannot keep an acquisition running on nothing.
        if (errorLimitReached(evBadPackage))
            return;
        ++errorCount_;
        return;
    }
    errorCount_ = 0;
    restartTimeout();
}

void AcquisitionEngine::onDataSetComplete()
{
    setPanel(spStatus, T(QStringLiteral("msg_AcquisitionInProgress"),
                         QStringLiteral("Acquisition in progress. Press stop to finish.")));
    if (autoStopped())
        return;
    const bool hold = record_.measure.statusHold;
    const bool nothingStored = recordCount() == 0;
    if (storedTypeId_ == 0 && nothingStored && !hold && !typeTaken_) {
        // The boiler had no analyser type: the first data set names it.
        typeTaken_ = true;
        acquisition_.typeId = record_.measure.typeId;
        acquisition_.protocol = CreateInstrumentProtocol(acquisition_.typeId);
        if (hooks_.reloadLists)
            hooks_.reloadLists();
        setChart();
    }
    if (!hold && nothingStored && sink_ && !sink_->checkFirstDataSet(record_, acquisition_)) {
        abortAcquisition();
        return;
    }
    const LiveMoment now = clock_->now();
    if (!nothingStored && now.ms < lastSampleMs_ + qint64(times_.acqTimeSec) * 1000)
        return;
    if (!hold && sink_ && !sink_->dataSetComplete(record_, acquisition_, now)) {
        sendErrorMessagge(QStringLiteral("msg_DBMeasSavingFailed"));
        setPanel(spStatus, T(QStringLiteral("msg_DBMeasSavingFailed"), QStringLiteral("Error saving value.")));
        abortAcquisition();
    }
    lastSampleMs_ = now.ms;
    setReceivedFlags(record_, false);
}

bool AcquisitionEngine::errorLimitReached(EngineEvent event)
{
    if (errorCount_ < kErrorLimit)
        return false;
    const bool acquiring = state_ == esAcquiring;
    abortAcquisition();
    if (event == evTimeout) {
        showCritical(timeoutText());
        if (acquiring)
            setPanel(spStatus, timeoutText());
    } else {
        showCritical(T(QStringLiteral("err_toomanyBadPackages"),
                       QStringLiteral("Too many errors occured during measures acquisition.")));
    }
    return true;
}

bool AcquisitionEngine::autoStopped()
{
    if (!times_.autoStop ||
        clock_->nowMs() - acquisition_.start.ms < qint64(times_.autoStopSec) * 1000)
        return false;
    abortAcquisition();
    showCritical(T(QStringLiteral("msg_AutoStopped"), QStringLiteral("Acquisition stopped.")));
    return true;
}

bool AcquisitionEngine::startReceive()
{
    link_->setPortOpen(true);
    if (!link_->PortOpen())
        return false;
    clock_->startTimer(LiveTimer::ReceivedChar);
    return true;
}

void AcquisitionEngine::abortAcquisition()
{
    clock_->stopTimer(LiveTimer::ReceivedChar);
    clock_->stopTimer(LiveTimer::Timeout);
    resetAcquisitionState();
    stopAcquisition();
}

bool AcquisitionEngine::stopAcquisition()
{
    link_->setPortOpen(false);
    for (int i = 0; i < kLiveTimerCount; ++i)
        clock_->stopTimer(LiveTimer(i));
    resetAcquisitionState();
    state_ = esIdle;
    setRunning(false);
    setPanel(spStatus, T(QStringLiteral("msg_PressOn"), QStringLiteral("Press on to start test")));
    if (sink_)
        sink_->acquisitionStopped();
    setRunIcon(0);
    return gErr.Number == 0;
}

void AcquisitionEngine::clearForStart(bool keepCells)
{
    clearLiveData(*link_, record_, keepCells);
    state_ = esIdle;
    errorCount_ = 0;
    pollStep_ = 0;
}

void AcquisitionEngine::resetAcquisitionState()
{
    clearForStart(false);
}

void AcquisitionEngine::resetPackageState()
{
    clearForStart(true);
}

void AcquisitionEngine::restartTimeout()
{
    clock_->startTimer(LiveTimer::Timeout);
}

bool AcquisitionEngine::dataSetIsComplete() const
{
    return extendedSet_ ? allPackagesReceived(record_) : basicPackagesReceived(record_);
}

// ----------------------------------------------------------------- timers

void AcquisitionEngine::onTimer(LiveTimer timer)
{
    switch (timer) {
    case LiveTimer::ReceivedChar:
        if (link_->bytesWaiting() > 0)
            Engine(evCharsReceived);
        return;
    case LiveTimer::AskPack:
        sendNextPoll();
        return;
    case LiveTimer::Timeout:
        Engine(evTimeout);
        return;
    case LiveTimer::Demo:
        if (demo_)
            demo_->makeValues(record_, clock_->now());
        Engine(evDataSetComplete);
        return;
    case LiveTimer::Run:
        runTick();
        return;
    }
}

QPair<quint8, quint8> AcquisitionEngine::pollCommand(bool extended, int step)
{
    if (extended)
        return kExtendedCycle[size_t(step) % kExtendedCycle.size()];
    return kBasicCycle[size_t(step) % kBasicCycle.size()];
}

int AcquisitionEngine::pollCycleLength(bool extended)
{
    return extended ? int(kExtendedCycle.size()) : int(kBasicCycle.size());
}

void AcquisitionEngine::sendNextPoll()
{
    const QPair<quint8, quint8> command = pollCommand(extendedSet_, pollStep_);
    pollStep_ = (pollStep_ + 1) % pollCycleLength(extendedSet_);
    try {
        link_->askPackage(command.second, command.first);
    } catch (...) {
        // A line that cannot be written brings no replies: the receive
        // timeout counts them and stops the acquisition.
    }
}

QString AcquisitionEngine::elapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    const qint64 h = (seconds / 3600) % 24;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

void AcquisitionEngine::runTick()
{
    setRunIcon(runIcon_ % 4 + 1);
    const int samples = hooks_.chartSamples ? hooks_.chartSamples() : 0;
    setPanel(spChartSamples, T(QStringLiteral("msg_ChartSamples"), QStringLiteral("Graph Samples")) +
                                 QStringLiteral(" : ") + QString::number(samples));
    setPanel(spRecorded, T(QStringLiteral("msg_RecordedSamples"), QStringLiteral("Recorded Samples")) +
                             QStringLiteral(" : ") + QString::number(recordCount()));
    setPanel(spElapsed, T(QStringLiteral("msg_ElapsedTime"), QStringLiteral("Elapsed Time")) +
                            QStringLiteral(" : ") +
                            elapsedText(clock_->nowMs() - acquisition_.start.ms));
}

// ----------------------------------------------------------------- helpers

void AcquisitionEngine::setRunning(bool running)
{
    if (running_ == running)
        return;
    running_ = running;
    Q_EMIT runningChanged(running);
}

void AcquisitionEngine::setRunIcon(int icon)
{
    if (runIcon_ == icon)
        return;
    runIcon_ = icon;
    Q_EMIT runIconChanged(icon);
}

void AcquisitionEngine::setPanel(int panel, const QString &text)
{
    if (panel < spStatus || panel > spElapsed)
        return;
    panels_[size_t(panel)] = text;
    Q_EMIT panelChanged(panel, text);
}

QString AcquisitionEngine::panelText(int panel) const
{
    if (panel < spStatus || panel > spElapsed)
        return QString();
    return panels_[size_t(panel)];
}

int AcquisitionEngine::recordCount() const
{
    return sink_ ? sink_->recordCount() : 0;
}

bool AcquisitionEngine::setChart()
{
    return hooks_.setChart ? hooks_.setChart() : true;
}

} // namespace live
