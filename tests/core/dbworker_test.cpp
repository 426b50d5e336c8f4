/*
 * Exercises a queue that runs database jobs on a thread of its own while the test thread, in the
 * place of the window, uses gDB on the same file. A posted job gets a Database, and its outcome
 * reaches a callback on the context's thread as an error, number 0 for success; run hands the
 * result straight to the calling thread instead. Semaphores hold jobs back to fix the order of
 * events, and a test must let events be processed before it can expect a callback.
 */
#include "core/database.h"
#include "core/dbworker.h"
#include "core/errors.h"
#include "tests/support/db_helpers.h"
#include "tests/support/test_folder.h"

#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Each test works on its own copy of Gas.mdb. The folder is a member, so it outlives the close in
// TearDown.
class Worker : public ::testing::Test {
protected:
    void SetUp() override { gDB.open(folder.copyFromApp("Gas.mdb")); }
    void TearDown() override { gDB.close(); }

    static void addOperator(Database &db, const QString &name)
    {
        db.exec("INSERT INTO tabOperators (Name) VALUES (?)", {name});
    }

    TestFolder folder;
};

TEST_F(Worker, RunsJobsInOrderOnItsOwnThreadAndReportsOnTheContextsThread)
{
    QObject context;
    QList<qint32> results;
    QThread *jobThread = nullptr;
    QThread *doneThread = nullptr;
    {
        DatabaseWorker worker;
        for (const char *name : {"Ann", "Bob"})
            worker.post([&jobThread, name](Database &db) {
                jobThread = QThread::currentThread();
                addOperator(db, name);
            },
                        &context, [&](const platform::Error &e) {
                            doneThread = QThread::currentThread();
                            results << e.number();
                        });
        worker.post([](Database &) {
            throw platform::Error(kErrDatabase, "refused", "test");
        },
                    &context, [&](const platform::Error &e) { results << e.number(); });
        // Waiting here runs the event loop, without which the callbacks could not arrive. The job
        // that throws ends as a result like the other two.
        QTRY_COMPARE(results.size(), 3);
    }
    EXPECT_EQ(results, (QList<qint32>{0, 0, kErrDatabase}));
    EXPECT_NE(jobThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
    const QList<QVariantMap> rows = dbRows("SELECT Name FROM tabOperators ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("Name"), "Ann");
    EXPECT_EQ(rows[1].value("Name"), "Bob");
}

TEST_F(Worker, ReadersOfTheWindowThreadAndTheWorkersWritesDoNotBlockEachOther)
{
    addOperator(gDB, "Ann");
    addOperator(gDB, "Bob");
    // A grid's view reads lazily: its statement stays open between fetches.
    QSqlQuery lazy(gDB.handle());
    ASSERT_TRUE(lazy.exec("SELECT Name FROM tabOperators"));
    ASSERT_TRUE(lazy.next());

    // The first semaphore tells that the insert is made but not committed; the second keeps the
    // transaction open until the window thread has read.
    QSemaphore inside;
    QSemaphore finish;
    QObject context;
    qint32 result = -1;
    DatabaseWorker worker;
    worker.post([&](Database &db) {
        db.exec("PRAGMA busy_timeout = 50"); // a block would show at once
        Transaction t(db);
        addOperator(db, "Cleo");
        inside.release();
        finish.acquire();
        t.commit();
    },
                &context, [&](const platform::Error &e) { result = e.number(); });
    inside.acquire();
    // The window thread reads while the worker's write is open.
    gDB.exec("PRAGMA busy_timeout = 0");
    // With no busy timeout a lock would fail this count at once. Cleo is not committed yet, so Ann
    // and Bob make 2.
    EXPECT_EQ(tableCount("tabOperators"), 2);
    finish.release();
    QTRY_COMPARE(result, 0); // the commit passed the open statement
    // The open statement holds its connection to the state it began reading; once it ends, the
    // count takes in Cleo and goes from 2 to 3.
    lazy.finish();
    EXPECT_EQ(tableCount("tabOperators"), 3);
}

TEST_F(Worker, ALockOfAnotherProgramIsTheBusyErrorAndNothingStays)
{
    AnotherProgramsLock lock(gDB.path());
    ASSERT_TRUE(lock.held());
    QObject context;
    qint32 result = -1;
    {
        DatabaseWorker worker;
        worker.post([](Database &db) {
            // The lock is held for the whole job, so a short timeout makes the job give up well
            // within the wait below.
            db.exec("PRAGMA busy_timeout = 50");
            Transaction t(db);
            addOperator(db, "Ann");
            t.commit();
        },
                    &context, [&](const platform::Error &e) { result = e.number(); });
        QTRY_COMPARE(result, kErrDatabaseBusy);
    }
    EXPECT_TRUE(lock.release());
    EXPECT_EQ(tableCount("tabOperators"), 0);
}

TEST_F(Worker, AJobLeavingItsTransactionOpenFailsAndIsRolledBack)
{
    QObject context;
    qint32 result = -1;
    DatabaseWorker worker;
    // The job returns without throwing, yet its begin has no commit, so the worker itself has to
    // report an error and undo the insert of Ann.
    worker.post([](Database &db) {
        db.begin();
        addOperator(db, "Ann");
    },
                &context, [&](const platform::Error &e) { result = e.number(); });
    QTRY_COMPARE(result, kErrDatabase);
    EXPECT_EQ(tableCount("tabOperators"), 0);
}

TEST_F(Worker, ADeletedContextHearsNothingAndTheJobStillRuns)
{
    // The job and its callback hold these by reference; declared before the worker, they are
    // destroyed after it.
    QSemaphore finish;
    bool called = false;
    DatabaseWorker worker;
    auto context = std::make_unique<QObject>();
    worker.post([&](Database &db) {
        finish.acquire();
        addOperator(db, "Ann");
    },
                context.get(), [&](const platform::Error &) { called = true; });
    context.reset(); // the window closed while its job waits
    finish.release();
    worker.waitForIdle();
    // Gives a callback that was still queued its chance to run, so that the check for silence
    // means something.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(tableCount("tabOperators"), 1);
}

// A backlog of jobs for two windows (a slow disk): each result reaches its
// own job's `done`, once and in order; the window closed while its jobs
// still wait hears none of them, and the jobs still run.
TEST_F(Worker, EachResultOfABacklogReachesItsOwnJobAndAClosedWindowHearsNone)
{
    constexpr int kJobs = 500;
    QSemaphore release;
    QSemaphore halfway;
    QObject stays;
    auto closes = std::make_unique<QObject>();
    QList<int> heardByStays;
    int heardByCloses = 0;
    int ran = 0;
    {
        DatabaseWorker worker;
        worker.post([&](Database &) { release.acquire(); });
        for (int i = 0; i < kJobs; ++i) {
            worker.post(
                [&, i](Database &) {
                    ++ran;
                    // The test goes on once job 250 of 0 to 499 is reached, so the other context
                    // is deleted while later jobs may still be running.
                    if (i == kJobs / 2)
                        halfway.release();
                    if (i % 7 == 0)
                        throw platform::Error(kErrDatabase, QString::number(i), "test");
                },
                &stays,
                [&heardByStays, i](const platform::Error &e) {
                    // The sign carries the outcome: job 7 throws and is heard as -7, job 8
                    // succeeds and is heard as 8.
                    heardByStays << (e.number() == 0 ? i : -i);
                });
            worker.post([](Database &) {}, closes.get(),
                        [&heardByCloses](const platform::Error &) { ++heardByCloses; });
        }
        release.release();
        halfway.acquire();
        closes.reset(); // while the worker answers the backlog
        worker.waitForIdle();
        // An idle worker has run its jobs, but results can still wait as events for this thread;
        // sending them delivers them here, before the list is compared.
        QCoreApplication::sendPostedEvents(&stays, QEvent::MetaCall);
        EXPECT_EQ(worker.pending(), 0);
    }
    EXPECT_EQ(ran, kJobs);
    QList<int> expected;
    for (int i = 0; i < kJobs; ++i)
        expected << (i % 7 == 0 ? -i : i);
    EXPECT_EQ(heardByStays, expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(heardByCloses, 0) << "heard only before it was closed, through the event loop";
}

TEST_F(Worker, AThreadOfItsOwnRunsAJobAfterThosePostedAndGetsItsResult)
{
    QSemaphore finish;
    DatabaseWorker worker;
    worker.post([&](Database &db) {
        finish.acquire();
        addOperator(db, "Ann");
    });
    QList<qint32> results;
    QStringList seen;
    // This thread runs no event loop, so run has to wait for the job and return its result
    // directly.
    std::thread link([&] {
        results << worker.run([&](Database &db) {
            seen << db.value("SELECT Name FROM tabOperators").toString();
            addOperator(db, "Bob");
        }).number();
        results << worker.run([](Database &db) {
            db.exec("INSERT INTO no_such_table VALUES (1)");
        }).number();
    });
    finish.release(); // the posted job ends first
    // The lists are filled on other threads, so they are read only after the join.
    link.join();
    EXPECT_EQ(seen, QStringList{"Ann"});
    EXPECT_EQ(results, (QList<qint32>{0, kErrDatabase}));
    EXPECT_EQ(tableCount("tabOperators"), 2);
    EXPECT_EQ(worker.pending(), 0);
}

} // namespace
