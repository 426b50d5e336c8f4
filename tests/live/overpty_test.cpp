// The live link and the decoders on a real serial line: the simulated
// analyser on a pseudo-terminal, reached through the port table of
// Config.ini. Listening and polled sessions of both frame sets, damaged
// frames, frames in pieces, a frame too long to hold, the blocking read, and
// a line that goes away.
#include "link_driver.h"
#include "live_fixture.h"
#include "live/livelink.h"
#include "platform/error.h"
#include "tools/sim/livesim.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace live;

namespace {

// Joins a LiveLink to the simulated analyser over a pseudo-terminal. The order in SetUp() matters:
// the simulator must run before its port path is known, the path must be in the configuration
// before the link opens the port, and a test starts only once the port is open.
class OverPty : public LiveTest {
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        writeConfig(simulatorConfig(sim.portPath()));
        link.setPortOpen(true);
        ASSERT_TRUE(link.PortOpen()) << gErr.Description.toStdString();
    }

    // The frames the driver took as good, as they were on the line.
    static QList<QByteArray> goodBytes(const LinkDriver &driver)
    {
        // Packages are turned back into bytes so that tests can compare them with the simulator's
        // own frames, header included.
        QList<QByteArray> out;
        for (const Package &p : driver.good)
            out << packageBytes(p);
        return out;
    }

    // Declared before the link and therefore destroyed after it: the analyser's end of the line
    // outlives the link that uses it.
    sim::LiveAnalyser sim{12};
    LiveLink link;
};

// ---------------------------------------------------------------- sessions

struct SessionCase {
    const char *name;
    quint8 typeCode;
    bool listening;
};

// Runs one check of the decoded values for both frame sets, each once with the analyser sending by
// itself and once with the test polling it.
class Session : public OverPty, public ::testing::WithParamInterface<SessionCase> {
protected:
    // Every code its own value: code + 0.5.
    void giveValues()
    {
        // A different value for each code shows up a slot filled from the wrong place in a frame.
        // Halves are exact in binary, so nothing is lost when they travel as floats.
        for (const int code : {1, 2, 3, 4, 5, 6, 7, 9, 12, 15, 22, 23, 24, 60, 61, 80, 131, 138})
            sim.setValue(quint8(code), float(code) + 0.5f);
        sim.setAuxValue(253, -12);
        sim.setAuxValue(252, 345);
        sim.setPressure(1009.5f);
        sim.setCellCodes(QByteArray::fromHex("0102050406070316091A"));
    }
};

