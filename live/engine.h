#pragma once

#include "analyser/livedecoders.h"
#include "live/acquisition.h"
#include "live/engineevent.h"
#include "live/liveclock.h"
#include "live/livelink.h"
#include "live/livesink.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class AnalyserSession;

// The acquisition engine of the live window: a small state machine driven
// by the window's timers (live/liveclock.h) and by the frame link's events,
// the start and stop sequences of the three acquisition types, the request
// cycle of the program as master, the receive timeout and the error limit,
// the automatic stop, and the status bar's texts. Complete data sets go to
// a sink (live/livesink.h); the demo's come from a provider. No widgets: the
// window binds its switch, option controls and status bar to it.
//
// States and events:
//   idle       start -> the frame and record reset, the port opened: waiting
//   waiting    bytes -> acquiring (and the bytes handled there);
//              receive timeout -> one more error (stop at the 11th)
//   acquiring  bytes -> automatic-stop test, then the link reads frames;
//              good frame -> decoded; a frame that brings values sets the
//              error count back to 0, a frame of no data set (a poll of the
//              analyser's other unit) changes nothing, a frame whose values
//              cannot be taken counts as a bad one;
//              bad frame -> one more error, resynchronised;
//              receive timeout -> one more error, the frame in progress dropped;
//              complete data set -> first check and storage tick (the sink)
//   waiting, acquiring  stop -> port closed, timers off: idle
// Bad frames and timeouts count together; the 11th in a row stops the
// acquisition with a message. Data sets that cannot be decoded count apart,
// and only a complete data set clears that count: the 11th in a row stops
// the acquisition too, however many good frames came between them. After a
// few seconds without a complete data set the status bar says so.
//
// A data set is complete once a frame of every kind of the set has come
// since the last storage tick. The received flags then stay set, so every
// further good frame completes it again; once AcqTime has passed since the
// last tick, the next completion is the storage tick: the record as it
// stands (the latest frame of each kind, which may be of two cycles of the
// analyser) goes to the sink, and the flags are cleared. So a row comes at
// the first frame after AcqTime, whatever the length of the analyser's
// cycle. The frames of one cycle (from a measures frame, 8600 or 8100 of the
// basic set, to the next) that cannot be decoded count as one set.
//
// Every event runs to its end before the next: a timer tick that comes
// while an event is handled (a box open inside it) waits for the next tick.
// A failure that ends the acquisition stops it first and is shown after,
// so nothing of the acquisition runs while its box is open. Nothing leaves
// a timer tick: a failure inside one stops the acquisition with its message.
//
// Every interval (receive timeout, storage interval, automatic stop,
// elapsed time) is measured on the clock's monotonic milliseconds.
namespace live {

enum EngineState : int {
    esIdle = 0,
    esWaiting = 1,   // port open, nothing received yet
    esAcquiring = 2,
};

// The times of the window's options, in whole seconds.
struct EngineTimes {
    qint32 acqTimeSec = 1;       // between two storage ticks ("AcqTime")
    bool autoStop = false;       // "AutoStopEnabled"
    qint32 autoStopSec = 1000;   // "AutoStopTime", up to 23:59:59
    qint32 registrationSec = 10; // between two stored rows ("RegistrationTime")
};

// The panels of the status bar, numbered as the window shows them.
enum StatusPanel : int {
    spStatus = 1,       // what the acquisition does
    spAnalyser = 2,     // the analyser's status
    spChartSamples = 3, // points in the chart
    spRecorded = 4,     // rows stored: the storage's count, told as it grows
    spElapsed = 5,      // time since the start
};

// The consecutive errors that stop an acquisition: the one after ten.
constexpr int kErrorLimit = 10;
// Seconds without a complete data set after which the status bar says so.
constexpr int kQuietNoteSec = 3;

class AcquisitionEngine : public QObject {
    Q_OBJECT
public:
    // What the engine asks of its window (each may be left empty).
    struct Hooks {
        // Both live parameter lists hold a parameter (no start without).
        std::function<bool()> listsChosen;
        // What the user has to choose when they do not (lines added to the
        // start's refusal).
        std::function<QString()> parametersToChoose;
        // Sets the chart up for the chart list; false stops the start.
        std::function<bool()> setChart;
        // Reloads the two live parameter lists and rebuilds the grid (the
        // parameter tables may have changed with the analyser's family).
        std::function<void()> reloadLists;
        // The number of points in the chart's first channel.
        std::function<int()> chartSamples;
    };

    // The engine owns its link and its clock.
    AcquisitionEngine(std::unique_ptr<LiveLink> link, std::unique_ptr<LiveClock> clock,
                      QObject *parent = nullptr);
    // Closes the port (without a word to the sink or the window).
    ~AcquisitionEngine() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Not owned; nullptr for none. The engine hears the sink's failures
    // until another sink is set.
    void setSink(LiveSink *sink);
    void setDemoSource(DemoSource *demo) { demo_ = demo; }
    void setTimes(const EngineTimes &times) { times_ = times; }
    const EngineTimes &times() const { return times_; }
    // The analyser type stored for the boiler (0: none yet); the demo makes
    // a 0 into 13.
    void setStoredTypeId(quint8 typeId) { storedTypeId_ = typeId; }
    quint8 storedTypeId() const { return storedTypeId_; }

