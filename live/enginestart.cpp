/*
 * Takes an acquisition from the switch to a running engine and back. The standard start opens the
 * port and listens; the program-as-master start first questions the analyser through a session,
 * then hands the port to the frame link; the demo uses no port. The three meet in
 * beginAcquisition, which tells the sink and sets the engine running, while a sequence that gives
 * up goes through the stop sequence instead. A stop during a start only leaves a request in
 * stopRequested_.
 */
#include "live/engine.h"

#include "analyser/models.h"
#include "analyser/session.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/linksettings.h"
#include "core/translate.h"
#include "live/enginemessages.h"
#include "live/queries.h"

#include <QScopeGuard>

// The start and stop sequences of the acquisition engine: what the start/stop
// switch runs for each acquisition type.
namespace live {

using namespace engine_messages;

namespace {

// The procedure a failure of the start is recorded with.
const QString kStartProcedure = QStringLiteral("Private Sub iSwitch_StartStop");

} // namespace

void AcquisitionEngine::start(AcqType type)
{
    if (running_ || starting_)
        return;
    if (hooks_.listsChosen && !hooks_.listsChosen()) {
        QString text = T(QStringLiteral("err_NoParSelected"),
                         QStringLiteral("Parameter not selected , Please select at least 1 "
                                        "parameter to display before launch acquisition."));
        const QString choose = hooks_.parametersToChoose ? hooks_.parametersToChoose() : QString();
        if (!choose.isEmpty())
            text += QStringLiteral("\r\n") + choose;
        showCritical(text);
        return;
    }
    starting_ = true;
    stopRequested_ = false;
    // Clears starting_ on each way out, an exception included; left set, it would turn away the
    // next start and reduce stop() to a mere request.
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
        // session_ is set only while startPCMaster runs, and that start closes the session itself
        // once its query has ended.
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
    // With no type stored yet (0) the protocol stays null and the acquisition starts without one.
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
        abortShowingFailure();
        return;
    }
    beginAcquisition(atStandard, now);
}

void AcquisitionEngine::startPCMaster()
{
    AnalyserSession session;
    session_ = &session;
    // Declared after the session, so it runs first on the way out: session_ is null before the
    // session is destroyed, and stop() cannot reach a dead object.
    const auto forget = qScopeGuard([this] { session_ = nullptr; });
    const LinkSettings settings = CurrentLinkSettings();

    quint8 typeId = 0;
    std::array<AuxConfig, 2> aux{};
    InstrumentPtr protocol;
    try {
        session.open(settings);
        typeId = getidfrominstrument(session);
        // Tested before the type, because a query the user cut short may also give 0 and would
        // then be shown as a timeout.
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
        // The extended set's aux configuration is read while the session still holds the port; for
        // the basic set aux stays empty, and the cells are read later through the frame link.
        if (usesExtendedLiveSet(typeId))
            aux = readAuxConfig(session, typeId, protocol);
        else
            protocol = CreateInstrumentProtocol(typeId);
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), kStartProcedure);
        // One try at local mode, the control closed, the claim given back.
        session.release();
        if (stopRequested_)
            gErr = ErrRecord(); // the user's own stop: nothing to show
        abortShowingFailure();
        return;
    }

    extendedSet_ = usesExtendedLiveSet(typeId);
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
    // The cell codes just read into record_ must survive, so this is the reset that spares them;
    // resetAcquisitionState would empty them here.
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
    abortShowingFailure();
    return false;
}

void AcquisitionEngine::startDemo()
{
    resetAcquisitionState();
    state_ = esAcquiring;
    // The 13 stays in the engine: after a demo begun with 0, storedTypeId() returns 13.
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
    // Comes after beginAcquisition, so the provider finds the type and start time filled in, and
    // before the timer, so the first tick finds the record configured.
    if (demo_)
        demo_->configure(record_, acquisition_);
    clock_->startTimer(LiveTimer::Demo);
    setPanel(spAnalyser, [] {
        return T(QStringLiteral("msg_status"), QStringLiteral("Status")) + QStringLiteral(" : ")
               + T(QStringLiteral("msg_NotAvailable"), QStringLiteral("Not Available"));
    });
}

void AcquisitionEngine::beginAcquisition(AcqType type, const LiveMoment &now)
{
    acquisition_.type = type;
    acquisition_.extendedSet = extendedSet_;
    acquisition_.start = now;
    acquisition_.registrationSec = times_.registrationSec;
    // Both intervals count from the start, as if a data set had come then: from a start at 5000
    // ms, the 3 seconds of kQuietNoteSec run out at 8000.
    lastSampleMs_ = now.ms;
    lastSetMs_ = now.ms;
    typeTaken_ = false;
    if (sink_)
        sink_->acquisitionStarted(acquisition_);
    clock_->startTimer(LiveTimer::Run);
    setRunning(true);
}

void AcquisitionEngine::abortShowingFailure()
{
    // Copied first, since the abort runs the stop sequence and may change gErr; the box then names
    // the failure that caused the abort.
    const ErrRecord failure = gErr;
    abortAcquisition();
    gErr = failure;
    showRecordedFailure();
}

} // namespace live
