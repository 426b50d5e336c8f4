// The acquisition engine on the fake line and the manual clock: the error
// limit on a silent line, on damaged frames and on frames that do not
// decode; a frame too long to hold; the automatic stop past 16-bit seconds;
// an eight-hour session with its storage ticks while the system clock
// jumps; the analyser holding; the first data set's check and a failed
// storage; a boiler without analyser type; the demo; the status bar; the
// claim of the port.
#include "analyser/portclaim.h"
#include "engine_fixture.h"
#include "tools/sim/simline.h"

#include <gtest/gtest.h>

using namespace live;
using platform::Answer;

namespace {

const QString kTimeoutText = QStringLiteral("Timeout error during measures acquisition.");
const QString kBadFramesText = QStringLiteral("Too many errors occured during measures acquisition.");
const QString kPressOn = QStringLiteral("Press on to start test");

QByteArray damagedFrame(const sim::LiveAnalyser &a)
{
    QByteArray f = a.replyFrame(0x8700);
    f[f.size() - 2] = char(quint8(f[f.size() - 2]) ^ 0x01); // checksum low
    return f;
}

// A good checksum, but too short for the layout of its command.
QByteArray undecodableFrame()
{
    return sim::dataFrame(0, 12, 0x86, 0x00, QByteArray(8, '\x01'));
}

// ------------------------------------------------------------ error limit

struct LimitCase {
    const char *name;
    int kind; // 0 silence, 1 damaged frames, 2 frames that do not decode, 3 bytes that are no frame
    const QString *message;
    qint64 stopsWithinMs;
};

class ErrorLimit : public EngineTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    QByteArray lineBytes() const
    {
        switch (GetParam().kind) {
        case 1:
            return damagedFrame(analyser);
        case 2:
            return undecodableFrame();
        case 3:
            return sim::liveGarbage();
        default:
            return QByteArray();
        }
    }
    // Runs the line until the engine stops; the time it took.
    qint64 runToStop()
    {
        const QByteArray bytes = lineBytes();
        const qint64 start = port->nowMs();
        const bool stopped = clock->runUntil(
            [&] {
                if (!bytes.isEmpty() && engine->isRunning())
                    port->deliver(bytes);
                return !engine->isRunning();
            },
            GetParam().stopsWithinMs + 1000);
        EXPECT_TRUE(stopped);
        return port->nowMs() - start;
    }
};

