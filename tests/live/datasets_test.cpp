// The data sets of the acquisition engine on the fake line and the manual
// clock: a line that brings no decodable data set says so and stops however
// many good frames come between the bad ones; a data set never holds values
// older than its measures frame and is handed on once; no event runs inside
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

// ------------------------------------------------------- one set, once

TEST_F(EngineTest, ADataSetNeverHoldsValuesOlderThanItsMeasuresFrame)
{
    EngineTimes times;
    times.acqTimeSec = 1;
    times.registrationSec = 0;
    engine->setTimes(times);
    startListening();
    // Cycle n carries n in its measures frame (O2) and in its last frame
    // (code 3, 8700); cycles 5 and 9 lose their 8700 frame.
    for (int n = 1; n <= 30; ++n) {
        analyser.setValue(1, float(n));
        analyser.setValue(3, float(n));
        for (const quint16 command : {0x8600, 0x8100, 0x8500, 0x8A02, 0x8700, 0x8A00}) {
            if (!(command == 0x8700 && (n == 5 || n == 9)))
                port->deliver(analyser.replyFrame(command));
            clock->run(100);
        }
    }
    ASSERT_GE(sink.records.size(), 10);
    float previous = 0;
    for (int i = 0; i < sink.records.size(); ++i) {
        SCOPED_TRACE(i);
        const LiveMeasure &m = sink.records.at(i).measure;
        EXPECT_EQ(m.slot1.value, m.slot3.value) << "a row of two data sets";
        EXPECT_GT(m.slot1.value, previous) << "a data set handed on twice";
        EXPECT_NE(m.slot1.value, 5.0f);
        EXPECT_NE(m.slot1.value, 9.0f);
        previous = m.slot1.value;
        if (i > 0) {
            EXPECT_GE(sink.ticks[i].ms - sink.ticks[i - 1].ms, 1000);
        }
    }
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
