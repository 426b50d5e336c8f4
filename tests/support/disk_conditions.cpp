/*
 * Makes real disk conditions through Linux mounts and inode flags, each held by an object from its
 * constructor to its destructor. A constructor that fails does not throw: it leaves the reason in
 * whyNot_, and an empty whyNot_ is what ready() reports as success. The destructors undo only what
 * was actually set up, so a failed object can be destroyed like any other.
 */
#include "tests/support/disk_conditions.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString systemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

SmallDisk::SmallDisk(const QString &path, qint64 bytes) : path_(path)
{
    if (!QDir().mkpath(path_)) {
        whyNot_ = QStringLiteral("cannot make the folder %1").arg(path_);
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("cindral-test", nativePath(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0)
        whyNot_ = systemError("a small disk cannot be mounted (the administrator's right to mount "
                              "file systems is needed)",
                              errno);
}

SmallDisk::~SmallDisk()
{
    // Detaching lets the unmount succeed even while files on the disk are still open. The folder
    // can be removed only after that, since a mount point is busy, and rmdir() leaves it alone
    // unless it is empty.
    if (ready())
        ::umount2(nativePath(path_).constData(), MNT_DETACH);
    QDir().rmdir(path_);
}

bool SmallDisk::fill()
{
    if (!ready())
        return false;
    const QByteArray file = nativePath(path_ + QStringLiteral("/.filler"));
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    // Large blocks first, then ever smaller ones, until not a byte fits.
    static const char zeros[64 * 1024] = {};
    bool full = false;
    // The block goes 65536, 32768 and so on down to 1, then 0 ends the loop. A short write counts
    // as full for that size and moves on to the next half. Each size overwrites `full`, so the
    // result is that of the single-byte writes.
    for (size_t block = sizeof zeros; block > 0; block /= 2) {
        for (;;) {
            const ssize_t n = ::write(fd, zeros, block);
            if (n == ssize_t(block))
                continue;
            full = n >= 0 || errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

void SmallDisk::freeSpace()
{
    QFile::remove(path_ + QStringLiteral("/.filler"));
}

ReadOnlyFolder::ReadOnlyFolder(const QString &path) : path_(path)
{
    const QByteArray where = nativePath(path_);
    // Two steps are needed because the kernel does not apply MS_RDONLY while making a bind mount;
    // only the remount below makes it read-only.
    if (::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0) {
        whyNot_ = systemError("a folder cannot be made read-only (the administrator's right to "
                              "mount file systems is needed)",
                              errno);
        return;
    }
    // Set before the remount, so that the destructor takes the bind mount away even when the
    // remount fails and ready() is false.
    bound_ = true;
    if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
        != 0)
        whyNot_ = systemError("a folder cannot be made read-only", errno);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (bound_)
        ::umount2(nativePath(path_).constData(), MNT_DETACH);
}

namespace {

// Sets or clears the file's immutable flag; 0 or the system's error.
int setImmutable(const QString &path, bool on)
{
    // Opened for reading because an immutable file refuses to be opened for writing, which would
    // make clearing the flag impossible.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int flags = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        // Starts from the flags just read, so the file's other attributes survive the change.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

} // namespace

UnchangeableFile::UnchangeableFile(const QString &path) : path_(path)
{
    if (const int error = setImmutable(path_, true))
        whyNot_ = systemError("a file cannot be made unchangeable (the file system must know the "
                              "immutable flag, and setting it needs the administrator's rights)",
                              error);
}

UnchangeableFile::~UnchangeableFile()
{
    if (ready())
        setImmutable(path_, false);
}
