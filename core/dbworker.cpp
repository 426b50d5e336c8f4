#include "core/dbworker.h"

#include "core/errors.h"

#include <QAtomicInt>

#include <memory>

#include <exception>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("database worker %1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

DatabaseWorker::DatabaseWorker(QString path, QObject *parent)
    : QObject(parent), path_(std::move(path))
{
    thread_.setObjectName(QStringLiteral("database worker"));
    receiver_ = new QObject;
    receiver_->moveToThread(&thread_);
    thread_.start();
}

DatabaseWorker::~DatabaseWorker()
{
    // Queued behind every job posted before.
    QMetaObject::invokeMethod(
        receiver_,
        [this] {
            if (db_) {
                db_->close();
                delete db_;
                db_ = nullptr;
            }
            thread_.quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    delete receiver_;
    // Every answer has been handed over by now; the contexts that outlive
    // the worker are no longer watched.
    QMutexLocker lock(&mutex_);
    for (const QMetaObject::Connection &c : std::as_const(contexts_))
        disconnect(c);
    contexts_.clear();
}

void DatabaseWorker::post(Job job, QObject *context, Done done)
{
    quint64 ticket = 0;
    {
        QMutexLocker lock(&mutex_);
        ++pending_;
        ticket = ++nextTicket_;
        if (context && done) {
            answers_.insert(ticket, Answer{context, std::move(done)});
            if (!contexts_.contains(context))
                contexts_.insert(context, connect(context, &QObject::destroyed, this,
                                                  &DatabaseWorker::forget, Qt::DirectConnection));
        }
    }
    QMetaObject::invokeMethod(
        receiver_, [this, ticket, job = std::move(job)] { runJob(ticket, job); },
        Qt::QueuedConnection);
}

platform::Error DatabaseWorker::run(const Job &job)
{
    Q_ASSERT(QThread::currentThread() != &thread_);
    {
        QMutexLocker lock(&mutex_);
        ++pending_;
    }
    platform::Error result(0, QString());
    QMetaObject::invokeMethod(
        receiver_,
        [this, &job, &result] {
            result = execute(job);
            finishOne();
        },
        Qt::BlockingQueuedConnection);
    return result;
}

void DatabaseWorker::runJob(quint64 ticket, const Job &job)
{
    answer(ticket, execute(job));
    finishOne();
}

void DatabaseWorker::answer(quint64 ticket, const platform::Error &result)
{
    QMutexLocker lock(&mutex_);
    const auto it = answers_.find(ticket);
    if (it == answers_.end())
        return; // no answer asked, or its context has gone
    QObject *context = it->context;
    Done done = std::move(it->done);
    answers_.erase(it);
    // Queued while the lock holds the context's deletion back at forget():
    // a context deleted afterwards drops the call with its other events.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
}

void DatabaseWorker::forget(QObject *context)
{
    // The answers go after the lock: what they hold is the context's user's.
    QList<Done> dropped;
    {
        QMutexLocker lock(&mutex_);
        contexts_.remove(context);
        for (auto it = answers_.begin(); it != answers_.end();) {
            if (it->context == context) {
                dropped << std::move(it->done);
                it = answers_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

platform::Error DatabaseWorker::execute(const Job &job)
{
    platform::Error result(0, QString());
    try {
        if (!db_)
            db_ = new Database(nextConnectionName());
        if (!db_->isOpen())
            db_->open(path_);
        job(*db_);
    } catch (const platform::Error &e) {
        result = e;
    } catch (const std::exception &e) {
        // The thread's entry: nothing may leave it, and the user of the job
        // learns what went wrong.
        result = platform::Error(kErrDatabase, QString::fromLocal8Bit(e.what()),
                                 QStringLiteral("Database worker"));
    }
    if (db_ && db_->inTransaction()) {
        // A job that left its transaction open has failed: nothing of it stays.
        try {
            db_->rollback();
        } catch (const platform::Error &) {
        }
        if (result.number() == 0)
            result = platform::Error(kErrDatabase, QStringLiteral("A transaction was left open"),
                                     QStringLiteral("Database worker"));
    }
    return result;
}

void DatabaseWorker::finishOne()
{
    QMutexLocker lock(&mutex_);
    if (--pending_ == 0)
        idle_.wakeAll();
}

void DatabaseWorker::waitForIdle()
{
    QMutexLocker lock(&mutex_);
    while (pending_ > 0)
        idle_.wait(&mutex_);
}

int DatabaseWorker::pending() const
{
    QMutexLocker lock(&mutex_);
    return pending_;
}
