// The live link on the fake serial port: opening, the receive states, the
// resynchronisation after a rejected frame, a frame too long to hold, and
// the blocking read with its bound on the fake clock. Frames come from the
// simulator's own frame code.
#include "link_driver.h"
#include "live_fixture.h"
#include "live/livelink.h"
#include "platform/fakeserialport.h"
#include "tools/sim/simline.h"

#include <QList>
#include <QPair>

#include <functional>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

using namespace live;
using platform::FakeSerialPort;

namespace {

// Takes the high command byte first, the reverse of requestBytes and askPackage.
QByteArray frame(quint8 cmdh, quint8 cmdl, const QByteArray &data, quint8 typeId = 12)
{
    return sim::dataFrame(0, typeId, cmdh, cmdl, data);
}

// Two small frames whose bytes hold no 0x02 but their start bytes.
const QByteArray kFrameA = frame(0x87, 0x00, QByteArray::fromHex("11223344"));
// Twelve bytes: seven of header, three of data, two of checksum. kFrameA has thirteen, so its
// index 7 is the first data byte and index 12 the high checksum byte; the cases below count on
// these positions.
const QByteArray kFrameB = frame(0x86, 0x00, QByteArray::fromHex("556677"));

// Works on its own copy, so the shared frames stay intact. The checksum is not recomputed, which
// is how the tests get frames that are rejected.
QByteArray withByte(QByteArray bytes, int at, quint8 value)
{
    bytes[at] = char(value);
    return bytes;
}

// Turns the event sequence into a short string, so that order and number are compared at once. An
// event other than good or bad shows up as '?' and fails the comparison.
QString letters(const QList<EngineEvent> &events)
{
    QString s;
    for (const EngineEvent e : events)
        s += e == evGoodPackage ? QLatin1Char('G') : e == evBadPackage ? QLatin1Char('B') : QLatin1Char('?');
    return s;
}

class FakeLine : public LiveTest {
protected:
    // The link takes ownership of the port. The raw pointer is kept to script the line and read
    // the clock, and is valid only as long as the link lives.
    FakeLine()
    {
        auto p = std::make_unique<FakeSerialPort>();
        port = p.get();
        link = std::make_unique<LiveLink>(std::move(p));
    }
    // Also checks that opening recorded no error, so that an error a test finds in gErr afterwards
    // comes from its own steps.
    void open()
    {
        link->setPortOpen(true);
        ASSERT_TRUE(link->PortOpen());
        ASSERT_EQ(gErr.Number, 0);
    }