    // ---- the start/stop switch -------------------------------------------
    // Runs the start sequence of the type. The program-as-master start asks
    // the analyser through an analyser session first; while it waits the
    // window's events run, and stop() ends it. Failures are shown and leave
    // the engine idle with the port free.
    void start(AcqType type);
    // Runs the stop sequence; harmless when nothing runs, and a second time.
    void stop();
    // Between a successful start and its stop.
    bool isRunning() const { return running_; }
    // A start sequence runs (its queries may be waiting on the line).
    bool isStarting() const { return starting_; }

    // ---- the state machine -------------------------------------------------
    void Engine(EngineEvent event);
    // Stop after a failure: receive and timeout timers off, reset, stop.
    void abortAcquisition();
    // Port closed, every timer off, everything reset, idle; false when the
    // error record holds an error.
    bool stopAcquisition();
    // Everything of the last acquisition emptied (the cell codes too).
    void resetAcquisitionState();
    // The same but the cell codes, which a start may just have read.
    void resetPackageState();
    // The receive timeout's 500 ms start anew.
    void restartTimeout();
    // The completion test of the frame set in use.
    bool dataSetIsComplete() const;

    // ---- what the window shows ---------------------------------------------
    EngineState engineState() const { return state_; }
    int errorCount() const { return errorCount_; }
    // Data sets in a row that could not be decoded since the last complete one.
    int undecodableSets() const { return undecodableSets_; }
    bool extendedSet() const { return extendedSet_; }
    int pollStep() const { return pollStep_; }
    // 1 to 4 while running, 0 when hidden.
    int runIcon() const { return runIcon_; }
    QString panelText(int panel) const;
    // Writes every panel again in the language of the moment, each with the
    // facts it showed (the analyser's status, the counts and the time as they
    // were last shown, also after a stop); panelChanged says each.
    void retranslatePanels();
    const LiveRecord &record() const { return record_; }
    LiveRecord &record() { return record_; }
    const LiveAcquisition &acquisition() const { return acquisition_; }
    LiveLink &link() { return *link_; }
    LiveClock &clock() { return *clock_; }

    // The request of a step of the poll cycle (cmdh, cmdl): the basic set
    // asks 0100 and 0200, the extended set 0300, 0100, 0200, 0101, 0400 and
    // 0A00. Steps past the end of the cycle start it again.
    static QPair<quint8, quint8> pollCommand(bool extended, int step);
    static int pollCycleLength(bool extended);
    // "hh:mm:ss" of a time span, the hours modulo 24.
    static QString elapsedText(qint64 ms);
    // The status of an acquisition that goes well, in the language of the
    // moment.
    static QString inProgressText();

Q_SIGNALS:
    void panelChanged(int panel, const QString &text);
    // The window enables its options and its Back button when not running,
    // and its switch follows.
    void runningChanged(bool running);
    // The running icon, 1 to 4; 0 hides it.
    void runIconChanged(int icon);
    // The Service timer ticked (live/service.h runs its steps on it; the
    // engine's stop leaves that timer alone).
    void serviceTick();

private:
    // Runs an event of the engine; a failure the sink reported meanwhile is
    // handled once the outermost event has ended.
    template <typename F> void inEvent(F &&f);
    void handleEvent(EngineEvent event);
    void onTimer(LiveTimer timer);
    void onTick(LiveTimer timer);
    void sinkFailed(const SinkFailure &failure);
    void deliverFailures();
    // Stops (when running) and shows what went wrong.
    void stopShowing(const SinkFailure &failure);
    bool isMeasuresFrame(const Package &package) const;
    void noteQuietLine();
    void sendNextPoll();
    void runTick();
    void onGoodPackage();
    void onDataSetComplete();
    // The error limit test of the event; `reached` stops whatever the count.
    bool errorLimitReached(EngineEvent event, bool reached = false);
    bool autoStopped();
    bool startReceive();
    void clearForStart(bool keepCells);

    void startStandard();
    void startPCMaster();
    void startDemo();
    bool openLinkAfterSession(AnalyserSession &session);
    // Stops after the failure the error record holds, then shows it.
    void abortShowingFailure();
    void beginAcquisition(AcqType type, const LiveMoment &now);

    void setRunning(bool running);
    void setRunIcon(int icon);
    // A panel's text, made in the language of the moment: once now and again
    // at each retranslatePanels().
    using PanelText = std::function<QString()>;
    void setPanel(int panel, PanelText text);
    // Panel 4: the rows the sink says the database holds.
    void showStoredCount();
    int recordCount() const;
    bool setChart();

    std::unique_ptr<LiveLink> link_;
    std::unique_ptr<LiveClock> clock_;
    Hooks hooks_;
    LiveSink *sink_ = nullptr;
    DemoSource *demo_ = nullptr;
    EngineTimes times_;
    quint8 storedTypeId_ = 0;

    EngineState state_ = esIdle;
    int errorCount_ = 0;
    bool extendedSet_ = false;
    int pollStep_ = 0;
    int runIcon_ = 0;
    qint64 lastSampleMs_ = 0;
    // The first data set has named the analyser type of this acquisition.
    bool typeTaken_ = false;
    LiveRecord record_;
    LiveAcquisition acquisition_;
    std::array<QString, 6> panels_; // 1 to 5
    std::array<PanelText, 6> panelTexts_;

    int undecodableSets_ = 0;
    // The analyser's cycle in progress holds a frame that could not be decoded.
    bool setUndecodable_ = false;
    // The last complete data set, or the start.
    qint64 lastSetMs_ = 0;
    int eventDepth_ = 0;
    QList<SinkFailure> failures_;

    bool running_ = false;
    bool starting_ = false;
    bool stopRequested_ = false;
    AnalyserSession *session_ = nullptr; // during a program-as-master start
};

} // namespace live
