/*
 * Keeps a process-wide table from COM number to holder, in which a PortClaim stands for one entry.
 * acquire adds the entry, moving passes the duty to remove it to another object, and release or
 * the destructor removes it. Port 0 marks an object that holds nothing.
 */
#include "analyser/portclaim.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &tableLock()
{
    static QMutex lock;
    return lock;
}

// The claimed ports and their holders.
QHash<qint16, QString> &claims()
{
    static QHash<qint16, QString> table;
    return table;
}

} // namespace

PortInUse::PortInUse(qint16 comPort, const QString &holder)
    : platform::Error(kErrPortInUse,
                      QStringLiteral("The serial port COM%1 is in use by the %2").arg(comPort).arg(holder),
                      QStringLiteral("Cindral")),
      holder_(holder)
{
}

PortClaim PortClaim::acquire(qint16 comPort, const QString &holder)
{
    QMutexLocker locker(&tableLock());
    // Lookup and insertion share one lock, so two threads cannot both find the port free.
    const auto it = claims().constFind(comPort);
    if (it != claims().constEnd())
        throw PortInUse(comPort, it.value());
    claims().insert(comPort, holder);
    return PortClaim(comPort);
}

PortClaim::~PortClaim()
{
    release();
}

PortClaim::PortClaim(PortClaim &&other) noexcept : port_(other.port_)
{
    // Without this the source's destructor would remove the entry that now belongs to this object.
    other.port_ = 0;
}

PortClaim &PortClaim::operator=(PortClaim &&other) noexcept
{
    // Moving onto itself must not reach release(), which would drop the claim.
    if (this != &other) {
        release();
        port_ = other.port_;
        other.port_ = 0;
    }
    return *this;
}

void PortClaim::release()
{
    if (port_ == 0)
        return;
    QMutexLocker locker(&tableLock());
    claims().remove(port_);
    port_ = 0;
}

bool PortClaim::isClaimed(qint16 comPort)
{
    QMutexLocker locker(&tableLock());
    return claims().contains(comPort);
}

bool PortClaim::anyClaimed()
{
    QMutexLocker locker(&tableLock());
    return !claims().isEmpty();
}
