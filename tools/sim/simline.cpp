/*
 * Provides the line under a simulated instrument: a raw pseudo-terminal pair, the thread that
 * serves it, the building and collecting of frames, and a writer that paces its bytes. PtyServer
 * opens the pair before it starts the thread and joins the thread before it closes the pair, so
 * stop does not close descriptors the serving function is still using. Times are absolute
 * microseconds from nowUs, whose steady clock is CLOCK_MONOTONIC on Linux, the clock sleepUntilUs
 * waits on.
 */
#include "tools/sim/simline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace sim {

bool PtyServer::start(QString *error, std::function<void()> serve)
{
    if (isRunning())
        return true;
    if (!pty.open(error))
        return false;
    // Cleared before the thread exists; after an earlier stop it is still true and would end the
    // new thread at once.
    stopping = false;
    startUs = nowUs();
    thread_ = std::thread(std::move(serve));
    return true;
}

void PtyServer::stop()
{
    if (thread_.joinable()) {
        stopping = true;
        thread_.join();
    }
    pty.close();
}

qint64 nowUs()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

void sleepUntilUs(qint64 us)
{
    timespec ts;
    ts.tv_sec = us / 1000000;
    ts.tv_nsec = (us % 1000000) * 1000;
    // The deadline is absolute, so a sleep broken by a signal is repeated without working out the
    // rest; a time already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

quint16 frameChecksum(const QByteArray &bytes)
{
    quint32 sum = 0;
    // char may be signed, and without the cast 0x80 would count as -128. Bytes 02 00 05 sum to 7
    // and give 0xFFF8.
    for (const char c : bytes)
        sum += quint8(c);
    return quint16(~sum & 0xFFFF);
}

QByteArray dataFrame(quint8 address, quint8 typeId, quint8 cmdh, quint8 cmdl,
                     const QByteArray &data)
{
    QByteArray f;
    f.append(char(kSTX));
    f.append(char(address));
    f.append(char(typeId));
    // The low command byte goes first, the reverse of the parameter order. A count of 300 (0x012C)
    // goes out as 2C 01.
    f.append(char(cmdl));
    f.append(char(cmdh));
    f.append(char(data.size() & 0xFF));
    f.append(char((data.size() >> 8) & 0xFF));
    f.append(data);
    const quint16 sum = frameChecksum(f);
    f.append(char(sum & 0xFF));
    f.append(char(sum >> 8));
    return f;
}

// ----------------------------------------------------------- FrameCollector

bool FrameCollector::take(char byte)
{
    // 0x02 is special only between frames; inside one it is data like other bytes.
    if (rx_.isEmpty() && quint8(byte) != kSTX)
        return false;
    rx_.append(byte);
    if (rx_.size() < 7)
        return false;
    // The count is known once seven bytes are in. With a count of 3 the frame ends at its twelfth
    // byte.
    const int count = quint8(rx_[5]) | quint8(rx_[6]) << 8;
    if (rx_.size() < 7 + count + 2)
        return false;
    frame_ = rx_;
    rx_.clear();
    return true;
}

// ---------------------------------------------------------------------- Pty

Pty::~Pty()
{
    close();
}

bool Pty::open(QString *error)
{
    close();
    auto fail = [&](const char *what) {
        // The reason is taken before close(), whose system calls may change errno.
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        return fail("grantpt/unlockpt");
    char name[256];
    if (ptsname_r(master_, name, sizeof name) != 0)
        return fail("ptsname");
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail("open slave");
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
    // With a full buffer a write to the master then returns EAGAIN instead of blocking, which lets
    // writeTimed watch stopping and its 2 s limit.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void Pty::close()
{
    hangUp();
    path_.clear();
}

void Pty::hangUp()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

// --------------------------------------------------------------- the writer

bool writeTimed(int fd, const QByteArray &bytes, qint64 byteUs, int pauseAfterBytes,
                qint64 pauseMs, const std::atomic<bool> &stopping)
{
    // On a timed wire byte k has arrived at the far end (k + 1) byte times
    // after the first began; none goes before its time, every byte that is
    // due goes at once.
    qint64 t0 = nowUs();
    int sent = 0;
    qint64 stuckSinceUs = -1;
    while (sent < bytes.size()) {
        if (stopping)
            return false;
        if (pauseAfterBytes >= 0 && sent == pauseAfterBytes) {
            // The pause is slept in steps of at most 50 ms, so that stopping is noticed. Then t0
            // moves as if the bytes sent so far had just ended: the next one is due one byte time
            // from now, and the pause is not made up by a burst.
            const qint64 until = nowUs() + pauseMs * 1000;
            while (nowUs() < until && !stopping)
                sleepUntilUs(std::min(until, nowUs() + 50000));
            pauseAfterBytes = -1;
            t0 = nowUs() - sent * byteUs;
        }
        int due = int(bytes.size()) - sent;
        if (byteUs > 0) {
            const qint64 next = t0 + (sent + 1) * byteUs;
            if (next > nowUs())
                sleepUntilUs(next);
            // At 1000 us a byte, with 3 sent and 5200 us gone, 5 bytes are due and 2 go now. The
            // line below keeps at least one, whose time has just been waited for.
            due = int(std::min<qint64>(due, (nowUs() - t0) / byteUs - sent));
            due = std::max(due, 1);
        }
        // A late batch is cut at the pause, since the test above needs sent to hit that number
        // exactly.
        if (pauseAfterBytes >= 0)
            due = std::min(due, pauseAfterBytes - sent);
        const ssize_t w = ::write(fd, bytes.constData() + sent, size_t(due));
        if (w > 0) {
            sent += int(w);
            stuckSinceUs = -1;
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            // Nobody reads the line: give up after a while.
            if (stuckSinceUs < 0)
                stuckSinceUs = nowUs();
            else if (nowUs() - stuckSinceUs > 2000000)
                return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return true;
}

} // namespace sim
