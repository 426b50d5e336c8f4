#pragma once

#include "analyser/decoded.h"
#include "analyser/linkparameters.h"
#include "analyser/memoryreader.h"
#include "core/datarow.h"
#include "transfer/download.h"
#include "ui/transferguard.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class AnalyserSession;
class DatabaseWorker;
class Database;
class TransferProgress;
struct KelvraModel;

// The four transfers with an analyser.
enum class TransferKind {
    Download,  // the analyses stored in the analyser, into Gas.mdb
    Upload,    // the boilers selected for the next visits, into the analyser
    FuelTable, // the analyser's fuel table, into tabFuels
    Clock,     // the computer's date and time, into the analyser's clock
};

// How a transfer ended.
struct TransferResult {
    bool succeeded = false;
    // The port did not open at any of its tries (the user has been told).
    bool portNotOpened = false;
    // The failure: its number, description and source, the step it ended
    // (with the import's trace of the values being stored), and the details
    // text the transfer window shows, lines separated by CR LF.
    qint32 number = 0;
    QString description;
    QString source;
    QString lastTask;
    QString details;
    // The analyser gave no answer at all to the identification (off, not
    // connected, another port or address).
    bool noAnswer = false;
    // A failure of the link itself (no answer from the start, the analyser
    // stopped answering, the line or the adapter gone): what the user can
    // do, in plain words; the first line of the details.
    QString hint;
    // A download's: what it stored.
    StoredDownload stored;
    // A fuel table's: the fuels stored, and the fuel numbers boilers use that
    // went with the old table.
    FuelTable fuels;
    QList<int> vanishedFuels;
};

// One transfer with an analyser as plain work, without a window: the
// operation owns the analyser session (analyser/session.h) and a database
// worker (core/dbworker.h) for its own time, and runs its whole sequence on
// the session's link thread: the port opened (up to ten tries with a pause
// after each, one for the clock), the analyser identified, the transfer's
// work, the port released. Its database work (the import of a download, the
// fuel table, the binding of uploaded boilers) runs on the worker, in one
// transaction each, all or nothing. Nothing of it makes the window thread
// wait: that thread only hears of it, through queued signals, and is asked
// for what only it may do (the parameter tables of the identified analyser,
// the checks and the question of an upload, the message boxes).
//
// The transfer window (frmadvance) makes one, starts it and shows what it
// tells; tests and benchmarks drive it alike without the window. The
// operation lives on its own: a window closed meanwhile only aborts it, and
// the operation still gives the port back and then deletes itself. Its
// outcome is told once the port is given back, so that whatever the user
// does next (close the program, start another transfer) finds the port
// free; a failed link can take some seconds to give it back, which the
// operation announces first. What succeeded is announced to the other
// windows by the operation itself (the typed notices of core/notices.h),
// whether a window watches or not.
//
// From the moment it is made until its outcome is told the operation is a
// transfer under way (ui/transferguard.h): the main frame does not close
// meanwhile. An operation started while one made before it still gives the
// port back begins once that one has gone.
//
// Made on the window thread, which it reads the link settings, the database
// file and the program folder of; one start each.
class TransferOperation : public QObject {
    Q_OBJECT
public:
    explicit TransferOperation(TransferKind kind, QObject *parent = nullptr);
    // Aborts a sequence that still runs and waits for its end before
    // anything the sequence uses goes.
    ~TransferOperation() override;

    TransferKind kind() const { return kind_; }

    // The upload's operator and boilers (rows of QuerySelecttoDownload, in
    // order; transfer/upload.h).
    void setUpload(const QString &operatorName, const QVector<DataRow> &boilers);
    // The pause after each try of the port opening (1000 ms), on the link
    // thread; by default it waits and ends early on an abort. Tests give one
    // that does not wait.
    void setPortPause(std::function<void(qint64 ms)> pause);
    // The window through which the operation asks the user mid-way (an
    // upload over analyses not downloaded yet). Without one, or once it is
    // gone, the answer is No.
    void setAskingWindow(QObject *window);

    // Starts the sequence on the link thread (once the operations made
    // before it have given the port back) and returns at once. Then
    // `releasing` comes once the work is over (when the port was opened),
    // `finished` once the port is given back, `released` right after it,
    // and the operation deletes itself.
    void start();
    // Any thread, any time, also more than once: the running step ends at
    // once (within a second), the steps after it are not made, the
    // analyser gets its one try to go back to local mode and the port is
    // released. A database transaction under way is rolled back.
    void abort();

    // The result once `finished` has come.
    bool hasFinished() const { return finished_; }
    const TransferResult &result() const { return result_; }

    // Window thread: whether an operation has been made that has not yet
    // given the port back and gone; and the abort of every one (the end of
    // the program, the end of a test).
    static bool anyRunning();
    static void abortAll();

Q_SIGNALS:
    // A download has reached its phase 2 (the measure sector) or 3 (the
    // storage).
    void phaseReached(int phase);
    // The progress bar's value, 0 to 100.
    void progressed(int percent);
    // The work is over, and the port is being given back (an analyser left
    // in remote mode gets its one try to go back to local mode first; on a
    // dead link that waits out its time-outs).
    void releasing();
    // The outcome, once, with the port given back: a success is committed
    // by then.
    void finished(const TransferResult &result);
    // Right after `finished`; the operation is deleted next.
    void released();

private:
    struct Texts;
    class HeldBinding;

    // Starts the sequence once no operation made before this one still
    // gives the port back.
    void beginWhenPortFree();
    // Starts the sequence on the link thread.
    void begin();

    // ---- link thread
    void sequence();
    void work(TransferResult &r);
    void download(const KelvraModel &model, TransferResult &r);
    void upload(const KelvraModel &model);
    void fuelTable(TransferResult &r);
    void clock();
    void task(const QString &text);
    // What a reading or a writing of the analyser's memory reports: its
    // steps and its progress.
    ReadObserver readObserver();
    void checkAbort() const;
    // Runs a job on the database worker and raises its failure.
    void database(const std::function<void(Database &db)> &job);
    // Runs the call on the window thread and waits for it; an abort ends
    // the wait (the call, when it has begun, runs on to its end there).
    void onWindowThread(std::function<void()> call);
    void reportProgress(int percent);
    void reportPhase(int phase);
    // Any thread: runs the call on the window thread, as the operation's.
    void post(std::function<void()> call);

    // ---- window thread
    void conclude(TransferResult r);
    QString failureDetails(const TransferResult &r) const;

    const TransferKind kind_;
    const LinkSettings link_;
    const QString lastFilePath_;
    std::unique_ptr<Texts> texts_;
    QString operatorName_;
    QVector<DataRow> boilers_;
    QPointer<QObject> askingWindow_;
    std::unique_ptr<TransferProgress> progress_; // link and database threads, in turn
    QString lastTask_;                           // link thread
    std::atomic<bool> aborted_{false};
    std::atomic<int> shownPercent_{-1};
    bool started_ = false;
    bool begun_ = false; // the sequence is started on the link thread
    bool finished_ = false;
    int depth_ = 0;            // calls of the operation running on the window thread
    bool releasedAll_ = false; // the port is given back: the operation goes next
    bool deleting_ = false;
    TransferResult result_;
    TransferUnderWay underWay_;
    // Set at the very end of the sequence.
    std::promise<void> sequenceEnded_;
    std::future<void> sequenceEnd_;
    // Destroyed first: the sequence and the jobs end before the rest goes.
    std::unique_ptr<DatabaseWorker> database_;
    std::unique_ptr<AnalyserSession> session_;
};
