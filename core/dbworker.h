#pragma once

#include "core/database.h"
#include "platform/error.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Database work off the window thread: a thread of its own with its own
// connection to a database file (by default the file gDB has open). A
// window thread that hands its writes to a worker never waits on the disk
// or on another program's lock; while the worker writes, the window thread
// goes on reading through gDB (the file is kept in write-ahead-log mode, in
// which readers and one writer do not block each other).
//
// Jobs run one after another in the order posted. A job raises its failure
// as usual (platform::Error, kErrDatabaseBusy when another program holds the
// file locked beyond the connection's wait); the worker hands it to the
// job's `done` on the thread of the job's context object, or drops it when
// that object is gone by then (a window closed meanwhile). Number 0 means
// success. Each result goes to its own job's `done` alone, however many
// jobs wait behind it (the rows of an acquisition on a slow disk).
//
// The worker owns nothing of its users: what a job reads and writes outside
// the database is the job's own (captured by value or shared).
class DatabaseWorker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(Database &db)>;
    using Done = std::function<void(const platform::Error &result)>;

    explicit DatabaseWorker(QString path = gDB.path(), QObject *parent = nullptr);
    // Lets every posted job run, closes the connection and ends the thread.
    ~DatabaseWorker() override;
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    const QString &path() const { return path_; }

    // Any thread. `done` runs on context's thread once the job has run;
    // nothing runs when context is null or has been deleted by then.
    void post(Job job, QObject *context = nullptr, Done done = {});

    // Runs the job after those posted before and returns its result; the
    // calling thread waits meanwhile. For a thread that is itself off the
    // window thread (a transfer's link thread), never for a window thread,
    // and never from the worker's own jobs.
    platform::Error run(const Job &job);

    // Blocks until every job posted so far has run (shutdown, tests). Its
    // `done` calls are then queued to their contexts.
    void waitForIdle();
    // Jobs posted and not yet run to their end.
    int pending() const;

private:
    // Where the result of a posted job goes.
    struct Answer {
        QObject *context;
        Done done;
    };

    void runJob(quint64 ticket, const Job &job);
    platform::Error execute(const Job &job);
    void answer(quint64 ticket, const platform::Error &result);
    void forget(QObject *context);
    void finishOne();

    QString path_;
    QThread thread_;
    QObject *receiver_ = nullptr; // lives on thread_
    Database *db_ = nullptr;      // made, used and deleted on thread_
    mutable QMutex mutex_;
    QWaitCondition idle_;
    int pending_ = 0;
    quint64 nextTicket_ = 0;
    QHash<quint64, Answer> answers_; // by ticket, until the job has run
    // The contexts of answers, each watched until it goes.
    QHash<QObject *, QMetaObject::Connection> contexts_;
};
