/*
 * Writes requests to the port and picks frames out of the incoming bytes with a state machine fed
 * one byte at a time. Both receivers draw from takeInput and step through feed; they share
 * parseState_, but the background one fills current_ and the blocking one a record of its own. A
 * finished background frame stays in current_ during its events, so that the engine can take it or
 * resynchronise on it. Bytes left behind a blocking reply wait in held_ and come before anything
 * newer from the port.
 */
#include "live/livelink.h"

#include "core/errors.h"
#include "core/linksettings.h"
#include "platform/error.h"

namespace live {

namespace {

constexpr quint8 kStart = 0x02;

// The values follow the byte order of a frame, because feed moves to the next state by adding one.
enum State : quint8 {
    Hunting = 0,
    Address = 1,
    TypeId = 2,
    CmdLow = 3,
    CmdHigh = 4,
    CountLow = 5,
    CountHigh = 6,
    Data = 7,
    ChecksumHigh = 8,
};

// Call it only inside a catch block: elsewhere std::current_exception() holds nothing to record.
void recordFailure(const char *procedure)
{
    gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(procedure));
}

} // namespace

LiveLink::LiveLink() : LiveLink(platform::createSerialPort()) {}

LiveLink::LiveLink(std::unique_ptr<platform::SerialPort> port) : port_(std::move(port)) {}

LiveLink::~LiveLink()
{
    // closePort swallows the port's errors, since an exception leaving a destructor would end the
    // program.
    closePort();
}

// ---------------------------------------------------------------- the port

void LiveLink::setPortOpen(bool open)
{
    if (open == port_->isOpen()) {
        // A claim taken over for an opening that never came is given back.
        if (!open)
            claim_.release();
        return;
    }
    try {
        // Bytes kept from before the port changed its state must not be parsed as part of the next
        // connection's stream.
        held_.clear();
        if (!open) {
            closePort();
            return;
        }
        const LinkSettings &link = CurrentLinkSettings();
        // One user of the port at a time: the claim comes before the device.
        if (claim_.port() != link.serialPort) {
            claim_.release();
            claim_ = PortClaim::acquire(link.serialPort, QStringLiteral("live acquisition"));
        }
        port_->setSettings(link.baudRate + QStringLiteral(",n,8,1"));
        port_->open(link.serialPort);
    } catch (const platform::Error &) {
        recordFailure("Public Property Let PortOpen");
        // Also undoes half an opening, such as a claim taken for a device that then failed to
        // open.
        closePort();
    }
}

void LiveLink::closePort()
{
    try {
        port_->close();
    } catch (const platform::Error &) {
        // A port that fails to close is given up all the same.
    }
    // Given back only after the device is closed, so that the next holder of the claim does not
    // find the port still in use here.
    claim_.release();
}

bool LiveLink::PortOpen() const
{
    return port_->isOpen();
}

int LiveLink::bytesWaiting()
{
    if (!port_->isOpen())
        return 0;
    // The kept bytes count too; otherwise a caller that polls this would leave them lying while
    // the device has nothing new.
    return int(held_.size()) + port_->bytesWaiting();
}

// ---------------------------------------------------------------- requests

void LiveLink::askPackage(quint8 cmdl, quint8 cmdh)
{
    sendRequest(instrumentTypeId_, cmdl, cmdh);
}

void LiveLink::sendPackage(quint8 cmdl, quint8 cmdh, const QByteArray &data)
{
    sendRequest(instrumentTypeId_, cmdl, cmdh, data);
}

void LiveLink::sendRequest(quint8 typeId, quint8 cmdl, quint8 cmdh, const QByteArray &data)
{
    port_->write(requestBytes(typeId, cmdl, cmdh, data));
}

// --------------------------------------------------------------- receiving

QByteArray LiveLink::takeInput()
{
    QByteArray bytes;
    // The swap empties held_ and puts its older bytes in front of the port's new ones, which keeps
    // the order of arrival.
    bytes.swap(held_);
    if (port_->bytesWaiting() > 0)
        bytes.append(port_->read());
    return bytes;
}

