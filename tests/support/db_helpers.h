#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>

#include <gtest/gtest.h>

// Reading gDB in tests: rows as column -> value maps, row counts; another
// program's lock on the database file and its checkpoint of the log; another
// program as a process of its own.

// The first row of a query (empty when there is none).
QVariantMap dbRow(const QString &sql, const QVariantList &values = {});
// Every row of a query.
QList<QVariantMap> dbRows(const QString &sql, const QVariantList &values = {});
// The number of rows of a table.
int tableCount(const char *table);

// Another program holding a database file locked: a connection of its own
// that begins a transaction ("BEGIN IMMEDIATE": writers wait and then fail
// busy, readers go on; "BEGIN EXCLUSIVE" in the same way on a file in
// write-ahead-log mode) and keeps it until release() or its end.
class AnotherProgramsLock {
public:
    explicit AnotherProgramsLock(const QString &path, const char *begin = "BEGIN IMMEDIATE");
    ~AnotherProgramsLock();
    AnotherProgramsLock(const AnotherProgramsLock &) = delete;
    AnotherProgramsLock &operator=(const AnotherProgramsLock &) = delete;

    // The transaction began.
    bool held() const { return held_; }
    // Rolls the transaction back; true when it did.
    bool release();

private:
    QString name_;
    QSqlDatabase db_;
    bool held_ = false;
};

// The waits of the database engine in this process for another
// connection's lock. A connection kept out by a lock tries again after a
// sleep of the engine (its busy wait, up to the connection's time-out);
// while an EngineWaits lives, each of those sleeps is counted by the thread
// that sleeps and first runs the call given to onWait() there (which may
// let the lock go, or hold the wait until something has happened). The
// test main installs the watch before any connection is opened
// (installEngineWaitWatch(): a connection keeps the file layer of the
// engine it was opened with); it only passes the sleeps on. One at a time.
class EngineWaits {
public:
    EngineWaits();
    ~EngineWaits();
    EngineWaits(const EngineWaits &) = delete;
    EngineWaits &operator=(const EngineWaits &) = delete;

    // The sleeps so far of the thread (QThread::currentThreadId() there),
    // and of every thread.
    int of(Qt::HANDLE thread) const;
    int total() const;
    // Runs at each sleep, on the thread that waits, before it sleeps.
    void onWait(std::function<void()> call);
};
void installEngineWaitWatch();

// Another program that runs `writes` on a database file in write-ahead-log
// mode and then a checkpoint: success when the checkpoint was not kept
// busy, the log held frames and every one of them was copied into the file
// (no reader of ours held an old state of it).
testing::AssertionResult AnotherProgramCopiesTheLogBack(const QString &path,
                                                        const QStringList &writes = {});

// Another program as a process of its own, which is what sees the locks the
// program's connections hold: the engine takes them as POSIX record locks,
// which belong to a process, so a connection within the test's process
// neither sees them nor is kept out by them.
//
// Opens the file through the engine, runs `sql` and closes it, as a
// spreadsheet's database link or the command-line shell does; the rows, a
// line each, in `rows` when given.
testing::AssertionResult AnotherProcessReads(const QString &path, const QString &sql,
                                             QString *rows = nullptr);
// Success when this process holds the shared lock the engine takes on the
// file for a connection that has read it: another program that opens and
// closes the file then knows that it is not the last one, and leaves the
// write-ahead log alone. For a shared memory file (Gas.mdb-shm): the lock
// each connection holds on it while it is connected, which keeps another
// program from starting the shared index anew under the program.
testing::AssertionResult ThisProcessHoldsTheLockOn(const QString &path);

// A file as the system describes it (device, inode, size, time of the last
// change), read without opening it: the same stamp before and after, the
// same file unchanged. "" for no file.
QString fileStamp(const QString &path);
