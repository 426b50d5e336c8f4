// The data sets of the acquisition engine on the fake line and the manual
// clock: a line that brings no decodable data set says so and stops however
// many good frames come between the bad ones; a row comes at the first frame
// after AcqTime with the latest frame of each kind; no event runs inside
// another, also while a box is open; nothing leaves a timer tick.
#include "engine_fixture.h"
#include "platform/error.h"
#include "tools/sim/simline.h"

#include <gtest/gtest.h>

using namespace live;
using platform::Answer;

namespace {

const QString kTimeoutText = QStringLiteral("Timeout error during measures acquisition.");
const QString kBadFramesText = QStringLiteral("Too many errors occured during measures acquisition.");
const QString kQuietText = QStringLiteral("No values received for 3 s");

// The frames of the extended poll cycle in the order a listening line
// carries them, each with its poll before it when polls are on the line.
QList<QByteArray> cycleFrames(const sim::LiveAnalyser &a, bool polls, bool damagedReplies)
{
    QList<QByteArray> frames;
    const QMap<quint16, quint16> replies = sim::LiveAnalyser::defaultReplies();
    for (const quint16 poll : sim::LiveAnalyser::pollCycle(sim::LiveSet::Extended)) {
        if (polls)
            frames << sim::dataFrame(0, 12, quint8(poll >> 8), quint8(poll & 0xFF), QByteArray());
        QByteArray reply = a.replyFrame(replies.value(poll));
        if (damagedReplies)
            reply[reply.size() - 2] = char(quint8(reply[reply.size() - 2]) ^ 0x01);
        frames << reply;
    }
    return frames;
}

struct QuietCase {
    const char *name;
    bool polls;           // the polls of the analyser's other unit on the line
    bool replies;         // the analyser's replies on the line
    bool damagedReplies;  // every reply with a wrong checksum
    float ambient;        // code 61: -4000 does not fit the 16-bit field
    const QString *message;
    bool lastsToTheNote;  // runs long enough for the status bar's note
};

class QuietLine : public EngineTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietLine, SaysSoAndStopsWhateverGoodFramesComeBetween)
{
    const QuietCase c = GetParam();
    analyser.setValue(61, c.ambient);
    startListening();
    QList<QByteArray> frames = cycleFrames(analyser, c.polls, c.damagedReplies);
    if (!c.replies)
        for (int i = frames.size() - 1; i >= 0; i -= 2)
            frames.removeAt(i);
    bool noted = false;
    dialogs.expectMessage(Answer::Ok, *c.message);
    // One frame every 100 ms, cycle after cycle, for at most a minute.
    for (int i = 0; i < 600 && engine->isRunning(); ++i) {
        port->deliver(frames.at(i % frames.size()));
        clock->run(100);
        noted = noted || engine->panelText(spStatus).startsWith(kQuietText);
    }
    EXPECT_FALSE(engine->isRunning());
    if (c.lastsToTheNote) {
        EXPECT_TRUE(noted) << "the status bar said nothing of the missing values";
    }
    EXPECT_TRUE(sink.ticks.isEmpty());
    EXPECT_FALSE(engine->link().PortOpen());
}

const float kFits = 21.4f;
INSTANTIATE_TEST_SUITE_P(
    Line, QuietLine,
    ::testing::Values(
        // Every data set holds an ambient temperature the field cannot hold,
        // its other frames all good.
        QuietCase{"UndecodableValueInEverySet", true, true, false, -4000.0f, &kBadFramesText,
                  true},
        // A tapped line whose value frames all have a bad checksum, the polls
        // between them good.
        QuietCase{"DamagedValuesBetweenGoodPolls", true, true, true, kFits, &kBadFramesText,
                  false},
        // Only the polls: the receive timeouts count.
        QuietCase{"OnlyPolls", true, false, false, kFits, &kTimeoutText, true}),
    [](const ::testing::TestParamInfo<QuietCase> &info) { return std::string(info.param.name); });

