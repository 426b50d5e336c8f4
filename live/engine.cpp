/*
 * Runs an acquisition as a state machine (idle, waiting, acquiring) fed by events from the link
 * and by timer ticks. Good frames are decoded into one shared record; once its received flags are
 * complete, the record goes to the sink at the storage interval, and the flags are cleared for the
 * next round. Damaged frames and timeouts are counted against a limit. A depth counter holds back
 * ticks and failure messages while an event is being handled, and stops of a running acquisition
 * end in stopAcquisition, which returns the machine to idle.
 */
#include "live/engine.h"

#include "analyser/session.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/translate.h"
#include "live/enginemessages.h"
#include "live/queries.h"
#include "live/statustext.h"
#include "platform/error.h"

namespace live {

using namespace engine_messages;

namespace {

constexpr std::array<QPair<quint8, quint8>, 2> kBasicCycle = {{{0x01, 0x00}, {0x02, 0x00}}};
constexpr std::array<QPair<quint8, quint8>, 6> kExtendedCycle = {
    {{0x03, 0x00}, {0x01, 0x00}, {0x02, 0x00}, {0x01, 0x01}, {0x04, 0x00}, {0x0A, 0x00}}};

} // namespace

AcquisitionEngine::AcquisitionEngine(std::unique_ptr<LiveLink> link,
                                     std::unique_ptr<LiveClock> clock, QObject *parent)
    : QObject(parent), link_(std::move(link)), clock_(std::move(clock))
{
    // These callbacks capture this, so the destructor has to take them back before the members go.
    link_->setEvents({[this](EngineEvent e) { Engine(e); }, [this] { return dataSetIsComplete(); }});
    clock_->setTickHandler([this](LiveTimer t) { onTimer(t); });
}

AcquisitionEngine::~AcquisitionEngine()
{
    // The callbacks are cut first, so that aborting the session or closing the port cannot call
    // into an engine being destroyed. The sink is not owned and is used here: it must outlive the
    // engine or be detached with setSink(nullptr) before.
    clock_->setTickHandler(nullptr);
    link_->setEvents({});
    if (sink_) {
        sink_->setFailureHandler({});
        sink_->setStoredHandler({});
    }
    if (session_)
        session_->abort();
    link_->setPortOpen(false);
}

void AcquisitionEngine::setSink(LiveSink *sink)
{
    // The previous sink would otherwise go on reporting its failures and counts to this engine.
    if (sink_) {
        sink_->setFailureHandler({});
        sink_->setStoredHandler({});
    }
    sink_ = sink;
    if (sink_) {
        sink_->setFailureHandler([this](const SinkFailure &f) { sinkFailed(f); });
        // The count of rows stored follows the storage's answers, not the
        // next tick of the status bar: a row written after the last tick,
        // or after the stop, is counted all the same.
        sink_->setStoredHandler([this] { showStoredCount(); });
    }
}

template <typename F> void AcquisitionEngine::inEvent(F &&f)
{
    // The depth is restored on both ways out; left too high, it would block every later tick. Only
    // the outermost event delivers queued failures, and when it throws they stay queued for the
    // next delivery.
    ++eventDepth_;
    try {
        f();
    } catch (...) {
        --eventDepth_;
        throw;
    }
    --eventDepth_;
    if (eventDepth_ == 0)
        deliverFailures();
}


// ---------------------------------------------------------- state machine

void AcquisitionEngine::Engine(EngineEvent event)
{
    // Events may nest: one raised while another runs is handled at once, whereas timer ticks are
    // dropped until the depth is back at 0.
    inEvent([&] { handleEvent(event); });
}

void AcquisitionEngine::handleEvent(EngineEvent event)
{
    switch (state_) {
    case esIdle:
        // Idle answers only evStart, so an event that comes late, after a stop, changes nothing.
        // When the port does not open, the state stays idle and the receive timeout is not
        // started.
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
            // The state changes first and the same event is handled again, so the waiting bytes
            // are read in this tick rather than the next.
            state_ = esAcquiring;
            handleEvent(evCharsReceived);
            return;
        case evFirstData:
            restartTimeout();
            state_ = esAcquiring;
            return;
        case evTimeout:
            // The limit is tested before the count goes up: with a limit of 3, three timeouts are
            // counted and the fourth stops the acquisition.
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
            // The receiver is restarted only when the link reports that it could not
            // resynchronise.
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

bool AcquisitionEngine::isMeasuresFrame(const Package &package) const
{
    static const int extendedKey = 0x86 * 255 + 0x00;
    static const int basicKey = 0x81 * 255 + 0x00;
    // The keys (34170 extended, 32895 basic) have to be built as dispatchKey builds its own. If
    // they stopped matching, setUndecodable_ would stay set from cycle to cycle and later
    // undecodable sets would not be counted.
    return dispatchKey(package) == (extendedSet_ ? extendedKey : basicKey);
}

void AcquisitionEngine::onGoodPackage()
{
    const Package package = link_->currentPackage();
    // A cycle of the analyser's frames begins with its measures frame: the
    // frames of one cycle that cannot be decoded count as one set.
    if (isMeasuresFrame(package))
        setUndecodable_ = false;
    const QDateTime wall = clock_->wallNow();
    const Decoding d = extendedSet_ ? dispatchExtendedPackage(package, record_, wall)
                                    : dispatchBasicPackage(package, record_, wall);
    // The receiver is restarted whatever the decoding gave, so each of the returns below leaves it
    // ready for the next frame.
    link_->restartReceiver();
    // The status is captured by value because the text function is kept and called again by
    // retranslatePanels, long after this frame.
    if (d.status)
        setPanel(spAnalyser, [status = *d.status] { return analyserStatusText(status); });
    switch (d.result) {
    case DecodeResult::Malformed:
        // A frame whose values cannot be taken is no data: it counts toward
        // the error limit like a damaged one, and its data set as one that
        // cannot be decoded, which no good frame but a complete data set
        // forgives.
        if (!setUndecodable_) {
            // This count has its own test, passed on as reached, because good frames set
            // errorCount_ back to 0: one bad frame in each cycle would never bring errorCount_ to
            // the limit.
            if (undecodableSets_ >= kErrorLimit) {
                errorLimitReached(evBadPackage, true);
                return;
            }
            ++undecodableSets_;
            setUndecodable_ = true;
        }
        if (errorLimitReached(evBadPackage))
            return;
        ++errorCount_;
        return;
    case DecodeResult::UnknownCommand:
        // A frame of no data set (the analyser's other unit polling on the
        // line, a command the frame set does not have): neither data nor a
        // fault, so it neither clears the errors nor holds off the receive
        // timeout.
        return;
    case DecodeResult::Decoded:
        // Only errors without a decoded frame between them add up.
        errorCount_ = 0;
        restartTimeout();
        return;
    }
}

void AcquisitionEngine::onDataSetComplete()
{
    // Set again with every complete set, since noteQuietLine may have replaced the text meanwhile.
    setPanel(spStatus, &inProgressText);
    if (autoStopped())
        return;
    undecodableSets_ = 0;
    lastSetMs_ = clock_->nowMs();
    const bool hold = record_.measure.statusHold;
    // Taken once, before this set can be stored, so the whole method treats it alike. Without a
    // sink the count is 0, and every set then passes as the first.
    const bool nothingStored = recordCount() == 0;
    // Several sets can arrive before a row is counted; typeTaken_ keeps the type from being taken
    // again for each of them.
    if (storedTypeId_ == 0 && nothingStored && !hold && !typeTaken_) {
        // The boiler had no analyser type: the first data set names it.
        typeTaken_ = true;
        acquisition_.typeId = record_.measure.typeId;
        acquisition_.protocol = CreateInstrumentProtocol(acquisition_.typeId);
        if (hooks_.reloadLists)
            hooks_.reloadLists();
        setChart();
        if (state_ == esIdle)
            return; // stopped meanwhile
    }
    if (!hold && nothingStored && sink_ && !sink_->checkFirstDataSet(record_, acquisition_)) {
        abortAcquisition();
        return;
    }
    const LiveMoment now = clock_->now();
    // The storage tick: the record as it stands, the latest frame of each
    // kind. Until the tick the received flags stay set, so every further
    // good frame completes the data set again; the tick clears them.
    if (nothingStored || now.ms >= lastSampleMs_ + qint64(times_.acqTimeSec) * 1000) {
        // While statusHold is set the sink is not called, but the tick is still used up: the time
        // moves on and the flags are cleared below.
        if (!hold && sink_ && !sink_->dataSetComplete(record_, acquisition_, now)) {
            SinkFailure failure;
            failure.error = gErr;
            // The global error is moved into the failure and cleared, because a leftover one would
            // make a later stopAcquisition return false.
            gErr = ErrRecord();
            stopShowing(failure);
            return;
        }
        // The interval runs from the sample actually taken: with acqTimeSec 10, a sample at 25300
        // ms makes the next one due from 35300 ms, so a delay is not caught up.
        lastSampleMs_ = now.ms;
        setReceivedFlags(record_, false);
    }
}

void AcquisitionEngine::sinkFailed(const SinkFailure &failure)
{
    failures_.append(failure);
    // Inside an event the failure only waits in the list; inEvent delivers it when the outermost
    // event ends.
    if (eventDepth_ == 0)
        deliverFailures();
}

void AcquisitionEngine::deliverFailures()
{
    while (!failures_.isEmpty() && eventDepth_ == 0) {
        // The entry leaves the list before its box opens, so a failure reported while the box is
        // open is appended and shown after it.
        const SinkFailure f = failures_.takeFirst();
        ++eventDepth_; // a tick inside the box waits
        try {
            stopShowing(f);
        } catch (...) {
            --eventDepth_;
            throw;
        }
        --eventDepth_;
    }
}

void AcquisitionEngine::stopShowing(const SinkFailure &failure)
{
    // A failure can arrive after the stop, for instance from a row still being written; it is then
    // shown without stopping again.
    const bool running = running_ || state_ != esIdle;
    if (failure.refusal.isEmpty() && failure.error.Number != 0) {
        const auto saving = [] {
            return T(QStringLiteral("msg_DBMeasSavingFailed"),
                     QStringLiteral("Error saving value."));
        };
        // Said in the status bar, then the stop gives it its idle text.
        if (running)
            setPanel(spStatus, saving);
        if (running)
            abortAcquisition();
        QString text = saving();
        if (!failure.error.Description.isEmpty())
            text += QStringLiteral("\r\n") + failure.error.Description;
        showCritical(text);
        return;
    }
    if (running)
        abortAcquisition();
    showLiveMessage(failure.refusal);
}

void AcquisitionEngine::noteQuietLine()
{
    const qint64 quietMs = clock_->nowMs() - lastSetMs_;
    // The quiet time counts from the last complete data set, not the last frame, so a line that
    // brings only partial sets is reported too. Seconds are cut, not rounded: 12700 ms shows 12.
    if (state_ == esIdle || quietMs < qint64(kQuietNoteSec) * 1000)
        return;
    setPanel(spStatus, [seconds = quietMs / 1000] {
        return T(QStringLiteral("msg_NoDataSet"),
                 QStringLiteral("No values received for %1% s: check the line and the "
                                "acquisition type."),
                 {QString::number(seconds)});
    });
}

bool AcquisitionEngine::errorLimitReached(EngineEvent event, bool reached)
{
    // A return of true means the acquisition has already been stopped and its counters cleared, so
    // callers must leave without counting the error.
    if (!reached && errorCount_ < kErrorLimit)
        return false;
    // Read before the abort, which sets the state to idle. The stop writes its idle text to the
    // status panel, so the timeout text has to be set after it to remain visible.
    const bool acquiring = state_ == esAcquiring;
    abortAcquisition();
    if (event == evTimeout) {
        showCritical(timeoutText());
        if (acquiring)
            setPanel(spStatus, &timeoutText);
    } else {
        showCritical(T(QStringLiteral("err_toomanyBadPackages"),
                       QStringLiteral("Too many errors occured during measures acquisition.")));
    }
    return true;
}

bool AcquisitionEngine::autoStopped()
{
    // Checked only when bytes are waiting or a data set completes; on a silent line the receive
    // timeout is what ends the acquisition. With autoStopSec 60 and a start at 1000 ms, the first
    // check from 61000 ms on stops it.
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
    // The success of opening is read back from the port; the timer that looks for bytes starts
    // only on an open one.
    if (!link_->PortOpen())
        return false;
    clock_->startTimer(LiveTimer::ReceivedChar);
    return true;
}

void AcquisitionEngine::abortAcquisition()
{
    clock_->stopTimer(LiveTimer::ReceivedChar);
    clock_->stopTimer(LiveTimer::Timeout);
    // Resetting first makes the state idle, so an event raised while stopAcquisition closes the
    // port is ignored.
    resetAcquisitionState();
    stopAcquisition();
}

bool AcquisitionEngine::stopAcquisition()
{
    // Remembered here because setRunning(false) clears it before the stored count is refreshed.
    const bool wasRunning = running_;
    link_->setPortOpen(false);
    for (int i = 0; i < kEngineTimerCount; ++i)
        clock_->stopTimer(LiveTimer(i));
    resetAcquisitionState();
    // The state is idle before setRunning emits its signal, so listeners that call back find the
    // engine stopped.
    state_ = esIdle;
    setRunning(false);
    setPanel(spStatus, [] {
        return T(QStringLiteral("msg_PressOn"), QStringLiteral("Press on to start test"));
    });
    if (sink_)
        sink_->acquisitionStopped();
    // The rows stored when it stops, whenever the last tick came; rows
    // still being written are counted when the storage tells them.
    if (wasRunning)
        showStoredCount();
    setRunIcon(0);
    return gErr.Number == 0;
}

void AcquisitionEngine::clearForStart(bool keepCells)
{
    // The start passes true for keepCells, because the record's cells may have been configured
    // before evStart; a stop passes false.
    clearLiveData(*link_, record_, keepCells);
    state_ = esIdle;
    errorCount_ = 0;
    undecodableSets_ = 0;
    setUndecodable_ = false;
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
    // The link asks this through the callback set in the constructor. The flags stay set until the
    // storage tick in onDataSetComplete clears them.
    return extendedSet_ ? allPackagesReceived(record_) : basicPackagesReceived(record_);
}

// ----------------------------------------------------------------- timers

void AcquisitionEngine::onTimer(LiveTimer timer)
{
    // A tick while an event is handled (a box open inside it) waits for the
    // next one: no event runs inside another.
    if (eventDepth_ > 0)
        return;
    try {
        inEvent([&] { onTick(timer); });
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        // Nothing leaves a tick: what failed stops the acquisition and is
        // shown.
        SinkFailure failure;
        failure.error = GetErrorInfo(std::current_exception(),
                                     QStringLiteral("Private Sub Timer_Timer"));
        // An exception without a description still gets a text, so that the box says something.
        if (failure.error.Description.isEmpty())
            failure.error.Description = T(QStringLiteral("err_GenericError"),
                                          QStringLiteral("Undefined Error"));
        failures_.append(failure);
        deliverFailures();
    }
}

void AcquisitionEngine::onTick(LiveTimer timer)
{
    switch (timer) {
    case LiveTimer::ReceivedChar:
        if (link_->bytesWaiting() > 0)
            handleEvent(evCharsReceived);
        return;
    case LiveTimer::AskPack:
        sendNextPoll();
        return;
    case LiveTimer::Timeout:
        handleEvent(evTimeout);
        return;
    case LiveTimer::Demo:
        // Generated values do not pass through the link or the received flags: the set is declared
        // complete directly. The event has an effect only in the acquiring state.
        if (demo_)
            demo_->makeValues(record_, clock_->now());
        handleEvent(evDataSetComplete);
        return;
    case LiveTimer::Run:
        runTick();
        return;
    case LiveTimer::Service:
        Q_EMIT serviceTick();
        return;
    }
}

QPair<quint8, quint8> AcquisitionEngine::pollCommand(bool extended, int step)
{
    // A step past the end wraps round: extended step 7 is 7 % 6 = 1, the command {0x01, 0x00}.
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
    // The step moves on before the sending, so a command whose write fails is not repeated but
    // waits for its turn in the next cycle.
    pollStep_ = (pollStep_ + 1) % pollCycleLength(extendedSet_);
    try {
        link_->askPackage(command.second, command.first);
    } catch (const platform::Error &) {
        // A line that cannot be written brings no replies: the receive
        // timeout counts them and stops the acquisition.
    }
}

QString AcquisitionEngine::elapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    // Hours wrap at a full day: 90061000 ms, which is 25 h 1 min 1 s, gives 01:01:01.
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
    // The icon runs through 1, 2, 3, 4 and back to 1; 0 is the stopped one, from which the first
    // tick leads to 1.
    setRunIcon(runIcon_ % 4 + 1);
    const int samples = hooks_.chartSamples ? hooks_.chartSamples() : 0;
    setPanel(spChartSamples, [samples] {
        return T(QStringLiteral("msg_ChartSamples"), QStringLiteral("Graph Samples"))
               + QStringLiteral(" : ") + QString::number(samples);
    });
    showStoredCount();
    setPanel(spElapsed, [elapsed = elapsedText(clock_->nowMs() - acquisition_.start.ms)] {
        return T(QStringLiteral("msg_ElapsedTime"), QStringLiteral("Elapsed Time"))
               + QStringLiteral(" : ") + elapsed;
    });
    if (acquisition_.type != atDemo)
        noteQuietLine();
}

// ----------------------------------------------------------------- helpers

void AcquisitionEngine::showStoredCount()
{
    // The count is captured as a number, so a later change of language rebuilds the label around
    // the same figure.
    setPanel(spRecorded, [stored = sink_ ? sink_->storedCount() : 0] {
        return T(QStringLiteral("msg_RecordedSamples"), QStringLiteral("Recorded Samples"))
               + QStringLiteral(" : ") + QString::number(stored);
    });
}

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

void AcquisitionEngine::setPanel(int panel, PanelText text)
{
    if (panel < spStatus || panel > spElapsed || !text)
        return;
    // The function is kept beside its result so that the text can be built again in another
    // language; an empty function is refused above because it is called here.
    panelTexts_[size_t(panel)] = std::move(text);
    panels_[size_t(panel)] = panelTexts_[size_t(panel)]();
    Q_EMIT panelChanged(panel, panels_[size_t(panel)]);
}

void AcquisitionEngine::retranslatePanels()
{
    for (int panel = spStatus; panel <= spElapsed; ++panel)
        if (panelTexts_[size_t(panel)])
            setPanel(panel, panelTexts_[size_t(panel)]);
}

QString AcquisitionEngine::inProgressText()
{
    return T(QStringLiteral("msg_AcquisitionInProgress"),
             QStringLiteral("Acquisition in progress. Press stop to finish."));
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
    // Without a hook there is no chart to prepare, and that counts as success.
    return hooks_.setChart ? hooks_.setChart() : true;
}

} // namespace live
