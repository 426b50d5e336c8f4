#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

// What every simulated instrument shares: the pseudo-terminal it sits on, a
// monotonic clock, the analyser's frames as the analyser builds them, and a
// writer that keeps to the timing of a real line. The frame code here is the
// instrument's own, apart from the program's, so that a simulator checks the
// program from outside.
namespace sim {

constexpr quint8 kSTX = 0x02;

// Microseconds on a monotonic clock.
qint64 nowUs();
// Sleeps until the monotonic clock reaches us.
void sleepUntilUs(qint64 us);

// 0xFFFF minus the 16-bit sum of the bytes.
quint16 frameChecksum(const QByteArray &bytes);
// 0x02, address, type ID, cmdl, cmdh, data count (low, high), the data and
// the checksum of all of it (low, high).
QByteArray dataFrame(quint8 address, quint8 typeId, quint8 cmdh, quint8 cmdl,
                     const QByteArray &data);

// Picks whole frames out of the bytes a simulator receives: bytes before a
// start byte are not listened to; a frame ends after its announced data and
// two checksum bytes (whether the checksum is right is the caller's test).
class FrameCollector {
public:
    // Takes one byte; true when it ends a frame, which frame() then holds.
    bool take(char byte);
    const QByteArray &frame() const { return frame_; }
    bool isCollecting() const { return !rx_.isEmpty(); }
    // Forgets a frame begun but not ended.
    void drop() { rx_.clear(); }

private:
    QByteArray rx_;
    QByteArray frame_;
};

// A pseudo-terminal pair: the simulator works on the master side, the
// program opens the slave side (path). The simulator keeps the slave open
// too, raw, so that the line stays up while the program closes and opens
// its port and nothing is echoed or translated before the program sets it up.
class Pty {
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    // False (and the reason) when the pair cannot be made.
    bool open(QString *error = nullptr);
    void close();
    // Closes both sides but keeps the path: the far end sees a hang-up.
    void hangUp();
    bool isOpen() const { return master_ >= 0; }
    int master() const { return master_; }
    QString path() const { return path_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// A simulated analyser's line: a pseudo-terminal served by a thread of its
// own from start to stop. The serving function reads `stopping` and ends
// when it is set. The owner stops it before whatever the thread uses is gone.
class PtyServer {
public:
    PtyServer() = default;
    PtyServer(const PtyServer &) = delete;
    PtyServer &operator=(const PtyServer &) = delete;

    // Opens the pair and starts `serve` on the thread; true when it already
    // runs. False (and the reason) when the pair cannot be made.
    bool start(QString *error, std::function<void()> serve);
    // Ends the thread and closes the pair.
    void stop();
    bool isRunning() const { return thread_.joinable(); }

    Pty pty;
    std::atomic<bool> stopping{false};
    // When the thread started (nowUs), for the times of the log.
    qint64 startUs = 0;

private:
    std::thread thread_;
};

// Writes the bytes to fd no faster than a line taking byteUs a byte (0: at
// once): byte k is out (k + 1) byte times after the first began. With
// pauseAfterBytes >= 0 the bytes stop for pauseMs after that many. Gives up
// (false) when the far end has read nothing for 2 s, the line fails or
// stopping is set.
bool writeTimed(int fd, const QByteArray &bytes, qint64 byteUs, int pauseAfterBytes,
                qint64 pauseMs, const std::atomic<bool> &stopping);

} // namespace sim