    FakeSerialPort *port;
    std::unique_ptr<LiveLink> link;
};

// ------------------------------------------------------------------ the port

TEST_F(FakeLine, OpensOnceWithTheLinkSettings)
{
    // Has to be written before open(), since the port number and settings expected below are those
    // of this configuration.
    writeConfig("[Serial]\nSerialport=4\nBaudrate=19200\n");
    open();
    link->setPortOpen(true); // already open: nothing happens
    link->setPortOpen(false);
    link->setPortOpen(false);

    // Only the open and close entries of the timeline count here. The repeated setPortOpen calls
    // must leave no entry, so exactly one of each remains.
    QList<FakeSerialPort::Kind> kinds;
    for (const auto &e : port->timeline())
        if (e.kind == FakeSerialPort::Kind::Open || e.kind == FakeSerialPort::Kind::Close)
            kinds << e.kind;
    EXPECT_EQ(kinds, (QList<FakeSerialPort::Kind>{FakeSerialPort::Kind::Open,
                                                    FakeSerialPort::Kind::Close}));
    EXPECT_EQ(port->portNumber(), 4);
    EXPECT_EQ(port->timeline().first().settings, QStringLiteral("19200,n,8,1"));
}

TEST_F(FakeLine, AFailedOpenIsRecordedAndLeavesThePortClosed)
{
    // setPortOpen does not throw on this failure. The caller learns of it from PortOpen() and from
    // the number and procedure name left in gErr.
    port->failNextOpen(platform::kErrPortNumber, QStringLiteral("Invalid port number"));
    link->setPortOpen(true);
    EXPECT_FALSE(link->PortOpen());
    EXPECT_EQ(gErr.Number, platform::kErrPortNumber);
    EXPECT_EQ(gErr.Procedure, QStringLiteral("Public Property Let PortOpen"));
}

// The port is deliberately never opened. Both receivers return normally and leave the failure in
// gErr, the blocking one with an empty package.
TEST_F(FakeLine, ReceiversOnAClosedPortRecordTheirFailure)
{
    link->getPackage();
    EXPECT_EQ(gErr.Number, platform::kErrPortNotOpen);
    EXPECT_EQ(gErr.Procedure, QStringLiteral("Private Function getPackage"));
    // Without this reset the record of the first receiver would still be there when the second one
    // is checked.
    gErr = ErrRecord();
    EXPECT_EQ(SizeOFOne(link->getOnePackage()), 0);
    EXPECT_EQ(gErr.Procedure, QStringLiteral("Private Function getOnePackage"));
}

// A port whose reads fail for a reason of its own, no error of the port.
class BrokenReader final : public platform::SerialPort {
public:
    // Does the work for every call but read(). It is public so that a test can deliver bytes
    // through it.
    FakeSerialPort line;
    void open(int comNumber) override { line.open(comNumber); }
    void close() override { line.close(); }
    bool isOpen() const override { return line.isOpen(); }
    int portNumber() const override { return line.portNumber(); }
    void setSettings(const QString &text) override { line.setSettings(text); }
    QString settings() const override { return line.settings(); }
    bool setDtr(bool on) override { return line.setDtr(on); }
    bool setRts(bool on) override { return line.setRts(on); }
    bool dtr() const override { return line.dtr(); }
    bool rts() const override { return line.rts(); }
    bool dsr() override { return line.dsr(); }
    int bytesWaiting() override { return line.bytesWaiting(); }
    // Throws a standard exception instead of platform::Error. bytesWaiting() still reports the
    // delivered bytes, so a receiver has a reason to come here.
    QByteArray read(int) override { throw std::logic_error("receive buffer lost"); }
    void write(const QByteArray &data) override { line.write(data); }
    void discardInput() override { line.discardInput(); }
    int bytesToWrite() override { return line.bytesToWrite(); }
    bool waitForDrain(qint64 limitMs) override { return line.waitForDrain(limitMs); }
    int takeLineError() override { return line.takeLineError(); }
    void waitForInput(qint64 maxMs) override { line.waitForInput(maxMs); }
    qint64 nowMs() override { return line.nowMs(); }
    void sleepMs(qint64 ms) override { line.sleepMs(ms); }
};

TEST_F(LiveTest, AFaultOfTheReaderIsNoPortFailureAndTravelsOn)
{
    // Failures of the port are recorded; a fault that is none must not pass
    // for one (nor for silence on the line).
    const std::pair<const char *, std::function<void(LiveLink &)>> receivers[] = {
        {"background", [](LiveLink &l) { l.getPackage(); }},
        {"blocking", [](LiveLink &l) { l.getOnePackage(); }},
    };
    // Each receiver gets a new port and link, so the fault in the first leaves no state behind for
    // the second.
    for (const auto &[name, receive] : receivers) {
        SCOPED_TRACE(name);
        auto p = std::make_unique<BrokenReader>();
        BrokenReader *port = p.get();
        LiveLink link(std::move(p));
        link.setPortOpen(true);
        ASSERT_TRUE(link.PortOpen());
        // There must be input waiting, or the receiver could finish without ever calling the
        // failing read().
        port->line.deliver(kFrameA);
        EXPECT_THROW(receive(link), std::logic_error);
        // The exception reaches the caller and gErr stays empty: a fault is either recorded or
        // passed on, not both.
        EXPECT_EQ(gErr.Number, 0);
    }
}

TEST_F(FakeLine, RequestsCarryTheInstrumentTypeId)
{
    open();
    link->setInstrumentTypeId(14);
    // askPackage and sendPackage put the link's type 14 (0E) in the frame. sendRequest names its
    // own type, so its frame carries FF although the link is set to 14.
    link->askPackage(0x00, 0x03);
    link->sendPackage(0x00, 0x5C, QByteArray::fromHex("004C0000000100"));
    link->sendRequest(0xFF, 0x00, 0x5A);
    EXPECT_EQ(port->writes(),
              (QList<QByteArray>{QByteArray::fromHex("02000E00030000ECFF"),
                                 QByteArray::fromHex("02000E005C0700004C0000000100" "3FFF"),
                                 QByteArray::fromHex("0200FF005A0000A4FE")}));
}

// ------------------------------------------------------- background receiver

struct StreamCase {
    // One letter per expected event, as letters() writes them: "BG" is a rejected frame followed
    // by a good one.
    const char *name;
    QByteArray stream;
    const char *events;
    QList<QByteArray> good; // the good frames, in order
};

class Streams : public FakeLine, public ::testing::WithParamInterface<StreamCase> {};

// The whole stream is delivered before a single tick, so one pass of the receiver has to find
// every frame in it. Afterwards the state must be 0, with no frame begun.
TEST_P(Streams, AreCutIntoFrames)
{
    const StreamCase c = GetParam();
    open();
    LinkDriver driver(*link, true);
    port->deliver(c.stream);
    driver.tick();
    EXPECT_EQ(letters(driver.events), QString::fromLatin1(c.events));
    QList<QByteArray> good;
    for (const Package &p : driver.good)
        good << packageBytes(p);
    EXPECT_EQ(good, c.good);
    EXPECT_EQ(link->parseState(), 0);
}

// The header bytes alone add up to 2 + 14 + 138 + 120 = 274, so a sum kept in one byte would
// already have overflowed before the data.
const QByteArray kLong = frame(0x8A, 0x00, QByteArray(120, '\xC8'), 14);

// The garbage holds no 0x02, so no frame is begun in it. The wrong checksums are made by changing
// the high byte at index 12; as kFrameA has no further 0x02, the rejected frame offers no false
// start and gives just one B.
INSTANTIATE_TEST_SUITE_P(
    Receiver, Streams,
    ::testing::Values(
        StreamCase{"GarbageBeforeAFrame", QByteArray::fromHex("FF0055AA13") + kFrameA, "G", {kFrameA}},
        StreamCase{"NoData", frame(0x87, 0x00, QByteArray()), "G", {frame(0x87, 0x00, QByteArray())}},
        StreamCase{"TwoFramesInOneBatch", kFrameA + kFrameB, "GG", {kFrameA, kFrameB}},
        StreamCase{"HeaderSumAbove255", kLong, "G", {kLong}},
        StreamCase{"WrongChecksum", withByte(kFrameA, 12, 0x00), "B", {}},
        StreamCase{"WrongChecksumThenAFrame", withByte(kFrameA, 12, 0x00) + kFrameB, "BG", {kFrameB}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FakeLine, AFrameSplitAcrossTicksIsAssembled)
{
    open();
    LinkDriver driver(*link, true);
    // Runs through every cut that leaves both parts non-empty, from 1 + 12 bytes to 12 + 1, so the
    // receiver is stopped once after each byte but the last.
    for (int split = 1; split < kFrameA.size(); ++split) {
        SCOPED_TRACE(split);
        // The driver lives through all rounds; the frame of the round before must go, or the check
        // for an early frame would fail.
        driver.good.clear();
        port->deliver(kFrameA.left(split));
        driver.tick();
        EXPECT_TRUE(driver.good.isEmpty());
        port->deliver(kFrameA.mid(split));
        driver.tick();
        ASSERT_EQ(driver.good.size(), 1);
        EXPECT_EQ(packageBytes(driver.good[0]), kFrameA);
    }
    // Checked after the loop, so it covers all the cuts together.
    EXPECT_EQ(driver.bad, 0);
}

TEST_F(FakeLine, TheEngineStoppingDuringAnEventDropsTheRest)
{
    open();
    LinkDriver driver(*link, true);
    // Closes the port from inside the event handler, while kFrameB is still waiting behind
    // kFrameA. The receiver has to notice this when the handler returns: no second event may come,
    // and reading on would record a port-not-open error.
    driver.onGood = [&] { link->setPortOpen(false); };
    port->deliver(kFrameA + kFrameB);
    link->getPackage();
    EXPECT_EQ(letters(driver.events), QStringLiteral("G"));
    EXPECT_EQ(gErr.Number, 0);
}

// ---------------------------------------------------------- resynchronising

struct ResyncCase {
    const char *name;
    // An index into kFrameA, where a 0x02 is planted in addition to the start byte.
    int at;          // where the rejected frame holds 0x02 (-1: nowhere after its start)
    bool resynced;   // what resyncPackage answers
    quint8 state;    // the receive state after it
    bool tailIsTaken; // the bytes of a frame without its start byte then make a good frame
};

class Resync : public FakeLine, public ::testing::WithParamInterface<ResyncCase> {};

// The handler of the bad frame event either resynchronises or restarts the receiver. The test
// first looks at the state this leaves, then sends more bytes to see how the receiver goes on from
// there.
TEST_P(Resync, GoesOnFromTheFirstStartByteInsideTheRejectedFrame)
{
    const ResyncCase c = GetParam();
    open();
    // Changes the first data byte from 0x11 to 0x99, so the frame is rejected even in the case
    // that plants no 0x02.
    QByteArray rejected = withByte(kFrameA, 7, 0x99); // wrong checksum
    if (c.at >= 0)
        rejected[c.at] = char(0x02);
    bool answer = false;
    link->setEvents({[&](EngineEvent e) {
                         ASSERT_EQ(e, evBadPackage);
                         answer = link->resyncPackage();
                         // When resyncPackage finds no start byte it answers false, and the
                         // handler then restarts the receiver itself.
                         if (!answer)
                             link->restartReceiver();
                     },
                     {}});
    port->deliver(rejected);
    link->getPackage();
    EXPECT_EQ(answer, c.resynced);
    EXPECT_EQ(link->parseState(), c.state);
    // In state 1 the planted 0x02 has been taken over as the start of the next frame; in state 0
    // the package is blank. Either way no data of the rejected frame may remain.
    EXPECT_EQ(link->currentPackage().start, c.state == 1 ? 0x02 : 0x00);
    EXPECT_TRUE(link->currentPackage().data.isEmpty());

    // What follows: kFrameB without its start byte, then kFrameA whole.
    LinkDriver driver(*link, true);
    // In state 1 the tail completes kFrameB, which also shows that the rejected bytes behind the
    // planted 0x02 are not parsed again. In state 0 the tail holds no 0x02 and is skipped, and
    // kFrameA is the first good frame.
    port->deliver(kFrameB.mid(1) + kFrameA);
    driver.tick();
    QList<QByteArray> good;
    for (const Package &p : driver.good)
        good << packageBytes(p);
    EXPECT_EQ(good, c.tailIsTaken ? (QList<QByteArray>{kFrameB, kFrameA})
                                  : (QList<QByteArray>{kFrameA}));
}

// AtTheAddress stands apart: resyncPackage answers true, yet the state is 0 and the tail is not
// taken. From index 2 on, up to the last byte of the frame, a planted 0x02 leaves state 1.
INSTANTIATE_TEST_SUITE_P(
    Receiver, Resync,
    ::testing::Values(ResyncCase{"Nowhere", -1, false, 0, false},
                      ResyncCase{"AtTheAddress", 1, true, 0, false},
                      ResyncCase{"AtTheTypeId", 2, true, 1, true},
                      ResyncCase{"AtCmdh", 4, true, 1, true},
                      ResyncCase{"InTheData", 9, true, 1, true},
                      ResyncCase{"AtTheChecksumHigh", 12, true, 1, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------ a frame too long

TEST_F(FakeLine, AFrameAnnouncingMoreThanAFrameHoldsWaitsForTheTimeout)
{
    open();
    LinkDriver driver(*link, true);
    // Count 0x0120: the header, 400 more bytes and a whole frame are all swallowed.
    port->deliverAt(0, QByteArray::fromHex("02000C008620" "01") + QByteArray(400, '\x11') + kFrameA);
    // Arrives after the receiver has given up on the long frame; the exact time checked below
    // shows that it is taken at once.
    port->deliverAt(700, kFrameB);
    driver.tick();
    // The 413 bytes behind the header are more than the announced 288 data bytes and two of
    // checksum, yet the frame has not ended: the receiver stays in state 7 until the timeout.
    EXPECT_EQ(link->parseState(), 7);
    EXPECT_EQ(link->SizeOF(), 255); // no more than a frame's worth is kept
    ASSERT_TRUE(driver.runUntil([&] { return !driver.good.isEmpty(); }, 2000));
    EXPECT_EQ(packageBytes(driver.good[0]), kFrameB);
    EXPECT_EQ(driver.goodAtMs[0], 700);
    EXPECT_EQ(driver.timeouts, 1);
    // The long frame ends as one timeout and is not reported as a bad frame.
    EXPECT_EQ(driver.bad, 0);
}

// ---------------------------------------------------------- blocking read

struct OneReadCase {
    const char *name;
    QList<QPair<qint64, QByteArray>> input; // bytes and when they arrive
    QByteArray reply;                       // the frame returned; empty: none
    // Time on the fake clock. A read that gives up returns at 301, the first millisecond beyond
    // the limit of 300.
    qint64 returnsAtMs;
};

class OneRead : public FakeLine, public ::testing::WithParamInterface<OneReadCase> {};

TEST_P(OneRead, WaitsAtMost300Ms)
{
    const OneReadCase c = GetParam();
    open();
    // All input is scheduled beforehand, because getOnePackage blocks and moves the fake clock on
    // by itself.
    for (const auto &in : c.input)
        port->deliverAt(in.first, in.second);
    const Package p = link->getOnePackage();
    EXPECT_EQ(port->nowMs(), c.returnsAtMs);
    if (c.reply.isEmpty()) {
        EXPECT_EQ(SizeOFOne(p), 0);
        // An empty package still has its seven header and two checksum bytes, all zero.
        EXPECT_EQ(packageBytes(p), QByteArray(9, '\0'));
    } else {
        EXPECT_EQ(packageBytes(p), c.reply);
    }
    // Holds also when the read gave up inside a frame, so no half frame is left for the next
    // receiver.
    EXPECT_EQ(link->parseState(), 0);
}

// ReplyInPieces returns with the second piece at 200. BadReplyIsDropped gets both frames in one
// batch and skips the bad one without losing time. FrameTooLongNeverEnds announces 0x01FF, or 511,
// data bytes; the whole frame behind it is swallowed, and only the limit ends the read.
INSTANTIATE_TEST_SUITE_P(
    Receiver, OneRead,
    ::testing::Values(
        OneReadCase{"NothingComes", {}, {}, 301},
        OneReadCase{"ReplyAt250", {{250, kFrameA}}, kFrameA, 250},
        OneReadCase{"ReplyTooLate", {{350, kFrameA}}, {}, 301},
        OneReadCase{"ReplyInPieces", {{100, kFrameA.left(5)}, {200, kFrameA.mid(5)}}, kFrameA, 200},
        OneReadCase{"BadReplyIsDropped", {{50, withByte(kFrameA, 12, 0x00) + kFrameB}}, kFrameB, 50},
        OneReadCase{"FrameTooLongNeverEnds",
                    {{10, QByteArray::fromHex("02000C0086FF01") + kFrameA}}, {}, 301}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FakeLine, BlockingReadAfterAHalfFrameAndTwoRepliesInOneBatch)
{
    open();
    // Six bytes reach up to the low count byte, which leaves the receiver in state 6.
    port->deliver(kFrameB.left(6)); // the background receiver stopped inside a frame
    link->getPackage();
    ASSERT_EQ(link->parseState(), 6);
    port->deliverAt(40, kFrameA + kFrameB);
    // The half frame has to be given up first. If the read went on from state 6, the start byte of
    // kFrameA would be taken for the high count byte.
    EXPECT_EQ(packageBytes(link->getOnePackage()), kFrameA);
    EXPECT_EQ(packageBytes(link->getOnePackage()), kFrameB); // kept, not lost
    // The second read found its frame among the bytes that came at 40, so the clock has not moved
    // and nothing is left waiting.
    EXPECT_EQ(port->nowMs(), 40);
    EXPECT_EQ(link->bytesWaiting(), 0);
}

} // namespace
