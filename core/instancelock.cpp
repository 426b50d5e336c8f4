/*
 * Keeps a second process from running on the same program folder. acquire() resolves the folder,
 * tries a flock on the open directory and turns to a QLockFile in the temporary folder only when
 * the directory cannot be locked. At most one of folder_ and file_ is set at a time; held_ names
 * the folder, and release() clears all three.
 */
#include "core/instancelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString resolved(const QString &programFolder)
{
    // canonicalFilePath() resolves links, so two spellings of a folder compare equal; it is empty
    // for a path that does not exist, and the cleaned absolute path then stands in.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath())
                               : canonical;
}

enum class FolderLock { Taken, HeldElsewhere, NotPossible };

// The folder opened for its lock alone (never inherited by a program the
// process starts, which would keep it after the end) and locked.
FolderLock lockFolder(const QString &folder, int *fd)
{
    *fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (*fd < 0)
        return FolderLock::NotPossible;
    int rc = 0;
    do
        rc = ::flock(*fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return FolderLock::Taken;
    // Saved first, since close() may overwrite errno.
    const int why = errno;
    ::close(*fd);
    *fd = -1;
    return why == EWOULDBLOCK ? FolderLock::HeldElsewhere : FolderLock::NotPossible;
}

} // namespace

// Defined here, as is the destructor, where QLockFile is complete: unique_ptr needs the full type
// to delete it.
InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::lockFileFor(const QString &programFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(resolved(programFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("cindral-%1.lock")
                                               .arg(QString::fromLatin1(hash)));
}

bool InstanceLock::acquire(const QString &programFolder)
{
    const QString folder = resolved(programFolder);
    if (isHeld() && held_ == folder)
        return true;
    // The old lock goes before the new one is tried: when the attempt then fails, nothing is held.
    release();
    switch (lockFolder(folder, &folder_)) {
    case FolderLock::Taken:
        held_ = folder;
        return true;
    // This answer is final: going on to the lock file would let two instances run on one folder.
    case FolderLock::HeldElsewhere:
        return false;
    case FolderLock::NotPossible:
        break;
    }
    auto file = std::make_unique<QLockFile>(lockFileFor(folder));
    file->setStaleLockTime(0); // only a dead owner makes a lock stale
    if (!file->tryLock(0))
        return false;
    file_ = std::move(file);
    held_ = folder;
    return true;
}

bool InstanceLock::isHeld() const
{
    return folder_ >= 0 || (file_ && file_->isLocked());
}

void InstanceLock::release()
{
    if (folder_ >= 0)
        ::close(folder_); // its only descriptor: the lock goes with it
    folder_ = -1;
    if (file_)
        file_->unlock();
    file_.reset();
    held_.clear();
}

InstanceLock &ProgramInstanceLock()
{
    static InstanceLock lock;
    return lock;
}