TEST_F(EngineTest, ACompleteDataSetForgivesTheUndecodableOnesBefore)
{
    startListening();
    // Ten sets that cannot be decoded, then a good one, then ten more: no stop.
    for (int round = 0; round < 2; ++round) {
        analyser.setValue(61, -4000.0f);
        for (int set = 0; set < 10; ++set)
            for (const QByteArray &f : cycleFrames(analyser, false, false)) {
                port->deliver(f);
                clock->run(100);
            }
        ASSERT_TRUE(engine->isRunning());
        EXPECT_EQ(engine->undecodableSets(), 10);
        analyser.setValue(61, kFits);
        for (const QByteArray &f : cycleFrames(analyser, false, false)) {
            port->deliver(f);
            clock->run(100);
        }
        EXPECT_EQ(engine->undecodableSets(), 0);
    }
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->panelText(spStatus),
              QStringLiteral("Acquisition in progress. Press stop to finish."));
}

// ------------------------------------------------------- the storage tick

// Once every frame kind has come, the received flags stay set: every further
// good frame completes the data set again, until AcqTime has passed since
// the last storage tick, which hands on the record as it stands (the latest
// frame of each kind, which may be of two cycles) and clears the flags. So a
// row comes at the first frame after AcqTime, whatever the length of the
// analyser's cycle, never earlier and never a cycle later.
TEST_F(EngineTest, ARowComesAtTheFirstFrameAfterAcqTimeWithTheLatestFrameOfEachKind)
{
    EngineTimes times;
    times.acqTimeSec = 1;
    times.registrationSec = 1;
    engine->setTimes(times);
    startListening();
    // A frame every 150 ms, the cycle in 900 ms; cycle n carries n in its
    // measures frame (O2, 8600) and in its 8700 frame (code 3).
    const int kinds[] = {0x8600, 0x8100, 0x8500, 0x8A02, 0x8700, 0x8A00};
    for (int n = 1; n <= 30; ++n)
        for (const int command : kinds) {
            analyser.setValue(1, float(n));
            analyser.setValue(3, float(n));
            port->deliver(analyser.replyFrame(quint16(command)));
            clock->run(150);
        }
    ASSERT_TRUE(engine->isRunning());
    // 30 cycles are 27 s: a row about every second.
    ASSERT_GE(sink.ticks.size(), 24);
    bool twoCycles = false;
    for (int i = 0; i < sink.records.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            const qint64 gap = sink.ticks[i].ms - sink.ticks[i - 1].ms;
            EXPECT_GE(gap, 1000);
            // The first frame handled after the interval: frames come every
            // 150 ms and are read every 100 ms.
            EXPECT_LT(gap, 1000 + 150 + 100);
        }
        const LiveMeasure &m = sink.records.at(i).measure;
        // Code 3 is of the measures frame's cycle or of the cycle before.
        EXPECT_TRUE(m.slot3.value == m.slot1.value || m.slot3.value == m.slot1.value - 1)
            << m.slot1.value << " / " << m.slot3.value;
        twoCycles = twoCycles || m.slot3.value != m.slot1.value;
    }
    EXPECT_TRUE(twoCycles) << "no row took its values from two cycles";
}

TEST_F(EngineTest, AFailureTheWriterTellsLaterStopsTheAcquisitionWithItsMessage)
{
    startListening();
    feedDataSets(600, 3000);
    ASSERT_TRUE(engine->isRunning());
    ASSERT_FALSE(sink.ticks.isEmpty());
    SinkFailure busy;
    busy.error.Number = kErrDatabaseBusy;
    busy.error.Description = QStringLiteral("Database busy: another program is using Gas.mdb.");
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Error saving value.\r\nDatabase busy"));
    sink.tellFailure(busy);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->link().PortOpen());
    EXPECT_EQ(engine->panelText(spStatus), QStringLiteral("Press on to start test"));
    // Nothing more of the acquisition runs afterwards.
    const int ticks = sink.ticks.size();
    clock->run(5000);
    EXPECT_EQ(sink.ticks.size(), ticks);
    EXPECT_EQ(dialogs.messages().size(), 1);
}

