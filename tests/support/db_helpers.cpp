/*
 * Gives tests short queries on gDB, a count of the database engine's sleeps, and ways to act on a
 * database file as another program would. The count works through a file layer registered in front
 * of SQLite's own; EngineWaits objects switch it on and read it through one shared, locked state.
 * Foreign access comes either from a separate connection in this process or from a helper program
 * that is started and waited for.
 */
#include "tests/support/db_helpers.h"

#include "core/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <mutex>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

// The query must stand on a row. Of columns with the same name the last one wins, so joins need
// aliases.
QVariantMap asMap(const QSqlQuery &q)
{
    QVariantMap map;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        map.insert(r.fieldName(i), q.value(i));
    return map;
}

// The engine's own file layer, and ours in front of it, which counts its
// sleeps.
struct WaitWatch {
    // Guards the fields below, as the engine may sleep in several threads at once.
    std::mutex mutex;
    sqlite3_vfs *engine = nullptr;
    sqlite3_vfs ours{};
    bool watching = false;
    QHash<Qt::HANDLE, int> sleeps;
    std::function<void()> onWait;
};

WaitWatch &waitWatch()
{
    // SQLite keeps a pointer to the layer inside this object, so it must stay at one address after
    // registration.
    static WaitWatch watch;
    return watch;
}

int sleepCounted(sqlite3_vfs *, int microseconds)
{
    WaitWatch &w = waitWatch();
    // The callback is copied under the lock and run after it is released. The mutex is not
    // recursive, so a callback that asks EngineWaits for a count would otherwise block itself.
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.watching) {
            ++w.sleeps[QThread::currentThreadId()];
            call = w.onWait;
        }
    }
    if (call)
        call();
    // The real sleep gets the engine's own layer, not ours. Reading it without the lock works
    // because it is set before ours is registered and does not change later.
    return w.engine->xSleep(w.engine, microseconds);
}

} // namespace

void installEngineWaitWatch()
{
    WaitWatch &w = waitWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.engine)
        return;
    // Must be looked up before ours becomes the default; otherwise ours would be found and its
    // sleep would call itself.
    w.engine = sqlite3_vfs_find(nullptr);
    if (!w.engine)
        return;
    // The engine's layer as it is, but for its sleep: a connection opened
    // through it works as through the engine's.
    w.ours = *w.engine;
    // The copied link belongs to SQLite's list of layers, and registering sets a new one.
    w.ours.pNext = nullptr;
    w.ours.zName = "cindral-test-waits";
    w.ours.xSleep = sleepCounted;
    // The 1 makes it the default, so connections opened from now on use it without naming it;
    // those already open keep their layer.
    sqlite3_vfs_register(&w.ours, 1);
}

// Starts from zero. The state is shared, so only one object may live at a time: a second would
// clear the first one's counts, and its end would stop the watch.
EngineWaits::EngineWaits()
{
    WaitWatch &w = waitWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    EXPECT_TRUE(w.engine) << "the test main installs the watch of the engine's waits";
    w.sleeps.clear();
    w.onWait = {};
    w.watching = true;
}

EngineWaits::~EngineWaits()
{
    WaitWatch &w = waitWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.watching = false;
    w.onWait = {};
    w.sleeps.clear();
}

int EngineWaits::of(Qt::HANDLE thread) const
{
    WaitWatch &w = waitWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    // A thread that has not slept has no entry and counts 0.
    return w.sleeps.value(thread);
}

int EngineWaits::total() const
{
    WaitWatch &w = waitWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    int n = 0;
    for (int count : std::as_const(w.sleeps))
        n += count;
    return n;
}

// Replaces any earlier callback. It runs in the sleeping thread, just before the real sleep, at
// each wait until this object ends.
void EngineWaits::onWait(std::function<void()> call)
{
    WaitWatch &w = waitWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.onWait = std::move(call);
}

QVariantMap dbRow(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = gDB.exec(sql, values);
    // Only the first row is read; no row gives an empty map.
    return q.next() ? asMap(q) : QVariantMap();
}

QList<QVariantMap> dbRows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = gDB.exec(sql, values);
    QList<QVariantMap> out;
    while (q.next())
        out << asMap(q);
    return out;
}

int tableCount(const char *table)
{
    return gDB.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(sqlName(QLatin1String(table))))
        .toInt();
}

