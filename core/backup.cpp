#include "core/backup.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/utils.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

namespace {


// A connection of its own to a file, read-only, for the duration of a check
// or a copy; removed when the object goes.
class ReadOnlyConnection {
public:
    explicit ReadOnlyConnection(const QString &path)
        : name_(QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (!QFileInfo(path).isFile())
            return;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        open_ = db.open();
    }
    ~ReadOnlyConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isValid())
                db.close();
        }
        if (QSqlDatabase::contains(name_))
            QSqlDatabase::removeDatabase(name_);
    }
    ReadOnlyConnection(const ReadOnlyConnection &) = delete;
    ReadOnlyConnection &operator=(const ReadOnlyConnection &) = delete;

    bool isOpen() const { return open_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool open_ = false;
};

QStringList tableNames(const QSqlDatabase &db, bool *ok)
{
    QStringList names;
    QSqlQuery q(db);
    *ok = q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (*ok && q.next())
        names << q.value(0).toString();
    return names;
}

// A fresh file name beside the target for a copy in progress.
QString partFileFor(const QString &target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                           .arg(info.fileName(),
                                                QUuid::createUuid().toString(QUuid::Id128)));
}

// Writes a consistent copy of the database open on db into a new file.
bool vacuumInto(const QSqlDatabase &db, const QString &file)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return false;
    q.addBindValue(file);
    return q.exec();
}

// Moves the finished copy over the target in one step.
bool moveIntoPlace(const QString &part, const QString &target)
{
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
           == 0;
}

bool copyInto(const QSqlDatabase &db, const QString &target)
{
    const QString part = partFileFor(target);
    QFile::remove(part);
    if (!vacuumInto(db, part) || !moveIntoPlace(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QString BackupFolder()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("Backup");
}

QString DefaultBackupFileName(const QDate &date)
{
    return QStringLiteral("Backup_") + QLocale().toString(date, QStringLiteral("MMM_d_yyyy"));
}

bool BackupDatabaseTo(const QString &target)
{
    if (target.isEmpty() || !gDB.isOpen())
        return false;
    return copyInto(gDB.handle(), target);
}

bool isValidDatabase(const QString &path)
{
    ReadOnlyConnection c(path);
    if (!c.isOpen())
        return false;
    bool ok = false;
    const QStringList names = tableNames(c.db(), &ok);
    if (!ok)
        return false;
    int found = 0;
    for (const QString &t : requiredTables())
        if (names.contains(t, Qt::CaseSensitive))
            ++found;
    return found == requiredTables().size();
}

bool isRestorableDatabase(const QString &path)
{
    if (!isValidDatabase(path))
        return false;
    ReadOnlyConnection c(path);
    if (!c.isOpen())
        return false;
    bool ok = false;
    if (!tableNames(c.db(), &ok).contains(QStringLiteral("tabVersion"), Qt::CaseSensitive) || !ok)
        return false;
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return false;
    return q.value(0).toString() == QLatin1String("ok");
}

bool ReplaceDatabaseFile(const QString &source, const QString &target)
{
    ReadOnlyConnection c(source);
    if (!c.isOpen())
        return false;
    const QString part = partFileFor(target);
    QFile::remove(part);
    if (!vacuumInto(c.db(), part)) {
        QFile::remove(part);
        return false;
    }
    // A journal left beside the old file must never be applied to the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (!moveIntoPlace(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QString DatabaseFilePath()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("Gas.mdb");
}