// While a box is open the user reads it; the window's timers would go on.
class SlowReader : public ScriptedDialogs {
public:
    explicit SlowReader(ManualClock &clock) : clock_(clock) {}
    platform::Answer message(const platform::MessageRequest &request) override
    {
        const platform::Answer a = ScriptedDialogs::message(request);
        clock_.run(8000);
        return a;
    }

private:
    ManualClock &clock_;
};

TEST_F(EngineTest, NothingOfTheAcquisitionRunsWhileItsBoxIsOpen)
{
    struct Case {
        const char *name;
        bool refuse; // the first data set's check refuses; else the storage fails
        const char *message;
    };
    const Case cases[] = {
        {"failed storage", false, "Error saving value."},
        {"refused boiler", true, "The Tag you are using is not compatible"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.storeAnswer = c.refuse;
        sink.checkAnswer = !c.refuse;
        sink.refusal = c.refuse ? QStringLiteral("The Tag you are using is not compatible")
                                : QString();
        SlowReader reader(*clock);
        startListening();
        reader.expectMessage(Answer::Ok, QString::fromLatin1(c.message));
        feedDataSets(600, 3000);
        EXPECT_FALSE(engine->isRunning());
        EXPECT_EQ(reader.messages().size(), 1) << reader.texts().join(" | ").toStdString();
        EXPECT_EQ(engine->engineState(), esIdle);
        for (int t = 0; t < kLiveTimerCount; ++t)
            EXPECT_FALSE(clock->isActive(LiveTimer(t))) << "timer " << t;
        EXPECT_FALSE(engine->link().PortOpen());
        sink.ticks.clear();
    }
}

// A sink that raises (a window that hears of the data set or of the stop
// failing).
class RaisingSink : public RecordingSink {
public:
    bool dataSetComplete(const LiveRecord &record, const LiveAcquisition &acquisition,
                         const LiveMoment &now) override
    {
        if (raiseAtDataSet)
            throw platform::Error(91, QStringLiteral("The chart is gone"), QStringLiteral("Cindral"));
        return RecordingSink::dataSetComplete(record, acquisition, now);
    }
    void acquisitionStopped() override
    {
        RecordingSink::acquisitionStopped();
        if (raiseAtStop) {
            raiseAtStop = false;
            throw platform::Error(3001, QStringLiteral("Database busy"), QStringLiteral("Database"));
        }
    }
    bool raiseAtDataSet = false;
    bool raiseAtStop = false;
};

TEST_F(EngineTest, NothingLeavesATimerTick)
{
    struct Case {
        const char *name;
        bool atDataSet; // else at the stop of a silent line's eleventh timeout
        const char *message;
    };
    const Case cases[] = {
        {"a data set read from the line", true, "The chart is gone"},
        {"the stop", false, "Database busy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RaisingSink raising;
        raising.raiseAtDataSet = c.atDataSet;
        raising.raiseAtStop = !c.atDataSet;
        engine->setSink(&raising);
        startListening();
        dialogs.expectMessage(Answer::Ok, QString::fromLatin1(c.message));
        if (c.atDataSet) {
            EXPECT_NO_THROW(feedDataSets(600, 3000));
        } else {
            EXPECT_NO_THROW(clock->run(7000));
        }
        EXPECT_FALSE(engine->isRunning());
        EXPECT_FALSE(engine->link().PortOpen());
        for (int t = 0; t < kLiveTimerCount; ++t)
            EXPECT_FALSE(clock->isActive(LiveTimer(t))) << "timer " << t;
        EXPECT_EQ(dialogs.messages().size(), c.atDataSet ? 1 : 2);
        engine->setSink(&sink);
    }
}

} // namespace
