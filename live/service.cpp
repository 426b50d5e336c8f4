/*
 * Runs two jobs on the acquisition engine's link, one at a time: the diagnostic, which reads the
 * analyser's range table block by block, and the autozero. Both are step machines driven by the
 * engine's service tick; enter stamps the time of each step and inStep measures against it, so
 * nothing here sleeps between steps. The diagnostic needs an idle engine and opens and closes the
 * port through it, while the autozero needs a running acquisition. Every job ends through end,
 * which stops the timer and reports the service free.
 */
#include "live/service.h"

#include "live/queries.h"
#include "platform/error.h"

namespace live {

namespace {

// "-", the label "A"index right-aligned in 3, the value right-aligned in 12.
QString diagnosticEntry(int index, qint32 value)
{
    // Index 3 with value 57 gives "-", " A3" and ten spaces before "57", 16 characters in all.
    // Longer labels are not cut, so from A100 on an entry grows wider.
    return QLatin1Char('-') + (QLatin1Char('A') + QString::number(index)).rightJustified(3) +
           QString::number(value).rightJustified(12);
}

} // namespace

QString diagnosticText(const std::array<qint32, kRangeCount> &table)
{
    QString text;
    // Two entries share a line; the inner test leaves the second out when the count is odd.
    for (int i = 0; i < kRangeCount; i += 2) {
        text += diagnosticEntry(i, table[size_t(i)]);
        if (i + 1 < kRangeCount)
            text += QStringLiteral("     ") + diagnosticEntry(i + 1, table[size_t(i + 1)]);
        text += QStringLiteral("\r\n");
    }
    return text;
}

AnalyserService::AnalyserService(AcquisitionEngine &engine, QObject *parent)
    : QObject(parent), engine_(engine)
{
    connect(&engine_, &AcquisitionEngine::serviceTick, this, &AnalyserService::onTick);
    // The end of the acquisition (the switch, the automatic stop, the error
    // limit) ends the autozero's waits: no 8103 goes after it.
    connect(&engine_, &AcquisitionEngine::runningChanged, this, [this](bool running) {
        if (!running && job_ == Job::Autozero)
            abort();
    });
}

AnalyserService::~AnalyserService()
{
    // Signals are blocked first so that busyChanged from abort reaches no slot while this object
    // is being destroyed.
    blockSignals(true);
    abort();
}

bool AnalyserService::startDiagnostic()
{
    if (busy() || engine_.isRunning() || engine_.isStarting() || engine_.engineState() != esIdle)
        return false;
    job_ = Job::Diagnostic;
    Q_EMIT busyChanged(true);
    // The engine listens: the receive state reset, the port opened.
    engine_.Engine(evStart);
    if (engine_.engineState() != esWaiting) {
        // The port cannot be opened (the error record says why): nothing
        // can answer.
        finishDiagnostic(false);
        // True means the job was accepted: the failure has already been reported by
        // diagnosticFinished, before this call returns.
        return true;
    }
    enter(Step::PauseBeforeIdentify);
    engine_.clock().startTimer(LiveTimer::Service);
    return true;
}

bool AnalyserService::startAutozero()
{
    if (busy() || !engine_.isRunning())
        return false;
    const LiveMeasure &m = engine_.record().measure;
    if (m.instrumentState != 0 || m.statusWord1 != 0 || m.autozeroFlag == 1)
        return false;
    // The request goes out before the job is set, so a failed write leaves the service idle with
    // no signal sent.
    if (!sendRequest(0x03, 0x82))
        return false;
    job_ = Job::Autozero;
    enter(Step::LeaveWait);
    engine_.clock().startTimer(LiveTimer::Service);
    Q_EMIT busyChanged(true);
    return true;
}

void AnalyserService::abort()
{
    if (!busy())
        return;
    // Only the diagnostic started the engine itself, so only then is it stopped; an autozero
    // leaves the acquisition running. No diagnosticFinished follows an abort.
    if (job_ == Job::Diagnostic)
        engine_.Engine(evStop);
    end();
}

void AnalyserService::onTick()
{
    if (busy())
        advance();
}

bool AnalyserService::advance()
{
    // Repeats while the step changes, so a step whose condition is already met is passed within
    // the same tick. It stops when a step has to wait or the job has ended.
    for (;;) {
        const Step before = step_;
        const bool going = job_ == Job::Diagnostic ? advanceDiagnostic() : advanceAutozero();
        if (!going || step_ == before)
            return going;
    }
}

bool AnalyserService::advanceDiagnostic()
{
    // Tested before any step, so that no request is sent and no flag awaited once the engine has
    // stopped.
    if (engine_.engineState() == esIdle) {
        // The engine stopped by itself (its error limit): no more replies.
        finishDiagnostic(false);
        return false;
    }
    switch (step_) {
    case Step::PauseBeforeIdentify:
        if (inStep() < kPauseMs)
            return true;
        if (!IdentifyInstrument(engine_.link())) {
            finishDiagnostic(false);
            return false;
        }
        enter(Step::PauseAfterIdentify);
        return true;
    case Step::PauseAfterIdentify:
    case Step::BlockGap:
        if (inStep() < (step_ == Step::BlockGap ? kBlockGapMs : kPauseMs))
            return true;
        // Block b is asked by 0F00 - b00 and answered by 8F00 - b00.
        if (!sendRequest(0x00, quint8(0x0F - block_))) {
            finishDiagnostic(false);
            return false;
        }
        enter(Step::BlockWait);
        return true;
    case Step::BlockWait:
        // The flag is looked at before the time limit, so a reply that is already there counts
        // even when the tick comes late.
        if (engine_.record().rangeFlags[size_t(block_)]) {
            if (block_ == kRangeBlocks - 1) {
                finishDiagnostic(true);
                return false;
            }
            ++block_;
            enter(Step::BlockGap);
            return true;
        }
        if (inStep() > kBlockWaitMs) {
            finishDiagnostic(false);
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool AnalyserService::advanceAutozero()
{
    if (!engine_.isRunning()) {
        end();
        return false;
    }
    const bool idleWord = engine_.record().measure.statusWord2 == kAutozeroIdleWord;
    switch (step_) {
    case Step::LeaveWait:
        // Waits for the status word to leave its idle value, which shows that the autozero has
        // begun. If it never does, the time limit moves on, and the next step then passes at once
        // because the word is still idle.
        if (idleWord && inStep() < kLeaveWaitMs)
            return true;
        enter(Step::ReturnWait);
        return true;
    case Step::ReturnWait:
        // The way back to the idle word is limited in time too; on a timeout the closing request
        // is still sent after the pause.
        if (!idleWord && inStep() < kReturnWaitMs)
            return true;
        enter(Step::EndPause);
        return true;
    case Step::EndPause:
        if (inStep() < kEndPauseMs)
            return true;
        sendRequest(0x03, 0x81); // nothing is tested or reported
        end();
        return false;
    default:
        return true;
    }
}

void AnalyserService::enter(Step step)
{
    // The first step of a diagnostic starts the block count again, so a run that broke off at a
    // later block does not affect the next one.
    if (step == Step::PauseBeforeIdentify)
        block_ = 0;
    step_ = step;
    stepStartMs_ = engine_.clock().nowMs();
}

qint64 AnalyserService::inStep() const
{
    return engine_.clock().nowMs() - stepStartMs_;
}

bool AnalyserService::sendRequest(quint8 cmdl, quint8 cmdh)
{
    try {
        engine_.link().askPackage(cmdl, cmdh);
        return true;
    } catch (const platform::Error &) {
        // A line that cannot be written brings no reply.
        return false;
    }
}

void AnalyserService::finishDiagnostic(bool ok)
{
    // A failed run reports an empty text, even when some blocks had arrived.
    const QString text = ok ? diagnosticText(engine_.record().rangeTable) : QString();
    // Idle again: the port closed, the range-block flags cleared (the
    // values stay in the table).
    engine_.Engine(evStop);
    clearRangeFlags(engine_.record());
    // The job ends before the result is signalled, so a slot of diagnosticFinished finds the port
    // closed and no job set.
    end();
    Q_EMIT diagnosticFinished(ok, text);
}

void AnalyserService::end()
{
    engine_.clock().stopTimer(LiveTimer::Service);
    // The state is reset before the signal, so a slot that asks the service sees it free.
    job_ = Job::None;
    step_ = Step::Idle;
    Q_EMIT busyChanged(false);
}

} // namespace live
