#pragma once

// The simulator frames, checks and answers requests with code of its own,
// on purpose: it stands for the analyser at the far end of the line and so
// checks the Quilink control and the analyser library from outside. It
// borrows nothing of their framing; only the image builder (what an
// analyser holds) is shared, through simimages.h.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

// A simulated analyser on a pseudo-terminal pair: it answers the framed
// requests of the analyser protocol the way an analyser does, holds its
// memory devices, clock and remote/local state, and can be told to
// misbehave. It runs on a thread of its own; every member may be called from
// any thread while it runs.
//
// Requests it answers (command high byte first):
//   5A00 identify        data: the type code (type ID 255 is accepted)
//   5A01 firmware        data: the version characters
//   5A03 write status    data: the status of the last write command
//   5C00 read memory     device, start (32-bit), count (16-bit) -> the bytes
//   5E00 read clock      data: day, month, year (two digits), hour, minute
//   DC00 write memory    device, start (32-bit), bytes -> ACK
//   DE00 write clock     day, month, year, hour, minute -> ACK
//   DF00 / DF01          end / start a write transaction -> ACK
//   DF02                 1 remote, 0 local -> ACK
// A request carrying another type ID than the analyser's gets ENQ 0x20, an
// unknown command ENQ 0x21, a data count that does not fit the command (or
// a read past a device's end) ENQ 0x22, more data than the analyser's
// buffer ENQ 0x23; a request with a bad checksum gets NAK. Requests for
// another address get no answer. A write command's status (5A03) is 0, or 4
// (out of range) for a write past a device's end, a bad date, or a mode
// other than 0 and 1. A memory write outside a write transaction (between
// DF01 and DF00) is not carried out; its status is 3 (unexpected command).
// Memory written stays in the devices: a later read gives it back.
namespace sim {

// The memory devices.
enum Device { Calibration = 0, Configuration = 1, Tags = 2, Measures = 3 };

// The size of a memory device of an analyser of the type code: calibration
// and configuration 2048 bytes, tags 16384, measures by model (16384, or
// 589823 for types 12 and 13, 65535 for 14, 65536 for 15).
qint64 deviceSize(quint8 typeCode, int device);

// Misbehaviour for the next requests to the analyser's address, one request
// each, in the order injected.
enum class Fault {
    Nak,            // answers NAK (0x15) and does nothing
    Busy,           // answers busy (0x18) and does nothing
    Silence,        // answers nothing and does nothing
    Garbage,        // answers bytes that are no reply and does nothing
    BadChecksum,    // does the work; its answer is a data frame with a wrong checksum
    WrongTypeCode,  // answers ENQ 0x20 and does nothing
    UnknownCommand, // answers ENQ 0x21 and does nothing
};

// One request frame received (a good checksum, any address).
struct Request {
    qint64 atMs; // since the simulator started
    quint8 address;
    quint8 typeId;
    quint8 cmdh;
    quint8 cmdl;
    QByteArray data;
    quint16 command() const { return quint16(cmdh << 8 | cmdl); }
};

// One memory write carried out (DC00).
struct MemoryWrite {
    int device;
    quint32 start;
    QByteArray bytes;
};

class Analyser {
public:
    explicit Analyser(quint8 typeCode = 10, quint8 address = 0);
    ~Analyser();
    Analyser(const Analyser &) = delete;
    Analyser &operator=(const Analyser &) = delete;

    // Opens the pseudo-terminal pair and starts answering; false (and the
    // reason) when the pair cannot be made.
    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;
    // The device the program opens (the pseudo-terminal's slave side).
    QString portPath() const;

    // --- identity
    // A new type code resizes the measure device (its bytes are kept up to
    // the new size, new bytes are 255).
    void setTypeCode(quint8 typeCode);
    quint8 typeCode() const;
    void setAddress(quint8 address);
    quint8 address() const;
    void setFirmwareVersion(const QByteArray &version);
    // The largest data count of one request or reply (default 1024).
    void setBufferSize(int bytes);

    // --- memory. At start calibration and configuration hold 0, tags and
    // measures 255 (an analyser with nothing stored).
    qint64 deviceSize(int device) const;
    QByteArray memory(int device) const;
    QByteArray memory(int device, qint64 start, qint64 count) const;
    // Puts bytes into a device at a position; false (nothing changed) when
    // they do not fit.
    bool loadMemory(int device, const QByteArray &bytes, qint64 start = 0);
    void fillMemory(int device, quint8 value);
    // The memory writes the program made, in order.
    QList<MemoryWrite> memoryWrites() const;

    // --- clock and state
    QDateTime clock() const;
    void setClock(const QDateTime &when);
    bool isRemote() const;
    void setRemote(bool on);
    bool inWriteTransaction() const;
    // The byte of the last start of a write transaction (DF01), -1 before any.
    int writeTransactionValue() const;

    // --- faults
    void injectFault(Fault fault, int times = 1);
    // ENQ with any failure code for the next requests (0x22, 0x23, 0x24 ...).
    void injectFailureCode(quint8 code, int times = 1);
    // The next write-status replies carry this status instead.
    void injectWriteStatus(quint8 status, int times = 1);
    // Misbehaviour for requests of one command only (0xDC00 the memory
    // writes, 0x5C00 the reads ...): once `after` more requests of that
    // command have been answered (retries count), the next `times` of them.
    void injectFaultOn(quint16 command, Fault fault, int after = 0, int times = 1);
    // Memory writes the analyser refuses: once `after` more memory writes
    // have been carried out, the next `times` of them are not, and their
    // write status is `status` (1 read-only, 2 peripheral failure, 3
    // unexpected, 4 out of range ...).
    void refuseMemoryWrites(quint8 status, int after = 0, int times = 1);
    // Busy answers to every request for this long, counted from the next request.
    void setBusyFor(qint64 ms);
    // The next reply stops for ms after its first afterBytes bytes.
    void pauseReply(int afterBytes, qint64 ms);
    // The link breaks once the analyser has sent this many more bytes:
    // nothing goes either way until restoreLink.
    void cutLinkAfter(qint64 bytes);
    // The line hangs up once the analyser has sent this many more bytes, as
    // when the adapter is pulled out: the pseudo-terminal is closed, and the
    // program's side of it fails on its next read or write. Nothing brings
    // it back; the device path is gone.
    void hangUpAfter(qint64 bytes);
    bool hungUp() const;
    // Whether the link is broken now (a cut's bytes are spent).
    bool linkIsCut() const;
    void restoreLink();
    void clearFaults();

    // --- wire timing: with a rate, every byte in either direction takes
    // the time it takes on a line at that rate (10 bits a byte); 0 is off.
    void setWireBaud(qint32 baud);
    qint32 wireBaud() const;

    // --- what happened
    QList<Request> requests() const;
    int requestCount() const;
    // Forgets the requests, the refused ones and the turnaround figures.
    void clearRequests();
    // Requests refused for a bad checksum.
    int badRequestCount() const;
    // Time from the end of the last request (on the wire) to its first
    // reply byte, and the mean over all replies so far, in microseconds.
    qint64 lastTurnaroundUs() const;
    double meanTurnaroundUs() const;

    // --- without a line of its own: the reply to one request (any address),
    // faults included, as the analyser would send it. For a simulator that
    // speaks another protocol on its line and hands these requests on.
    QByteArray answer(const Request &request);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace sim