TEST_P(Session, DecodesTheValuesSent)
{
    const SessionCase c = GetParam();
    sim.setTypeCode(c.typeCode);
    // The frame set follows from the type code, so it is asked for only after setTypeCode().
    const bool extended = sim.frameSet() == sim::LiveSet::Extended;
    giveValues();
    LinkDriver driver(link, extended);
    if (!extended)
        driver.record.cellConfigRead = true; // the basic set's cells are read at the start

    const QList<quint16> cycle = sim::LiveAnalyser::pollCycle(sim.frameSet());
    int step = 0;
    if (c.listening) {
        sim.setPeriodMs(5);
        sim.setListening(true);
    } else {
        // The master's request cycle: one poll per tick.
        link.setInstrumentTypeId(c.typeCode);
        // Each good frame sends the next poll, so the cycle needs the first request below to get
        // going. A poll is split into low and high byte: 0x0200 is asked for as 0x00, 0x02.
        driver.onGood = [&] {
            const quint16 poll = cycle[step++ % cycle.size()];
            link.askPackage(quint8(poll & 0xFF), quint8(poll >> 8));
        };
        link.askPackage(quint8(cycle[0] & 0xFF), quint8(cycle[0] >> 8));
        // The first poll has been sent by hand, so the handler must go on with the second one.
        // Without this step the first would go out twice and the order check at the end would
        // fail.
        ++step;
    }
    ASSERT_TRUE(driver.runUntil([&] { return driver.completeSets >= 1; }, 5000));
    sim.setListening(false);

    const LiveMeasure &m = driver.record.measure;
    EXPECT_EQ(m.typeId, c.typeCode);
    EXPECT_FLOAT_EQ(m.slot1.value, 1.5f);
    EXPECT_FLOAT_EQ(m.slot2.value, 2.5f);
    EXPECT_FLOAT_EQ(m.slot5.value, 5.5f);
    EXPECT_FLOAT_EQ(m.slot6.value, 6.5f);
    EXPECT_FLOAT_EQ(m.slot7.value, 7.5f);
    EXPECT_FLOAT_EQ(m.slot9.value, 9.5f);
    EXPECT_FLOAT_EQ(m.slot138.value, 138.5f);
    EXPECT_FLOAT_EQ(m.slot80.value, 80.5f);
    EXPECT_FLOAT_EQ(m.slot3.value, 3.5f);
    // Slots 60 and 61 hold tenths: the 60.5 and 61.5 given to the simulator arrive as 605 and 615.
    EXPECT_EQ(m.slot60.value, 605);
    EXPECT_EQ(m.slot61.value, 615.0f);
    if (extended) {
        EXPECT_FLOAT_EQ(m.slot4.value, 4.5f);
        EXPECT_FLOAT_EQ(m.slot22.value, 22.5f);
        EXPECT_FLOAT_EQ(m.slot23.value, 23.5f);
        EXPECT_FLOAT_EQ(m.slot24.value, 24.5f);
        EXPECT_FLOAT_EQ(m.slot12.value, 12.5f);
        EXPECT_EQ(m.slot253.value, -12.0);
        EXPECT_EQ(m.slot252.value, 345.0);
        EXPECT_FLOAT_EQ(m.pressure, 1009.5f);
        // The codes set in giveValues() in the order sent, read as hexadecimal: 0x16 is 22 and
        // 0x1A is 26.
        EXPECT_EQ(driver.record.cellCodes, (std::array<quint8, 10>{1, 2, 5, 4, 6, 7, 3, 22, 9, 26}));
        // The simulator was given 15.5 for this code too. Zero shows that the extended set leaves
        // the slot alone, as the basic set does with slots 4 and 253 below.
        EXPECT_EQ(m.slot15.value, 0.0f);
    } else {
        EXPECT_FLOAT_EQ(m.slot15.value, 15.5f);
        EXPECT_FLOAT_EQ(m.slot131.value, 131.5f);
        EXPECT_EQ(m.slot4.value, 0.0f);
        EXPECT_EQ(m.slot253.value, 0.0);
    }
    ASSERT_TRUE(driver.lastStatus.has_value());
    EXPECT_EQ(*driver.lastStatus, QStringLiteral("Status : Measure"));
    EXPECT_EQ(driver.bad, 0);
    EXPECT_EQ(driver.timeouts, 0);

    if (!c.listening) {
        const QList<sim::Request> polls = sim.requests();
        // At least one whole cycle must have been heard, otherwise the loop could pass on a few
        // polls or none. Later polls wrap round: with a cycle of n, poll n must equal poll 0.
        ASSERT_GE(polls.size(), cycle.size());
        for (int i = 0; i < polls.size(); ++i) {
            EXPECT_EQ(polls[i].command(), cycle[i % cycle.size()]) << "poll " << i;
            EXPECT_EQ(polls[i].typeId, c.typeCode);
            EXPECT_EQ(polls[i].address, 0);
        }
    }
}