// The header states leave the switch and share the step at the end. The finishing byte returns
// true with the state still at ChecksumHigh, so the caller must reset the state before feeding
// another byte.
bool LiveLink::feed(Package &record, quint8 byte)
{
    switch (parseState_) {
    case Hunting:
        if (byte == kStart) {
            // Data of an earlier frame would otherwise count towards this one's announced length.
            record = Package();
            record.start = byte;
            parseState_ = Address;
        }
        return false;
    case Address:
        record.address = byte;
        break;
    case TypeId:
        record.typeId = byte;
        break;
    case CmdLow:
        record.cmdl = byte;
        break;
    case CmdHigh:
        record.cmdh = byte;
        break;
    case CountLow:
        record.countLow = byte;
        break;
    case CountHigh:
        record.countHigh = byte;
        break;
    case Data:
        if (record.dataCount() > kMaxPackageData) {
            // More than a frame can hold: it never finishes, and keeps no
            // more than a frame's worth until the receive timeout drops it.
            if (record.data.size() < kMaxPackageData)
                record.data.append(char(byte));
            return false;
        }
        // With a count of 2 the state stays at Data for three bytes: two are appended, and the
        // third is the low checksum byte, which moves on to ChecksumHigh.
        if (record.data.size() < record.dataCount()) {
            record.data.append(char(byte));
            return false;
        }
        record.checksumLow = byte;
        break;
    case ChecksumHigh:
        record.checksumHigh = byte;
        return true;
    default:
        parseState_ = Hunting; // a state no byte leads to: hunt again
        return false;
    }
    ++parseState_;
    return false;
}

// A frame may be spread over several calls: current_ and parseState_ keep its beginning until the
// rest arrives.
void LiveLink::getPackage()
{
    QByteArray bytes;
    try {
        bytes = takeInput();
    } catch (const platform::Error &) {
        recordFailure("Private Function getPackage");
        return;
    }
    for (const char c : bytes) {
        if (!feed(current_, quint8(c)))
            continue;
        // What the engine does with the frame is the engine's: a failure
        // there reaches it.
        report(checksum(current_));
        // The engine stopped the acquisition: the rest is nobody's.
        if (!port_->isOpen())
            return;
    }
}

// The completion test comes after evGoodPackage, so it sees what the engine made of this frame. A
// state still at ChecksumHigh afterwards means the callback left the receiver alone; a
// resynchronisation has set Hunting or Address, and that is kept.
void LiveLink::report(bool good)
{
    if (events_.raise) {
        if (good) {
            events_.raise(evGoodPackage);
            if (events_.dataSetComplete && events_.dataSetComplete())
                events_.raise(evDataSetComplete);
        } else {
            events_.raise(evBadPackage);
        }
    }
    // A finished frame nobody took must not hold the receiver.
    if (parseState_ == ChecksumHigh)
        restartReceiver();
}

Package LiveLink::getOnePackage()
{
    try {
        const qint64 start = port_->nowMs();
        Package record;
        // Drops whatever frame the background receiver was in the middle of, as the state is
        // shared.
        parseState_ = Hunting;
        for (;;) {
            const QByteArray bytes = takeInput();
            for (int i = 0; i < bytes.size(); ++i) {
                if (!feed(record, quint8(bytes[i])))
                    continue;
                // Needed for a right and a wrong checksum alike, because feed does not leave
                // ChecksumHigh by itself.
                parseState_ = Hunting;
                if (checksum(record)) {
                    // Overwrites nothing: takeInput has just emptied held_.
                    held_ = bytes.mid(i + 1);
                    return record;
                }
                record = Package();
            }
            const qint64 elapsed = port_->nowMs() - start;
            // Tested after the input is taken, so bytes that came during the last wait are still
            // parsed. At 300 ms elapsed the loop goes on and waits 1 ms more, which keeps the wait
            // above zero.
            if (elapsed > kOneReplyMs)
                break;
            port_->waitForInput(kOneReplyMs - elapsed + 1);
        }
    } catch (const platform::Error &) {
        recordFailure("Private Function getOnePackage");
    }
    // A reply cut off by the time limit sits in the local record; without this the background
    // receiver would carry on in the middle of it with current_.
    parseState_ = Hunting;
    return Package();
}

// ------------------------------------------------------ the frame received

void LiveLink::clearPackage()
{
    current_ = Package();
}

void LiveLink::restartReceiver()
{
    clearPackage();
    parseState_ = Hunting;
}

bool LiveLink::resyncPackage()
{
    // The rejected frame's bytes after its start byte, in frame order.
    QByteArray rest;
    rest.append(char(current_.address));
    rest.append(char(current_.typeId));
    rest.append(char(current_.cmdl));
    rest.append(char(current_.cmdh));
    rest.append(char(current_.countLow));
    rest.append(char(current_.countHigh));
    rest.append(current_.data);
    rest.append(char(current_.checksumLow));
    rest.append(char(current_.checksumHigh));
    const qsizetype at = rest.indexOf(char(kStart));
    if (at < 0)
        return false;
    clearPackage();
    if (at == 0) {
        parseState_ = Hunting;
    } else {
        // feed stores the start byte only while hunting, a state that is skipped here.
        current_.start = kStart;
        parseState_ = Address;
    }
    return true;
}

} // namespace live