TEST_P(ErrorLimit, TheEleventhErrorInARowStops)
{
    const LimitCase c = GetParam();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "a new start right after");
        startListening();
        dialogs.expectMessage(Answer::Ok, *c.message);
        const qint64 took = runToStop();
        // Ten errors are borne: the stop comes with the eleventh.
        EXPECT_LE(took, c.stopsWithinMs);
        EXPECT_GE(took, c.stopsWithinMs - 700);
        EXPECT_EQ(engine->engineState(), esIdle);
        EXPECT_FALSE(engine->link().PortOpen());
        EXPECT_FALSE(PortClaim::anyClaimed());
        for (int t = 0; t < kLiveTimerCount; ++t)
            EXPECT_FALSE(clock->isActive(LiveTimer(t))) << "timer " << t;
        EXPECT_TRUE(sink.ticks.isEmpty());
        // Bytes came: the timeout is also told in the status bar.
        if (c.kind == 3) {
            EXPECT_EQ(engine->panelText(spStatus), kTimeoutText);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Line, ErrorLimit,
    ::testing::Values(
        // Eleven receive timeouts of 500 ms: about 5.5 s.
        LimitCase{"Silent", 0, &kTimeoutText, 5600},
        // A bad frame on every 100 ms tick.
        LimitCase{"DamagedFrames", 1, &kBadFramesText, 1200},
        LimitCase{"FramesThatDoNotDecode", 2, &kBadFramesText, 1200},
        // Bytes without a start byte: no frame, so the receive timeouts.
        LimitCase{"Garbage", 3, &kTimeoutText, 5600}),
    [](const ::testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

TEST_F(EngineTest, AGoodFrameClearsTheErrorCount)
{
    startListening();
    // Ten damaged frames in one batch, then a good one on the next tick.
    const QByteArray bad = damagedFrame(analyser).repeated(10);
    for (int round = 0; round < 3; ++round) {
        port->deliver(bad);
        clock->run(100);
        ASSERT_TRUE(engine->isRunning());
        EXPECT_EQ(engine->errorCount(), 10);
        port->deliver(analyser.replyFrame(0x8700));
        clock->run(100);
        EXPECT_EQ(engine->errorCount(), 0);
    }
    EXPECT_EQ(engine->engineState(), esAcquiring);
}

TEST_F(EngineTest, AFrameTooLongToHoldIsDroppedByTheTimeout)
{
    analyser.setValue(1, 20.9f);
    startListening();
    // A header announcing 1024 data bytes, and more bytes than a frame holds.
    port->deliver(QByteArray::fromHex("02000C00860004") + QByteArray(400, '\x11'));
    clock->run(300);
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(sink.ticks.isEmpty());
    // The receive timeout drops it; what comes then is taken.
    clock->run(400);
    feedDataSets(1000, 3000);
    ASSERT_FALSE(sink.ticks.isEmpty());
    EXPECT_EQ(sink.records.last().measure.slot1.value, 20.9f);
    EXPECT_TRUE(engine->isRunning());
}

// ---------------------------------------------------------- automatic stop

class AutoStop : public EngineTest, public ::testing::WithParamInterface<qint32> {};

TEST_P(AutoStop, StopsAtTheTimeAndNotBefore)
{
    const qint32 seconds = GetParam();
    EngineTimes times;
    times.autoStop = true;
    times.autoStopSec = seconds;
    engine->setTimes(times);
    startListening();
    const qint64 start = port->nowMs();
    // A small good frame every 4 s keeps the receive timeout away.
    const QByteArray frame = analyser.replyFrame(0x8700);
    while (engine->isRunning() && port->nowMs() - start < qint64(seconds) * 1000 - 4000) {
        port->deliver(frame);
        clock->run(4000);
    }
    ASSERT_TRUE(engine->isRunning()) << "stopped after " << port->nowMs() - start << " ms";
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Acquisition stopped."));
    while (engine->isRunning() && port->nowMs() - start < qint64(seconds) * 1000 + 8000) {
        port->deliver(frame);
        clock->run(4000);
    }
    EXPECT_FALSE(engine->isRunning());
    EXPECT_GE(port->nowMs() - start, qint64(seconds) * 1000);
    EXPECT_FALSE(engine->link().PortOpen());
}

// Past the largest 16-bit number of seconds (9:06:07), and the largest time
// the field takes (23:59:59).
INSTANTIATE_TEST_SUITE_P(Seconds, AutoStop, ::testing::Values(32768, 86399));

// ------------------------------------------------------------ data sets

TEST_F(EngineTest, EightHoursOfDataSetsAreStoredAtTheirIntervalsWhateverTheSystemClockDoes)
{
    EngineTimes times;
    times.acqTimeSec = 10;
    times.registrationSec = 60;
    engine->setTimes(times);
    analyser.setValue(2, 123.5f);
    startListening();
    const qint64 start = port->nowMs();
    const QDateTime wallAtStart = clock->wallNow();

    feedDataSets(1000, 2 * 3600 * 1000);
    clock->shiftWall(-3600 * 1000); // the system clock goes back an hour
    feedDataSets(1000, 2 * 3600 * 1000);
    clock->shiftWall(3 * 3600 * 1000); // and three hours forward
    feedDataSets(1000, 4 * 3600 * 1000);
    ASSERT_TRUE(engine->isRunning());

    // A storage tick at once, then one every 10 s of monotonic time.
    ASSERT_GE(sink.ticks.size(), 2);
    EXPECT_NEAR(sink.ticks.size(), 8 * 360 + 1, 2);
    for (int i = 1; i < sink.ticks.size(); ++i) {
        const qint64 gap = sink.ticks[i].ms - sink.ticks[i - 1].ms;
        ASSERT_GE(gap, 10000) << "tick " << i;
        ASSERT_LE(gap, 11000) << "tick " << i;
    }
    // Rows kept: the first, then one a minute.
    EXPECT_NEAR(sink.kept, 8 * 60 + 1, 2);
    // Time stamps follow the wall clock as it was set.
    const QDateTime lastStamp = sink.records.last().measure.timeStamp;
    // (the last storage tick came up to 10 s before the end)
    EXPECT_NEAR(wallAtStart.msecsTo(lastStamp), qint64(8 + 2) * 3600 * 1000, 11000);
    EXPECT_EQ(sink.records.last().measure.slot2.value, 123.5f);
    EXPECT_EQ(sink.checks, 1);
    EXPECT_EQ(sink.lastAcquisition.start.ms, start);
    EXPECT_TRUE(sink.lastAcquisition.extendedSet);

    engine->stop();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(engine->panelText(spStatus), kPressOn);
}

TEST_F(EngineTest, WhileTheAnalyserHoldsNothingIsStoredOrChecked)
{
    sim::LiveStatus standBy;
    standBy.instrumentState = 1;
    standBy.statusWord2 = 30;
    analyser.setStatus(standBy);
    startListening();
    feedDataSets(1000, 5000);
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(sink.checks, 0);
    EXPECT_TRUE(sink.ticks.isEmpty());
    EXPECT_EQ(engine->panelText(spAnalyser), QStringLiteral("Status : Stand By 30"));
    // The received flags are cleared at every storage tick all the same.
    EXPECT_FALSE(engine->record().receivedFlags[0] && engine->record().receivedFlags[4]);

    analyser.setStatus(sim::LiveStatus());
    feedDataSets(1000, 2000);
    EXPECT_EQ(sink.checks, 1);
    EXPECT_FALSE(sink.ticks.isEmpty());
    EXPECT_EQ(engine->panelText(spAnalyser), QStringLiteral("Status : Measure"));
}

TEST_F(EngineTest, AFirstCheckThatRefusesStopsBeforeAnythingIsStored)
{
    sink.checkAnswer = false;
    startListening();
    feedDataSets(1000, 3000);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(sink.checks, 1);
    EXPECT_TRUE(sink.ticks.isEmpty());
    EXPECT_FALSE(engine->link().PortOpen());
}

TEST_F(EngineTest, AFailedStorageIsShownAndStops)
{
    sink.storeAnswer = false;
    startListening();
    dialogs.expectMessage(Answer::Ok);
    feedDataSets(1000, 3000);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(gErr.Number, 0) << "the report clears the record";
    EXPECT_EQ(engine->panelText(spStatus), kPressOn);
    EXPECT_FALSE(engine->link().PortOpen());
}

TEST_F(EngineTest, ABoilerWithoutAnalyserTypeTakesTheTypeOfTheFirstDataSet)
{
    engine->setStoredTypeId(0);
    startListening();
    const int chartsAtStart = chartSetUps;
    feedDataSets(1000, 2000);
    ASSERT_FALSE(sink.ticks.isEmpty());
    EXPECT_EQ(sink.lastAcquisition.typeId, 12);
    ASSERT_NE(sink.lastAcquisition.protocol, nullptr);
    EXPECT_EQ(sink.lastAcquisition.protocol->Instrument_ID(), 12);
    // The lists and the chart follow the analyser's family once.
    EXPECT_EQ(listReloads, 1);
    EXPECT_EQ(chartSetUps, chartsAtStart + 1);

    // Once an acquisition also when nothing is stored.
    engine->stop();
    engine->setSink(nullptr);
    startListening();
    feedDataSets(1000, 5000);
    EXPECT_EQ(listReloads, 2);
}

// -------------------------------------------------------------- the demo

class RecordingDemo : public DemoSource {
public:
    void configure(LiveRecord &record, const LiveAcquisition &acquisition) override
    {
        ++configured;
        typeAtConfigure = acquisition.typeId;
        record.cellCodes[0] = 1;
    }
    void makeValues(LiveRecord &record, const LiveMoment &now) override
    {
        record.measure.timeStamp = now.wall;
        record.measure.slot1 = {float(++made), 1.0f};
    }
    int configured = 0;
    int made = 0;
    quint8 typeAtConfigure = 0;
};

TEST_F(EngineTest, TheDemoMakesADataSetEveryTickWithoutAPort)
{
    RecordingDemo demo;
    engine->setDemoSource(&demo);
    engine->setStoredTypeId(0);
    engine->start(atDemo);
    ASSERT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->engineState(), esAcquiring);
    EXPECT_FALSE(engine->link().PortOpen());
    EXPECT_EQ(demo.configured, 1);
    EXPECT_EQ(demo.typeAtConfigure, 13) << "no stored type: the demo's is 13";
    EXPECT_EQ(engine->storedTypeId(), 13);
    EXPECT_EQ(engine->panelText(spAnalyser), QStringLiteral("Status : Not Available"));
    EXPECT_EQ(listReloads, 1);

    clock->run(3000);
    EXPECT_EQ(demo.made, 10); // every 300 ms
    // Stored at once, then once a second (the acquisition time).
    ASSERT_EQ(sink.ticks.size(), 3);
    EXPECT_EQ(sink.records.first().measure.slot1.value, 1.0f);
    EXPECT_EQ(sink.ticks[0].ms, 300);

    engine->stop();
    EXPECT_FALSE(engine->isRunning());
    for (int t = 0; t < kLiveTimerCount; ++t)
        EXPECT_FALSE(clock->isActive(LiveTimer(t))) << "timer " << t;
    clock->run(1000);
    EXPECT_EQ(demo.made, 10);
}

// ---------------------------------------------------------- status bar

TEST_F(EngineTest, TheStatusBarCountsWhileRunning)
{
    QList<int> icons;
    QObject::connect(engine.get(), &AcquisitionEngine::runIconChanged,
                     [&icons](int icon) { icons << icon; });
    startListening();
    feedDataSets(600, 3000);
    ASSERT_GE(icons.size(), 5);
    EXPECT_EQ(icons.mid(0, 5), (QList<int>{1, 2, 3, 4, 1}));
    EXPECT_EQ(engine->panelText(spRecorded), QStringLiteral("Recorded Samples : 1"));
    EXPECT_EQ(engine->panelText(spElapsed), QStringLiteral("Elapsed Time : 00:00:03"));
    EXPECT_EQ(engine->panelText(spStatus),
              QStringLiteral("Acquisition in progress. Press stop to finish."));
    engine->stop();
    EXPECT_EQ(icons.last(), 0) << "the running icon is hidden";
}

// The rows counted are the rows the storage says it has written, as soon as
// it says so, not at the next tick of the counters: at the Stop, and after
// it for rows written late.
TEST_F(EngineTest, TheRecordedCountFollowsTheWritesAlsoAfterTheStop)
{
    EngineTimes times;
    times.registrationSec = 1;
    engine->setTimes(times);
    sink.written = 0;
    const auto shown = [&] { return engine->panelText(spRecorded).toStdString(); };
    startListening();
    feedDataSets(500, 2500);
    ASSERT_GE(sink.kept, 3);
    EXPECT_EQ(shown(), "Recorded Samples : 0");
    sink.tellWritten(1); // between two ticks
    EXPECT_EQ(shown(), "Recorded Samples : 1");
    sink.tellWritten(2);
    engine->stop();
    EXPECT_EQ(shown(), "Recorded Samples : 2");
    sink.tellWritten(sink.kept); // the last rows, written after the Stop
    EXPECT_EQ(shown(), "Recorded Samples : " + std::to_string(sink.kept));
}

TEST(ElapsedText, HoursAreShownModuloADay)
{
    const QPair<qint64, const char *> cases[] = {
        {0, "00:00:00"},
        {3723 * 1000 + 999, "01:02:03"},
        {25 * 3600 * 1000, "01:00:00"},
        {(23 * 3600 + 59 * 60 + 59) * 1000LL, "23:59:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AcquisitionEngine::elapsedText(c.first), QLatin1String(c.second)) << c.first;
}

TEST(PollCycle, EachFrameSetHasItsRequests)
{
    const QList<QPair<quint8, quint8>> basic = {{0x01, 0x00}, {0x02, 0x00}};
    const QList<QPair<quint8, quint8>> extended = {{0x03, 0x00}, {0x01, 0x00}, {0x02, 0x00},
                                                    {0x01, 0x01}, {0x04, 0x00}, {0x0A, 0x00}};
    for (int step = 0; step < 12; ++step) {
        EXPECT_EQ(AcquisitionEngine::pollCommand(false, step), basic[step % 2]) << step;
        EXPECT_EQ(AcquisitionEngine::pollCommand(true, step), extended[step % 6]) << step;
    }
}

// ------------------------------------------------------ refused starts

TEST_F(EngineTest, NoStartWithoutParametersToShow)
{
    listsChosen = false;
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Parameter not selected"));
    engine->start(atStandard);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->link().PortOpen());
    for (int t = 0; t < kLiveTimerCount; ++t)
        EXPECT_FALSE(clock->isActive(LiveTimer(t))) << "timer " << t;
    EXPECT_EQ(sink.started, 0);
}

TEST_F(EngineTest, APortAnotherUserHoldsIsRefusedAndLeftToIt)
{
    {
        PortClaim transfer = PortClaim::acquire(1, QStringLiteral("analyser link"));
        dialogs.expectMessage(Answer::Ok, QStringLiteral("in use"));
        engine->start(atStandard);
        EXPECT_FALSE(engine->isRunning());
        EXPECT_FALSE(engine->link().PortOpen());
        EXPECT_TRUE(PortClaim::isClaimed(1));
        EXPECT_EQ(gErr.Number, 0);
    }
    EXPECT_FALSE(PortClaim::isClaimed(1));
    // Once the other user has gone, the port is the acquisition's.
    startListening();
    EXPECT_TRUE(PortClaim::isClaimed(1));
    EXPECT_THROW(PortClaim::acquire(1, QStringLiteral("analyser link")), PortInUse);
    engine->stop();
    EXPECT_FALSE(PortClaim::isClaimed(1));
}

TEST_F(EngineTest, AChartThatCannotBeSetUpEndsTheStart)
{
    chartAnswer = false;
    engine->start(atStandard);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->link().PortOpen());
    EXPECT_FALSE(PortClaim::anyClaimed());
}

} // namespace
