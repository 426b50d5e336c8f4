#pragma once

#include "tools/sim/analysersim.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <memory>

// A simulated analyser that speaks the live protocol on a pseudo-terminal:
// the frames of its measures, status and diagnostic values, either pushed
// on the line by themselves (listening: the analyser's two units talk and
// the program only listens) or sent as the replies to the program's polls
// (the program as master). It builds its frames with the simulator's own
// frame code, never with the program's, so that it checks the program's
// live link from outside. It runs on a thread of its own; every member may
// be called from any thread while it runs.
//
// The live protocol has no acknowledgements and no retries: a poll is a
// frame without data; the reply is a data frame whose command is the one the
// reply map gives for the poll (default below), sent at once. A poll that is
// not in the map goes to a plain simulated analyser (analyser()), which
// answers the rest of the analyser protocol on the same line (firmware 5A01,
// memory reads 5C00, remote mode DF02, write status 5A03), so that the
// program's start-up queries find an analyser; the identify request 5A00 is
// answered here, with the type code in the reply's header and data.
//
// Default reply map (poll -> reply), the same for both frame sets:
//   0100 -> 8100   0200 -> 8500   0300 -> 8600   0400 -> 8700
//   0A00 -> 8A00   0101 -> 8A02
//   0F00 -> 8F00   0E00 -> 8E00   0D00 -> 8D00   0C00 -> 8C00
// A reply that the frame set in use does not have (8600, 8700, 8A00 and
// 8A02 in the basic set) is not sent: the poll goes unanswered.
//
// Frames of the extended set (data bytes; floats are 32-bit IEEE,
// everything little-endian; bytes not named are 0):
//   8600  32 bytes: floats of codes 1, 2, 4, 5, 6, 7, 138, 9
//   8100  25 bytes: 8-11 code 80, 12-13 status word 1, 14-17 status float,
//         18-21 code 61, 22 instrument state, 23-24 status word 2
//   8500  31 bytes: 0-3 code 60, 12 autozero count, 22 autozero flag,
//         23-26 code 253 and 27-30 code 252 as signed 32-bit integers
//   8A02  20 bytes: 0-3 code 22, 4-7 code 23, 8-11 code 24, 16-19 code 12
//   8700  28 bytes: 24-27 code 3
//   8A00  20 bytes: 6-9 pressure x 10 (float), 10-19 the ten cell codes
// Frames of the basic set:
//   8100  32 bytes: floats of codes 1, 2, 5, 6, 138, 7, 9, 15
//   8500  32 bytes: floats of codes 60, 61, 131, 80, 3 at 0, 4, 8, 12, 16;
//         24-25 status word 1, 31 instrument state
// Both sets: 8F00, 8E00, 8D00, 8C00, 32 bytes: eight unsigned 32-bit
// diagnostic values each (entries 0-7, 8-15, 16-23, 24-30; the eighth
// value of 8C00 is 0). The diagnostic values are all 0 until set.
//
// Autozero: the request 8203 begins one and 8103 ends it; neither is
// answered. From 8203 on, the second status word (extended 8100) follows
// the autozero's timing (LiveAutozero): unchanged until leaveAfterMs, then
// busyWord, then from returnAfterMs on 30 again, until 8103 gives it back
// its set value. By default it leaves after 2000 ms and returns after
// 25000 ms (busy word 0).
namespace sim {

enum class LiveSet { Basic, Extended };

// The analyser's state as its status frames carry it.
struct LiveStatus {
    quint8 instrumentState = 0; // 1 stand-by
    qint16 statusWord1 = 0;     // during an autozero: its count
    qint16 statusWord2 = 0;     // extended set only
    float statusFloat = 0;      // extended set only
    quint8 autozeroCount = 0;   // extended set only
    quint8 autozeroFlag = 0;    // extended set only: 1 while an autozero runs
};

// How the second status word moves after 8203 (times from the request;
// -1: never).
struct LiveAutozero {
    qint64 leaveAfterMs = 2000;
    qint64 returnAfterMs = 25000;
    qint16 busyWord = 0;
};

// Misbehaviour of the next frames the analyser sends (replies, pushed
// frames and, when listening, the polls on the line), one frame each, in
// the order injected; a pushed frame takes its fault when it is pushed.
struct LiveFault {
    enum Kind {
        BadChecksum, // the checksum's low byte is wrong
        Split,       // the frame stops for pauseMs after its first `position` bytes
        Silence,     // the frame is not sent
        Garbage,     // bytes that are no frame (and hold no 0x02) go first
        Corrupt,     // the byte at `position` becomes `value`
    };
    Kind kind = BadChecksum;
    int position = 0;
    qint64 pauseMs = 0;
    quint8 value = 0;

