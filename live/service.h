#pragma once

#include "analyser/livedecoders.h"
#include "live/engine.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <array>

// Two requests of the live window outside the normal data flow, for an
// analyser polled by the program as master:
//   - the diagnostic, while no acquisition runs: the engine starts
//     listening, the analyser is identified, and its four diagnostic blocks
//     are asked one after the other (0F00, 0E00, 0D00, 0C00); the engine
//     decodes the replies into the range table; then the engine stops again;
//   - the autozero, while an acquisition runs: 8203, a wait while the
//     second status word is 30 (the analyser begins), a wait until it is 30
//     again (the analyser is done), half a second, then 8103.
//
// Every wait is a step of a small state machine on the engine's Service
// timer (100 ms), never a loop of its own: the window's events run between
// the steps, the engine's timers keep receiving and decoding (the replies,
// the status words, the acquisition's storage), and tests run the steps on
// the manual clock. A nested event loop could not be run on that clock, and
// a window closed inside it would pull the engine away under the loop. The
// short pauses (100 ms around the identification, 500 ms before 8103) are
// steps too, so nothing holds the window; only the identification's read
// of at most 300 ms blocks.
//
// One request at a time: a second is refused while the first waits. abort()
// (the switch's Stop, the window's closing, the acquisition's end) ends the
// waits at once; nothing is sent after it.
namespace live {

// The diagnostic text of the table: for i = 0, 2, ..., 28 a line "-", "A"i
// right-aligned in 3, the value right-aligned in 12, five blanks, "-",
// "A"(i+1) in 3 and its value in 12; a last line for entry 30 alone; every
// line ended by CR LF (16 lines).
QString diagnosticText(const std::array<qint32, kRangeCount> &table);

// The second status word while the analyser measures (and again after an
// autozero).
constexpr qint16 kAutozeroIdleWord = 30;

class AnalyserService : public QObject {
    Q_OBJECT
public:
    enum class Job { None, Diagnostic, Autozero };

    // The engine is not owned and must outlive the service.
    explicit AnalyserService(AcquisitionEngine &engine, QObject *parent = nullptr);
    // Aborts what runs, silently.
    ~AnalyserService() override;

    // Starts the diagnostic; false (nothing done) while a request runs or
    // the engine is not idle. The end is told by diagnosticFinished.
    bool startDiagnostic();
    // Starts the autozero; false (nothing sent) while a request runs, no
    // acquisition runs, or the analyser is not measuring (stand-by, an
    // autozero running: instrument state not 0, first status word not 0 or
    // autozero flag 1).
    bool startAutozero();
    // Ends the waits at once and sends nothing more; a diagnostic stops the
    // engine (the port is closed). No diagnosticFinished.
    void abort();

    Job job() const { return job_; }
    bool busy() const { return job_ != Job::None; }

    // Diagnostic timing, in milliseconds.
    static constexpr qint64 kPauseMs = 100;       // after the start, after the identification
    static constexpr qint64 kBlockGapMs = 1000;   // before blocks 2 to 4
    static constexpr qint64 kBlockWaitMs = 1000;  // for each block's reply
    // Autozero timing.
    static constexpr qint64 kLeaveWaitMs = 20000;  // for the status word to leave 30
    static constexpr qint64 kReturnWaitMs = 40000; // for it to come back to 30
    static constexpr qint64 kEndPauseMs = 500;     // before 8103

Q_SIGNALS:
    void busyChanged(bool busy);
    // The diagnostic's end (the engine idle again, the port closed): ok
    // with its text, or failed (no answer to the identification or a block
    // missing after its wait).
    void diagnosticFinished(bool ok, const QString &text);

private:
    enum class Step {
        Idle,
        PauseBeforeIdentify,
        PauseAfterIdentify,
        BlockGap,     // before the request of block_
        BlockWait,    // for the reply of block_
        LeaveWait,    // while the second status word is 30
        ReturnWait,   // until it is 30 again
        EndPause,     // before 8103
    };

    void onTick();
    // Runs the steps that need no more waiting; false when the job ended.
    bool advance();
    bool advanceDiagnostic();
    bool advanceAutozero();
    void enter(Step step);
    qint64 inStep() const;
    bool sendRequest(quint8 cmdl, quint8 cmdh);
    void finishDiagnostic(bool ok);
    void end();

    AcquisitionEngine &engine_;
    Job job_ = Job::None;
    Step step_ = Step::Idle;
    qint64 stepStartMs_ = 0;
    int block_ = 0;
};

} // namespace live
