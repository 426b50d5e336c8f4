#include "core/dbfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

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
    open_ = db.open();
}

FileConnection::~FileConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

QString PartFileFor(const QString &target)
{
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
