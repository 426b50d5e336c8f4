#include "core/instancelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::lockFileFor(const QString &programFolder)
{
    QString canonical = QFileInfo(programFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("cindral-%1.lock")
                                               .arg(QString::fromLatin1(hash)));
}

bool InstanceLock::acquire(const QString &programFolder)
{
    const QString path = lockFileFor(programFolder);
    if (lock_ && path_ == path && lock_->isLocked())
        return true;
    release();
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a dead owner makes a lock stale
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    path_ = path;
    return true;
}

bool InstanceLock::isHeld() const
{
    return lock_ && lock_->isLocked();
}

void InstanceLock::release()
{
    if (lock_)
        lock_->unlock();
    lock_.reset();
    path_.clear();
}

InstanceLock &ProgramInstanceLock()
{
    static InstanceLock lock;
    return lock;
}
