#pragma once

#include "analyser/linkparameters.h"
#include "analyser/memoryreader.h"
#include "analyser/portclaim.h"
#include "platform/error.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class KelvraGen;
struct KelvraModel;

// One operation with a connected analyser (a transfer, the live
// acquisition's identification): the session owns the Quilink control and
// the protocol object of the operation, and the serial port from open() to
// release().
//
// The link work runs on a thread of the session's own. There are two ways
// to drive the steps below:
//   - A whole sequence on the link thread (start()): the sequence calls the
//     steps one after another on that thread, each runs at once and raises
//     its failure there, and the thread that owns the session goes on with
//     its own events meanwhile. Nothing of the caller's thread waits; this
//     is how a transfer runs (transfer/transferoperation.h).
//   - Step by step from the thread that owns the session (the window
//     thread): while a step runs that thread keeps processing its own
//     events (a local event loop), so that windows stay painted and answer
//     the Abort button. Each step returns when the link work is over and
//     raises its failure on the calling thread. What the link work reports
//     (the last task, the progress of a reading) arrives through the
//     session's signals, queued to the session's thread, before the step
//     that sent it returns. The caller must then make sure that nothing it
//     runs in those events deletes the session.
//
// A typical operation:
//     AnalyserSession session;
//     session.open(CurrentLinkSettings(), 10, 1000);   // port claimed and opened
//     const quint8 id = session.identify();
//     gInstrument = CreateInstrumentProtocol(id);      // the factory, on this thread
//     session.useModel(gInstrument->model());
//     session.setRemote(true);
//     session.run([&](KelvraGen &protocol, quint8 addr) { ... });
//     session.setRemote(false);
//     session.release();                               // also after a failure
//
// Only one session (or the live acquisition's frame link) holds a port at a
// time: open() on a port another holds raises PortInUse (portclaim.h). The
// main frame refuses to close while a port is claimed.
//
// A session must not be deleted while one of its steps runs; deleting it
// while a started sequence runs aborts the sequence and waits for its end.
class AnalyserSession : public QObject {
    Q_OBJECT
public:
    explicit AnalyserSession(QObject *parent = nullptr);
    // Aborts a step that still runs and releases the session.
    ~AnalyserSession() override;

    // The pause after every try of an opening with several tries. It runs on
    // the link thread; the default waits the time and ends early on an
    // abort. Tests give one that does not wait.
    void setPortPause(std::function<void(qint64 ms)> pause);

    // Runs the sequence on the link thread and returns at once. The
    // sequence calls the steps below, release() last, and catches what they
    // raise (nothing may leave it). One sequence at a time.
    void start(std::function<void()> sequence);
    // Whether the calling thread is the session's link thread.
    bool onLinkThread() const;

    // ---- the steps, in this order ---------------------------------------
    // Claims the port of the link settings, makes the session's control with
    // them (infrared, rate, port, in that order) and opens the port. With
    // one try the control's error is raised; with more, each try is
    // followed by a pause of pauseMs and false means that none succeeded
    // (the claim is then given back).
    bool open(const LinkSettings &link, int tries = 1, qint64 pauseMs = 0);
    // What the last try of an opening with several tries ran into (number
    // 0 after a success), for the details of a failed transfer.
    const platform::Error &lastOpenError() const { return openError_; }
    // The type code of the analyser at the link's address (the
    // identification of analyser/identify.h; `id` as it came in when nothing
    // answers). Never raises a link error.
    quint8 identify(quint8 id = 0);
    // The steps that follow speak to the analyser as this model: the
    // session makes its own protocol object, linked to its control.
    void useModel(const KelvraModel &model);
    // Switches the analyser to remote (true) or back to local mode. An
    // analyser left in remote mode by a failure is switched back by
    // release().
    void setRemote(bool on);
    // Runs the work on the link thread with the session's protocol object
    // and the analyser's address. The work may call requests only through
    // that object.
    void run(const std::function<void(KelvraGen &protocol, quint8 addr)> &work);
    // Ends the operation; also after a failure, and never raising: an
    // analyser left in remote mode gets one try to go back to local mode,
    // the flow of the address is released, the port closed, the control
    // deleted and the claim given back. Nothing when not open.
    void release();
    // The same, but the port stays claimed for the caller (the live
    // acquisition, which opens the port itself next).
    PortClaim releaseKeepingClaim();

    // Any thread: the running step ends at its next wait, or before its next
    // request, with the control's error QLerr_cancelledsend; so do the steps
    // after it, but release(), whose one try at local mode still runs, and
    // after an abort for a moment only: an analyser that answers has done
    // so by then, and a dead link keeps nobody waiting.
    void abort();
    bool aborted() const { return abort_.load(); }
    // Between open() and release(). Ask it on the thread that drives the
    // steps.
    bool isOpen() const { return claim_.holds(); }
    // A step runs (driven step by step).
    bool isBusy() const { return busy_; }
    // The protocol object of useModel (nullptr before).
    const KelvraGen *protocol() const { return protocol_.get(); }

    // An observer of a memory reading run by the work: it reports through
    // the signals below. Call it on the link thread.
    ReadObserver observer();

Q_SIGNALS:
    // The step about to run, in the words of the last-task trace.
    void task(const QString &text);
    // A reading's progress: a new stretch of `total` bytes, then the bytes
    // of every block.
    void progressBegun(float total);
    void progressAdvanced(float bytes);
    // A download's reading reached the measure sector.
    void measuresBegun();

private:
    struct Link;

    void onLinkThread(const std::function<void()> &work);
    void closeLink(bool backToLocal);
    void checkAbort() const;

    QThread thread_;
    QObject *worker_ = nullptr; // lives on thread_
    std::unique_ptr<Link> link_; // made, used and deleted on thread_
    std::unique_ptr<KelvraGen> protocol_;
    std::function<void(qint64)> pause_;
    PortClaim claim_;
    quint8 address_ = 0;
    bool remote_ = false;
    platform::Error openError_{0, QString()};
    bool busy_ = false;
    std::atomic<bool> abort_{false};
};
