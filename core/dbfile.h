#pragma once

#include <QSqlDatabase>
#include <QString>

// Database files beside the one in use: connections of their own, copies
// written beside a target and moved into place in one step.

// A connection of its own to a database file for the duration of a check
// or a copy; removed when the object goes. Read-only unless asked: a file
// opened read-only is never changed, its journal never applied.
class FileConnection {
public:
    enum Mode { ReadOnly, ReadWrite };
    FileConnection(const QString &path, Mode mode);
    ~FileConnection();
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    bool isOpen() const { return open_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool open_ = false;
};

// A fresh name beside the target for a copy in progress.
QString PartFileFor(const QString &target);
// Moves the finished copy over the target in one step.
bool MoveIntoPlace(const QString &part, const QString &target);
