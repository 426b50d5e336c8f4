/*
 * Supplies one process-wide millisecond clock, started at its first use, and two ways to wait on
 * it, with or without running Qt events.
 */
#include "platform/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace platform {

namespace {
const QElapsedTimer &clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

qint64 tickMs()
{
    return clock().elapsed();
}

void waitWithEvents(qint64 ms, bool strictlyAfter)
{
    const qint64 start = tickMs();
    for (;;) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 elapsed = tickMs() - start;
        // With ms 10 the plain form ends at 10, the strict one at 11.
        if (strictlyAfter ? elapsed > ms : elapsed >= ms)
            return;
        // Do not spin: give the rest of the millisecond back to the system.
        QThread::usleep(500);
    }
}

void sleepMs(qint64 ms)
{
    // A negative value would become a huge unsigned sleep.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace platform