    static LiveFault badChecksum() { return {BadChecksum, 0, 0, 0}; }
    static LiveFault split(int afterBytes, qint64 pauseMs) { return {Split, afterBytes, pauseMs, 0}; }
    static LiveFault silence() { return {Silence, 0, 0, 0}; }
    static LiveFault garbage() { return {Garbage, 0, 0, 0}; }
    static LiveFault corrupt(int position, quint8 value) { return {Corrupt, position, 0, value}; }
};

// The bytes a Garbage fault puts before its frame.
QByteArray liveGarbage();

class LiveAnalyser {
public:
    // The frame set follows the type code: extended for 12 and 13, basic
    // for the others (setFrameSet overrides it).
    explicit LiveAnalyser(quint8 typeCode = 12);
    ~LiveAnalyser();
    LiveAnalyser(const LiveAnalyser &) = delete;
    LiveAnalyser &operator=(const LiveAnalyser &) = delete;

    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;
    QString portPath() const;

    // --- how it talks
    // Listening: every period the next poll of the set's poll cycle and its
    // reply go on the line, unasked; what the program sends is not heard.
    // Otherwise (the default) it answers polls.
    void setListening(bool on);
    bool isListening() const;
    // The pause between two steps of the listening cycle (default 100 ms);
    // 0 sends them back to back.
    void setPeriodMs(int ms);
    // Listening: whether the polls of the analyser's other unit go on the
    // line before their replies (default true, as on a real line).
    void setPollsOnLine(bool on);
    void setFrameSet(LiveSet set);
    LiveSet frameSet() const;
    // Also the type code of analyser(); the frame set follows it.
    void setTypeCode(quint8 typeCode);
    quint8 typeCode() const;
    // With a rate, every byte sent takes its time on a line at that rate
    // (10 bits a byte); 0 is off.
    void setWireBaud(qint32 baud);

    // The polls of one cycle of a set, in the order the master sends them.
    static QList<quint16> pollCycle(LiveSet set);
    static QMap<quint16, quint16> defaultReplies();
    // A reply of 0 removes the poll from the map.
    void setReply(quint16 poll, quint16 reply);
    void resetReplies();
    QMap<quint16, quint16> replies() const;

    // --- what it measures (each code a value of its own; see the frames)
    void setValue(quint8 code, float value);
    float value(quint8 code) const;
    // Codes 253 and 252: the auxiliary inputs, whole numbers.
    void setAuxValue(quint8 code, qint32 value);
    // Barometric pressure in hPa (sent times 10).
    void setPressure(float hPa);
    // The ten cell codes: in the 8A00 frame, and in the analyser's memory
    // where cell reads find them (calibration device, cells 1 to 6 at 76,
    // 142, 208, 340, 406, 472; cells 7 to 10 share those of cells 5 and 6).
    void setCellCodes(const QByteArray &codes);
    QByteArray cellCodes() const;
    void setStatus(const LiveStatus &status);
    LiveStatus status() const;
    // Diagnostic value 0 to 30.
    void setRangeValue(int index, quint32 value);
    // A request that gets no reply at all (it is still logged), e.g. a
    // diagnostic block left unanswered; off gives it back its reply.
    void setUnanswered(quint16 request, bool on = true);
    void setAutozero(const LiveAutozero &autozero);
    // Whether an autozero runs (8203 received, 8103 not yet).
    bool autozeroRunning() const;

    // The data of the reply frame of a command as it would go now; empty
    // for a command the frame set does not have.
    QByteArray replyData(quint16 command) const;
    // The whole frame (no fault applied); empty as above.
    QByteArray replyFrame(quint16 command) const;

    // --- sending unasked
    // The reply frame of the command goes on the line now.
    void push(quint16 command);
    // Bytes go on the line now, as they are.
    void pushBytes(const QByteArray &bytes);

    // --- faults
    void injectFault(const LiveFault &fault, int times = 1);
    void clearFaults();
    // The line goes away for good (an adapter pulled out): the
    // pseudo-terminal closes and nothing goes either way any more.
    void vanish();

    // The plain analyser behind the requests that are no poll of the map.
    Analyser &analyser();

    // --- what happened
    // Requests received with a good checksum.
    QList<Request> requests() const;
    // Frames sent, as they went on the line (faults applied; a silenced
    // frame is not listed).
    QList<QByteArray> sentFrames() const;
    void clearLog();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace sim
