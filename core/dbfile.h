#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace platform {
struct FileRequest;
}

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

// Whether a path names one of the program's database files: Gas.mdb,
// Language.mdb or Fuels.mdb of the program folder, or the file the database
// handle or the language manager has open; or the log (-wal), shared memory
// (-shm) or journal (-journal) the engine keeps beside one. Also through a
// symbolic or a hard link, and for a file that does not exist yet.
bool IsProgramDatabaseFile(const QString &path);

// A file name the user chooses in a file dialog for the program to write or
// to read, "" when the dialog was cancelled: every file chooser of the
// program goes through these two. The dialog lists files by name alone
// (platform/fileicons.h), so that it opens none of the folder it shows. A
// name of one of the program's database files is refused with a message
// that names it (RefusedAsDatabaseFile) and also gives "": a file written
// there replaces or cuts the database under the engine, and even a read
// through a descriptor of the program's own would drop the locks the engine
// holds on it. `refuses`, when given, is a command's own check, asked
// first: it shows its own reason and gives true for a name it refuses.
using FileNameCheck = std::function<bool(const QString &chosen)>;
QString ChooseFileToWrite(const platform::FileRequest &request,
                          const FileNameCheck &refuses = FileNameCheck());
QString ChooseFileToRead(const platform::FileRequest &request,
                         const FileNameCheck &refuses = FileNameCheck());
// True, after a message that names the file, when the path names one of
// the program's database files.
bool RefusedAsDatabaseFile(const QString &path);