AnotherProgramsLock::AnotherProgramsLock(const QString &path, const char *begin)
{
    static std::atomic<int> count{0};
    // Each lock needs a connection name of its own, as addDatabase replaces a connection of the
    // same name.
    name_ = QStringLiteral("another program %1").arg(++count);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(path);
    // SQLite keeps locks apart by connection, so this one blocks gDB as a foreign program would.
    // The begin statement decides how strong the lock is; if it fails, held_ stays false.
    held_ = db_.open() && QSqlQuery(db_).exec(QString::fromLatin1(begin));
}

AnotherProgramsLock::~AnotherProgramsLock()
{
    release();
    db_.close();
    // Drops the last handle first, because Qt wants no copy of a connection in use when it is
    // removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

bool AnotherProgramsLock::release()
{
    // False also on a second call, so the destructor can call this after a test has already
    // released the lock.
    if (!held_)
        return false;
    held_ = false;
    return QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
}

testing::AssertionResult AnotherProgramCopiesTheLogBack(const QString &path, const QStringList &writes)
{
    static std::atomic<int> count{0};
    const QString name = QStringLiteral("another program's checkpoint %1").arg(++count);
    testing::AssertionResult result = testing::AssertionSuccess();
    {
        // The inner block ends the query and the connection object before removeDatabase runs.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(path);
        if (!other.open()) {
            result = testing::AssertionFailure() << "cannot open " << path.toStdString();
        } else {
            QSqlQuery q(other);
            // Its own writes need no sync to the disk.
            q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            for (const QString &sql : writes)
                if (!q.exec(sql)) {
                    result = testing::AssertionFailure()
                             << sql.toStdString() << ": " << q.lastError().text().toStdString();
                    break;
                }
            if (result && !(q.exec(QStringLiteral("PRAGMA wal_checkpoint")) && q.next()))
                result = testing::AssertionFailure() << "no checkpoint: " << q.lastError().text().toStdString();
            else if (result) {
                // The checkpoint answers with one row: busy, frames in the log, frames copied. 0,
                // 3, 3 passes; 0, 3, 2 is only partly copied. A database without a write-ahead log
                // gives -1 frames and fails, as does an empty log.
                const int busy = q.value(0).toInt(), frames = q.value(1).toInt(),
                          copied = q.value(2).toInt();
                if (busy != 0 || frames <= 0 || copied != frames)
                    result = testing::AssertionFailure()
                             << "checkpoint busy " << busy << ", " << frames
                             << " frames in the log, " << copied << " copied";
            }
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

namespace {

// Runs the other program with these arguments; its output, or a failure.
testing::AssertionResult runVisitor(const QStringList &arguments, QString *output)
{
    QProcess visitor;
    // Built beside the test programs.
    visitor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cindral-dbvisit"),
                  arguments);
    // A program that could not be started also ends up here. After the kill it is waited for, so
    // that no running process is left when visitor is destroyed.
    if (!visitor.waitForFinished(60000)) {
        visitor.kill();
        visitor.waitForFinished();
        return testing::AssertionFailure() << "the other program did not end";
    }
    if (visitor.exitStatus() != QProcess::NormalExit || visitor.exitCode() != 0)
        return testing::AssertionFailure()
               << "the other program failed: "
               << QString::fromUtf8(visitor.readAllStandardError()).toStdString();
    if (output)
        *output = QString::fromUtf8(visitor.readAllStandardOutput());
    return testing::AssertionSuccess();
}

} // namespace

testing::AssertionResult AnotherProcessReads(const QString &path, const QString &sql, QString *rows)
{
    return runVisitor({QStringLiteral("read"), path, sql}, rows);
}

testing::AssertionResult ThisProcessHoldsTheLockOn(const QString &path)
{
    QString out;
    testing::AssertionResult ran = runVisitor({QStringLiteral("holder"), path}, &out);
    if (!ran)
        return ran;
    // The helper prints the holder's process id; 0 means that nobody holds the lock, and text that
    // is no number also reads as 0.
    const qint64 holder = out.trimmed().toLongLong();
    if (holder == QCoreApplication::applicationPid())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the shared lock on " << path.toStdString() << " is held by "
           << (holder == 0 ? std::string("no process") : "process " + std::to_string(holder))
           << ", not by this one (" << QCoreApplication::applicationPid() << ")";
}

// For comparing a file before and after: a replaced file shows by its inode even at equal size and
// time. A file that cannot be read gives an empty string. The nanoseconds are not padded, so "5.7"
// means 5 s and 7 ns.
QString fileStamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec);
}
