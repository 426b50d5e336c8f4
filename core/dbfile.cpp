/*
 * Opens separate SQLite connections to database files, names and moves copies made beside a
 * target, and screens the file names a user picks. Each connection registers under its own name in
 * Qt's list and is taken out again by its destructor. Both choosers send the dialog's answer
 * through one check, which turns a cancelled or refused name into an empty string. The list of
 * protected files is rebuilt for each check, so it follows whatever gDB and gLM have open at that
 * moment.
 */
#include "core/dbfile.h"
#include "core/database.h"
#include "core/language.h"
#include "core/translate.h"
#include "langman/languagemanager.h"
#include "platform/dialogs.h"
#include "platform/fileidentity.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

// The random name matters because Qt keeps connections in one list by name, and adding a name
// twice replaces the earlier connection. After the early return nothing is registered and isOpen()
// stays false.
FileConnection::FileConnection(const QString &path, Mode mode)
    : name_(QStringLiteral("file-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // Only a read-write connection may make a new file.
    if (mode == ReadOnly && !QFileInfo(path).isFile())
        return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // URI names let a read-write connection attach another file read-only.
    db.setConnectOptions(mode == ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                          : QStringLiteral("QSQLITE_OPEN_URI"));
    // A failed open leaves the connection registered but open_ false; the destructor still removes
    // it.
    open_ = db.open();
}

FileConnection::~FileConnection()
{
    {
        // The handle lives in an inner block because removeDatabase() needs every copy of it gone
        // first; copies and queries taken from db() must be dropped before this object too. The
        // false argument keeps the lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

QString PartFileFor(const QString &target)
{
    // The name stays in the target's folder, so the later rename does not cross file systems. For
    // "/data/a.mdb" it is "/data/.a.mdb.", 32 hex digits, then ".part".
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                           .arg(info.fileName(),
                                                QUuid::createUuid().toString(QUuid::Id128)));
}

bool MoveIntoPlace(const QString &part, const QString &target)
{
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
           == 0;
}

namespace {

// The folder a path is in, as the system resolves it, and its own name.
QString placeOf(const QString &path)
{
    // Only the folder is resolved, since the file itself may not exist. A missing folder has an
    // empty canonical path, hence the fallback to the cleaned absolute one.
    const QFileInfo info(path);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    return folder + QLatin1Char('/') + info.fileName();
}

// One file, or the place of one that does not exist (a log the engine has
// not made yet): the same file once links are resolved, or the same name
// in the same folder.
bool samePlace(const QString &a, const QString &b)
{
    // Names are compared only when a does not exist; for an existing file the identity test alone
    // decides.
    return platform::isSameFile(a, b) || (!QFileInfo::exists(a) && placeOf(a) == placeOf(b));
}

QStringList programDatabaseFiles()
{
    QStringList files;
    for (const char *name : {"Gas.mdb", "Language.mdb", "Fuels.mdb"})
        files << platform::programFile(QLatin1String(name));
    if (gDB.isOpen())
        files << gDB.path();
    if (gLM && !gLM->DatabaseName().isEmpty())
        files << gLM->DatabaseName();
    return files;
}

} // namespace

bool IsProgramDatabaseFile(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    // The suffix follows the whole file name, so "Gas.mdb-wal" in the program folder matches on
    // the second pass for Gas.mdb.
    for (const QString &file : programDatabaseFiles())
        for (const char *beside : {"", "-wal", "-shm", "-journal"})
            if (samePlace(path, file + QLatin1String(beside)))
                return true;
    return false;
}

bool RefusedAsDatabaseFile(const QString &path)
{
    if (!IsProgramDatabaseFile(path))
        return false;
    platform::showMessage(T(QStringLiteral("msg_FileIsProgramDatabase"),
                            QStringLiteral("%1% is a database file of the program, in use while "
                                           "the program runs. Choose another file name."),
                            {QFileInfo(path).fileName()}),
                          platform::Icon::Critical);
    return true;
}

namespace {

QString checked(const QString &chosen, const FileNameCheck &refuses)
{
    // The order keeps a cancelled dialog away from both checks, and a name the command refused
    // from getting a second message.
    if (chosen.isEmpty() || (refuses && refuses(chosen)) || RefusedAsDatabaseFile(chosen))
        return QString();
    return chosen;
}

} // namespace

QString ChooseFileToWrite(const platform::FileRequest &request, const FileNameCheck &refuses)
{
    return checked(platform::dialogs().saveFileName(request), refuses);
}

QString ChooseFileToRead(const platform::FileRequest &request, const FileNameCheck &refuses)
{
    return checked(platform::dialogs().openFileName(request), refuses);
}
