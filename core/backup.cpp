#include "core/backup.h"
#include "core/database.h"
#include "core/dbfile.h"
#include "core/utils.h"
#include "platform/error.h"
#include "platform/fileidentity.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QLocale>
#include <QSqlQuery>

namespace {

// Writes a consistent copy of the database open on db into a new file.
bool vacuumInto(const QSqlDatabase &db, const QString &file)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return false;
    q.addBindValue(file);
    return q.exec();
}

} // namespace

QString BackupFolder()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("Backup");
}

QString DefaultBackupFileName(const QDate &date)
{
    return QStringLiteral("Backup_") + QLocale().toString(date, QStringLiteral("MMM_d_yyyy"))
           + QStringLiteral(".mdb");
}

bool IsDatabaseInUse(const QString &path)
{
    const QString inUse = gDB.isOpen() ? gDB.path() : DatabaseFilePath();
    return platform::isSameFile(path, inUse);
}

bool BackupDatabaseTo(const QString &target)
{
    // Moving a copy over the open file would leave the program writing to
    // a file that is gone.
    if (target.isEmpty() || !gDB.isOpen() || IsDatabaseInUse(target))
        return false;
    try {
        // The file itself then holds everything written so far, for
        // whoever copies it; the backup is complete either way.
        gDB.checkpoint();
    } catch (const platform::Error &) {
    }
    const QString part = PartFileFor(target);
    QFile::remove(part);
    if (!vacuumInto(gDB.handle(), part) || !MoveIntoPlace(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QString DatabaseFilePath()
{
    return AddBackslash(platform::programFolder()) + QStringLiteral("Gas.mdb");
}
