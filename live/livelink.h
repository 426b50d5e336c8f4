#pragma once

#include "live/engineevent.h"
#include "analyser/livepackage.h"
#include "analyser/portclaim.h"
#include "platform/serialport.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace live {

// The blocking read waits this long for one reply.
constexpr qint64 kOneReplyMs = 300;

// The live acquisition's own small link to the analyser over a plain serial
// port: requests are written and forgotten (no retries, no acknowledgements,
// no flows), and frames, replies or frames the analyser sends by itself, are
// picked out of whatever bytes the port delivers.
//
// Two receivers share one receive state (parseState): the background
// receiver getPackage, which the acquisition engine runs on its
// received-characters timer and which reports each finished frame through
// the event callback, and the blocking receiver getOnePackage, which the
// instrument queries use to wait for one reply.
//
// Receive states, and what a byte does in each:
//   0  hunting: 0x02 starts a new frame (state 1); any other byte is dropped
//   1  address   2  type ID   3  cmdl   4  cmdh   5  count low   6  count high
//   7  the next data byte, or the checksum low once the data are all in (8)
//   8  checksum high: the frame is finished and tested
// A frame that announces more data than a frame can hold never finishes: its
// bytes are swallowed (no more than a frame's worth is kept) until the
// engine's receive timeout restarts the receiver.
//
// Failures of the port inside PortOpen, getPackage and getOnePackage are
// recorded in the error record (gErr) with the operation's procedure text
// (a failure of the engine's handling of a frame reaches the engine);
// the writes (askPackage, sendPackage, sendRequest) raise platform::Error to
// their caller. Everything runs on the caller's thread.
class LiveLink {
public:
    // What the background receiver reports. The event callback gets
    // evGoodPackage for a frame whose checksum is right (currentPackage()
    // holds it), then, when dataSetComplete answers true, evDataSetComplete;
    // or evBadPackage for a frame whose checksum is wrong. During the call
    // the engine takes the frame: after a good one clearPackage() and
    // setParseState(0) (restartReceiver()); after a bad one resyncPackage(),
    // and restartReceiver() when that finds nothing. A frame left as it was
    // is emptied by the link.
    struct Events {
        std::function<void(EngineEvent)> raise;
        std::function<bool()> dataSetComplete; // the completion test of the frame set in use
    };

    // On the machine's serial port.
    LiveLink();
    // On a port of the caller's choosing (tests pass a fake).
    explicit LiveLink(std::unique_ptr<platform::SerialPort> port);
    ~LiveLink();
    LiveLink(const LiveLink &) = delete;
    LiveLink &operator=(const LiveLink &) = delete;

    void setEvents(Events events) { events_ = std::move(events); }

    // --- the port
    // Opening a closed port claims it (analyser/portclaim.h), sets its
    // settings to the baud rate of the link settings (CurrentLinkSettings)
    // followed by ",n,8,1" and opens the configured port number; closing
    // closes it and gives the claim back; asking for the state it already
    // has does nothing, so the port is never opened twice. A failure (a port
    // another user holds among them: PortInUse) leaves the port closed and
    // unclaimed and is recorded in gErr ("Public Property Let PortOpen").
    void setPortOpen(bool open);
    // Takes over the claim of an analyser session that has just closed its
    // control on the same port (AnalyserSession::releaseKeepingClaim), for
    // the next opening; a claim of another port is given back then.
    void adoptClaim(PortClaim claim) { claim_ = std::move(claim); }
    // Whether the link holds a claim (from its opening to its closing).
    bool holdsClaim() const { return claim_.holds(); }
    bool PortOpen() const;
    // Received bytes not yet taken by a receiver; 0 on a closed port.
    int bytesWaiting();
    platform::SerialPort &port() { return *port_; }

    // --- requests
    // The type ID every request carries.
    quint8 instrumentTypeId() const { return instrumentTypeId_; }
    void setInstrumentTypeId(quint8 typeId) { instrumentTypeId_ = typeId; }
    // A request without data.
    void askPackage(quint8 cmdl, quint8 cmdh);
    // A request with at most 255 data bytes (more raise kErrOverflow).
    void sendPackage(quint8 cmdl, quint8 cmdh, const QByteArray &data);
    // A request carrying another type ID than instrumentTypeId (the
    // identification asks type ID 255).
    void sendRequest(quint8 typeId, quint8 cmdl, quint8 cmdh,
                     const QByteArray &data = QByteArray());

    // --- receiving
    // Takes every byte waiting and feeds it through the receive states,
    // reporting finished frames in the order their last byte came. Stops
    // early when the engine closes the port during an event.
    void getPackage();
    // Waits up to kOneReplyMs (on the port's monotonic clock) for one frame
    // with a right checksum and returns it; an empty record when none came.
    // Frames with a wrong checksum are dropped. No window events run. Bytes
    // taken after the reply are kept for the next receiver.
    Package getOnePackage();

    // --- the frame being received
    const Package &currentPackage() const { return current_; }
    // Its number of data bytes.
    quint8 SizeOF() const { return SizeOFOne(current_); }
    // Empties it (every field 0, no data).
    void clearPackage();
    quint8 parseState() const { return parseState_; }
    void setParseState(quint8 state) { parseState_ = state; }
    // clearPackage and state 0: the receiver hunts for the next frame.
    void restartReceiver();
    // After a rejected frame: looks for 0x02 among its bytes after the start
    // byte. On the address byte the receiver hunts again; on a later byte it
    // goes on as if that byte had started a frame (state 1). False when the
    // frame holds no 0x02 there.
    bool resyncPackage();

private:
    // Closes the device (never raising) and gives the claim back.
    void closePort();
    // Takes one byte into the record; true when it finishes a frame.
    bool feed(Package &record, quint8 byte);
    QByteArray takeInput();
    void report(bool good);

    std::unique_ptr<platform::SerialPort> port_;
    PortClaim claim_;
    Events events_;
    quint8 instrumentTypeId_ = 0;
    Package current_;
    quint8 parseState_ = 0;
    // Bytes taken from the port that no receiver has fed yet.
    QByteArray held_;
};

} // namespace live