// Types 12 and 13 use the extended set, 10 and 14 the basic one, so each way of running meets both
// sets with a type code of its own.
INSTANTIATE_TEST_SUITE_P(
    OverPty, Session,
    ::testing::Values(SessionCase{"ListeningExtended", 12, true},
                      SessionCase{"ListeningBasic", 14, true},
                      SessionCase{"PolledExtended", 13, false},
                      SessionCase{"PolledBasic", 10, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OverPty, AnalyserStatusReachesTheStatusText)
{
    sim::LiveStatus status;
    status.instrumentState = 0;
    status.autozeroFlag = 1;
    // The count has to turn up in the text, "Autozero 7", and the measure is marked as held in
    // this state.
    status.autozeroCount = 7;
    sim.setStatus(status);
    LinkDriver driver(link, true);
    sim.push(0x8100);
    sim.push(0x8500);
    ASSERT_TRUE(driver.runUntil([&] { return driver.lastStatus.has_value(); }, 10000));
    EXPECT_EQ(*driver.lastStatus, QStringLiteral("Status : Autozero 7"));
    EXPECT_TRUE(driver.record.measure.statusHold);
}

// ------------------------------------------------------------ damaged lines

TEST_F(OverPty, ReceiverComesBackAfterACorruptByteAtEveryPosition)
{
    sim.setValue(22, 11.25f);
    sim.setValue(23, 12.75f);
    // Built after the values are set, since this copy is compared byte for byte with what the link
    // receives.
    const QByteArray target = sim.replyFrame(0x8A02);
    const QList<QByteArray> clean = {target, sim.replyFrame(0x8700), sim.replyFrame(0x8600)};
    // Two kinds of damage: flipping bits with 0x55, and putting in 0x02, the byte a frame begins
    // with, which may look like a new start in the middle of a frame.
    for (const quint8 replacement : {quint8(0x55), quint8(0x02)}) {
        for (int at = 0; at < target.size(); ++at) {
            // Flipping with 0x55 changes any byte, so only the 0x02 round can meet a byte that
            // already has the new value, such as the first one.
            const quint8 value = replacement == 0x02 ? 0x02 : quint8(target[at]) ^ 0x55;
            if (value == quint8(target[at]))
                continue; // no damage
            SCOPED_TRACE(testing::Message() << "byte " << at << " becomes " << int(value));
            // Drops whatever the previous round left half received, so each position starts from
            // the same state.
            link.restartReceiver();
            LinkDriver driver(link, true, 100);
            sim.push(0x8A02);
            // Injected between two pushes of the same frame: the first arrives whole and the
            // second is damaged. That is why the target must be counted exactly once below.
            sim.injectFault(sim::LiveFault::corrupt(at, value));
            sim.push(0x8A02);
            for (int i = 0; i < 3; ++i)
                sim.push(0x8700);
            // Past the receive timeout: the receiver has started again.
            driver.runUntil([&] { return driver.timeouts > 0; }, 10000);
            // On a loaded machine the damaged frame may still swallow the
            // next one; the receiver has come back when a later frame passes.
            bool back = false;
            // 0x8600 has not been sent earlier in this round, so receiving it proves that the link
            // reads frames that came after the damage. Each try waits up to 400 ms.
            for (int attempt = 0; attempt < 10 && !back; ++attempt) {
                sim.push(0x8600);
                back = driver.runUntil([&] { return goodBytes(driver).contains(clean[2]); }, 400);
            }
            ASSERT_TRUE(back);
            const QList<QByteArray> good = goodBytes(driver);
            EXPECT_EQ(good.first(), target);
            EXPECT_EQ(good.count(target), 1); // the damaged one never passes
            // Whatever passed must equal one of the frames sent, so a damaged frame accepted with
            // altered content is caught as well.
            for (const QByteArray &g : good)
                EXPECT_TRUE(clean.contains(g)) << g.toHex(' ').constData();
            EXPECT_GE(driver.bad + driver.timeouts, 1);
        }
    }
}

TEST_F(OverPty, FramesSplitAtEveryByteAreAssembled)
{
    const QByteArray f = sim.replyFrame(0x8600);
    LinkDriver driver(link, true);
    // Stops one short of the full length so that both pieces hold at least one byte. A frame of n
    // bytes gives n - 1 splits, the number of good frames expected at the end.
    for (int split = 1; split < f.size(); ++split) {
        SCOPED_TRACE(split);
        const int before = int(driver.good.size());
        sim.injectFault(sim::LiveFault::split(split, 15));
        sim.push(0x8600);
        ASSERT_TRUE(driver.runUntil([&] { return driver.good.size() > before; }, 10000));
        EXPECT_EQ(packageBytes(driver.good.last()), f);
    }
    EXPECT_EQ(driver.good.size(), f.size() - 1);
    EXPECT_EQ(driver.bad, 0);
}

struct FaultCase {
    const char *name;
    sim::LiveFault fault;
    // Counts good frames, while the next field counts rejected ones. They need not add up to two:
    // a silenced frame is neither.
    int good; // of the two frames sent
    int bad;
};

class Faults : public OverPty, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, CostTheDamagedFrameOnly)
{
    const FaultCase c = GetParam();
    LinkDriver driver(link, true);
    sim.injectFault(c.fault);
    sim.push(0x8600);
    sim.push(0x8700);
    // Waits for the second frame, 0x8700. By then the fate of the first is settled and both counts
    // are final.
    ASSERT_TRUE(driver.runUntil(
        [&] { return !driver.good.isEmpty() && driver.good.last().cmdh == 0x87; }, 10000));
    EXPECT_EQ(driver.good.size(), c.good);
    EXPECT_EQ(driver.bad, c.bad);
}

// Garbage costs no frame, a wrong checksum turns one good frame into a bad one, and silence loses
// one without the receiver seeing anything bad.
INSTANTIATE_TEST_SUITE_P(
    OverPty, Faults,
    ::testing::Values(FaultCase{"Garbage", sim::LiveFault::garbage(), 2, 0},
                      FaultCase{"BadChecksum", sim::LiveFault::badChecksum(), 1, 1},
                      FaultCase{"Silence", sim::LiveFault::silence(), 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OverPty, AFrameAnnouncingTooMuchIsDroppedByTheTimeout)
{
    LinkDriver driver(link, true);
    // Taken before the oversized frame goes out, so the time to the first good frame includes the
    // whole receive timeout.
    const qint64 start = link.port().nowMs();
    // Count 0x0120: more than a frame holds; the frames after it are swallowed.
    sim.pushBytes(QByteArray::fromHex("02000C00862001") + QByteArray(40, '\x11'));
    sim.setPollsOnLine(false);
    sim.setPeriodMs(20);
    sim.setListening(true);
    // Good frames keep arriving every 20 ms while the receiver is stuck, so the timeout must end
    // the oversized frame although the line is never quiet for long.
    ASSERT_TRUE(driver.runUntil([&] { return driver.good.size() >= 5; }, 10000));
    EXPECT_GE(driver.goodAtMs.first() - start, 500);
    // One timeout is enough to recover, and the dropped frame counts as a timeout, not as a bad
    // frame.
    EXPECT_EQ(driver.timeouts, 1);
    EXPECT_EQ(driver.bad, 0);
    EXPECT_LE(link.SizeOF(), kMaxPackageData);
}

// --------------------------------------------------------- blocking reads

TEST_F(OverPty, BlockingReadsAnswerTheStartUpQueries)
{
    sim.setTypeCode(14);
    sim.setCellCodes(QByteArray::fromHex("0102050700000000"));

    // No request, no reply: the read gives up, not before its 300 ms.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(SizeOFOne(link.getOnePackage()), 0);
    EXPECT_GE(clock.elapsed(), kOneReplyMs);

    // The analyser's type is not known yet, so the request carries 0xFF in its place. The reply
    // brings the type both in its header and as its only data byte.
    link.sendRequest(0xFF, 0x00, 0x5A); // identify
    const Package id = link.getOnePackage();
    EXPECT_EQ(id.typeId, 14);
    EXPECT_EQ(id.data, QByteArray(1, char(14)));

    link.setInstrumentTypeId(14);
    link.askPackage(0x01, 0x5A); // firmware
    EXPECT_EQ(link.getOnePackage().data.size(), 6);

    // The data is the memory number 0, then the address with its low byte first: D0 00 00 00 is
    // 208. The reply is the third of the codes set above, 5.
    link.sendPackage(0x00, 0x5C, QByteArray::fromHex("00D00000000100")); // cell 3 at 208
    const Package cell = link.getOnePackage();
    EXPECT_EQ(cell.data, QByteArray(1, char(5)));
    EXPECT_EQ(gErr.Number, 0);
}

TEST_F(OverPty, AVanishedLineLeavesTheLinkUsable)
{
    LinkDriver driver(link, true);
    // One good frame first, to show that the line worked before it goes away. The last check
    // expects that this is still the only one.
    sim.push(0x8600);
    ASSERT_TRUE(driver.runUntil([&] { return !driver.good.isEmpty(); }, 10000));
    sim.vanish();
    // The driver goes on reading the line that is gone, a few times over.
    int ticks = 0;
    // The condition counts its own calls and turns true at the 21st, so the loop ends although no
    // frame can come.
    driver.runUntil([&] { return ++ticks > 20; }, 10000);
    EXPECT_EQ(SizeOFOne(link.getOnePackage()), 0);
    // Only platform::Error is accepted here. Another kind of exception leaves the test body and
    // fails the test.
    try {
        link.askPackage(0x00, 0x01);
    } catch (const platform::Error &) {
        // a write to a line that is gone may fail; it must not do more
    }
    link.setPortOpen(false);
    EXPECT_FALSE(link.PortOpen());
    EXPECT_EQ(driver.good.size(), 1);
}

} // namespace
