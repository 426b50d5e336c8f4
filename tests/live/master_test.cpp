// The acquisition engine against the simulated analyser on a
// pseudo-terminal, on the program's own timers: the program as master with
// an analyser of each frame set (identification and auxiliary inputs through
// an analyser session, firmware and cells over the frame link, then the
// poll cycle), listening, no analyser, a link failure in the middle of the
// start, and the port held by the acquisition.
#include "analyser/portclaim.h"
#include "analyser/session.h"
#include "engine_overpty.h"
#include "platform/error.h"
#include "tools/sim/analysersim.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

using namespace live;
using platform::Answer;

namespace {

// Four bytes of a little-endian float.
QByteArray floatBytes(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

class OverPtyEngine : public EngineOverPtyTest {
protected:
    OverPtyEngine() : EngineOverPtyTest(12) {}

    void SetUp() override
    {
        EngineOverPtyTest::SetUp();
        engine->setStoredTypeId(0);
        for (const int code : {1, 2, 3, 4, 5, 6, 7, 9, 12, 15, 22, 23, 24, 60, 61, 80, 131, 138})
            sim.setValue(quint8(code), float(code) + 0.5f);
        sim.setAuxValue(253, -12);
        sim.setPressure(1009.5f);
        sim.setCellCodes(QByteArray::fromHex("0102050406070316091A"));
        sim.analyser().setFirmwareVersion(QByteArray::fromHex("352E30313600")); // 5.6
    }

    // The polls the analyser heard (the requests of the live reply map)
    // since the last identification: those of the last start. The line
    // keeps the order of what was sent, so a poll of an earlier acquisition
    // that the analyser reads late still comes before it.
    QList<quint16> polls() const
    {
        const QMap<quint16, quint16> map = sim.replies();
        QList<quint16> out;
        for (const sim::Request &r : sim.requests()) {
            if (r.command() == kIdentify)
                out.clear();
            else if (map.contains(r.command()) && r.data.isEmpty())
                out << r.command();
        }
        return out;
    }

    static constexpr quint16 kIdentify = 0x5A00;
};

// ----------------------------------------------------- the program as master

struct MasterCase {
    const char *name;
    quint8 typeCode;
    bool extended;
};

class MasterSession : public OverPtyEngine, public ::testing::WithParamInterface<MasterCase> {};

TEST_P(MasterSession, DecodesTheValuesSentAndPollsItsCycle)
{
    const MasterCase c = GetParam();
    sim.setTypeCode(c.typeCode);
    if (!c.extended) // six cells: cells 7 to 10 repeat cells 5 and 6
        sim.setCellCodes(QByteArray::fromHex("01020504060706070607"));
    engine->start(atPCMaster);
    ASSERT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->extendedSet(), c.extended);
    ASSERT_TRUE(runEventsUntil([&] { return sink.records.size() >= 2; }, 5000));

    const LiveMeasure &m = sink.records.last().measure;
    EXPECT_EQ(m.typeId, c.typeCode);
    EXPECT_FLOAT_EQ(m.slot1.value, 1.5f);
    EXPECT_FLOAT_EQ(m.slot2.value, 2.5f);
    EXPECT_FLOAT_EQ(m.slot3.value, 3.5f);
    EXPECT_FLOAT_EQ(m.slot80.value, 80.5f);
    EXPECT_EQ(m.slot60.value, 605);
    EXPECT_EQ(sink.records.last().cellCodes,
              (std::array<quint8, kCellCount>{1, 2, 5, 4, 6, 7, c.extended ? quint8(3) : quint8(6),
                                               c.extended ? quint8(22) : quint8(7),
                                               c.extended ? quint8(9) : quint8(6),
                                               c.extended ? quint8(26) : quint8(7)}));
    if (c.extended) {
        EXPECT_FLOAT_EQ(m.slot22.value, 22.5f);
        EXPECT_EQ(m.slot253.value, -12.0);
        EXPECT_FLOAT_EQ(m.pressure, 1009.5f);
    } else {
        EXPECT_FLOAT_EQ(m.slot15.value, 15.5f);
        EXPECT_EQ(m.slot253.value, 0.0);
    }
    EXPECT_EQ(sink.lastAcquisition.typeId, c.typeCode);
    ASSERT_NE(sink.lastAcquisition.protocol, nullptr);
    EXPECT_EQ(sink.lastAcquisition.protocol->Instrument_ID(), c.typeCode);
    EXPECT_EQ(engine->panelText(spAnalyser), QStringLiteral("Status : Measure"));
    EXPECT_EQ(engine->errorCount(), 0);

    // The cycle of the frame set, from its first poll, every request
    // carrying the analyser's type.
    const QList<quint16> heard = polls();
    const QList<quint16> cycle = sim::LiveAnalyser::pollCycle(c.extended ? sim::LiveSet::Extended
                                                                         : sim::LiveSet::Basic);
    ASSERT_GE(heard.size(), cycle.size());
    for (int i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i], cycle[i % cycle.size()]) << "poll " << i;

    engine->stop();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(PortClaim::anyClaimed());
}

INSTANTIATE_TEST_SUITE_P(OverPty, MasterSession,
                         ::testing::Values(MasterCase{"Extended", 12, true},
                                           MasterCase{"Basic", 14, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OverPtyEngine, TheAuxiliaryInputsAreReadThroughTheSessionBeforePolling)
{
    // Input 1: type 2, decimals 1, 0..100, its texts and unit 5; input 2:
    // type 17; zero and gain of both in the calibration memory.
    QByteArray input1;
    input1 += char(2);
    input1 += char(1);
    input1 += floatBytes(0.0f) + floatBytes(100.0f);
    input1 += QByteArray("ABCDEFGH") + QByteArray("UVW\0YZ", 6);
    input1 += char(5);
    ASSERT_TRUE(sim.analyser().loadMemory(sim::Configuration, input1, 1168));
    ASSERT_TRUE(sim.analyser().loadMemory(sim::Configuration, QByteArray(1, char(17)), 1208));
    ASSERT_TRUE(sim.analyser().loadMemory(sim::Calibration, floatBytes(0.5f) + floatBytes(-0.25f) +
                                                                floatBytes(1.5f) + floatBytes(2.0f),
                                          1698));
    engine->start(atPCMaster);
    ASSERT_TRUE(engine->isRunning());
    const std::array<AuxConfig, 2> aux = engine->acquisition().aux;
    EXPECT_EQ(aux[0].inputType, 2);
    EXPECT_EQ(aux[0].decimals, 1);
    EXPECT_EQ(aux[0].scaleStart, 0.0f);
    EXPECT_EQ(aux[0].scaleEnd, 100.0f);
    EXPECT_EQ(aux[0].text1, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(aux[0].text2, QString::fromLatin1("UVW\0YZ", 6));
    EXPECT_EQ(aux[0].unitCode, 5);
    EXPECT_EQ(aux[1].inputType, 17);
    EXPECT_EQ(aux[0].zero, 0.5f);
    EXPECT_EQ(aux[1].zero, -0.25f);
    EXPECT_EQ(aux[0].gain, 1.5f);
    EXPECT_EQ(aux[1].gain, 2.0f);

    // Remote mode, seven reads per input, local mode, four calibration
    // reads; then nothing more through the session.
    QStringList steps;
    for (const sim::Request &r : sim.requests()) {
        if (r.command() == 0xDF02)
            steps << QStringLiteral("mode %1").arg(int(quint8(r.data[0])));
        else if (r.command() == 0x5C00)
            steps << QStringLiteral("%1:%2").arg(int(quint8(r.data[0]))).arg(bytesToLong(r.data, 1));
    }
    EXPECT_EQ(steps, (QStringList{"mode 1",  "1:1168", "1:1169", "1:1170", "1:1174", "1:1178",
                                  "1:1186",  "1:1192", "1:1208", "1:1209", "1:1210", "1:1214",
                                  "1:1218",  "1:1226", "1:1232", "mode 0", "0:1698", "0:1702",
                                  "0:1706",  "0:1710"}));
    EXPECT_FALSE(sim.analyser().isRemote());
    engine->stop();
}

TEST_F(OverPtyEngine, AnAcquisitionAfterAnotherStartsItsOwnCycle)
{
    engine->start(atPCMaster);
    ASSERT_TRUE(runEventsUntil([&] { return !sink.records.isEmpty(); }, 5000));
    engine->stop();
    sim.setTypeCode(14);
    engine->start(atPCMaster);
    ASSERT_TRUE(engine->isRunning());
    ASSERT_TRUE(runEventsUntil([&] { return polls().size() >= 3; }, 10000));
    EXPECT_EQ(polls().mid(0, 3), (QList<quint16>{0x0100, 0x0200, 0x0100}));
    engine->stop();
}

TEST_F(OverPtyEngine, OldFirmwareIsRefused)
{
    sim.setTypeCode(14);
    sim.analyser().setFirmwareVersion(QByteArray::fromHex("352E30313500")); // 5.5
    dialogs.expectMessage(Answer::Ok, QStringLiteral("firmware release"));
    engine->start(atPCMaster);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(PortClaim::anyClaimed());
}

TEST_F(OverPtyEngine, NoAnalyserTimesOutAndLeavesThePortFree)
{
    sim.analyser().setAddress(7); // nothing answers the program's address 0
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Timeout error during measures acquisition."));
    engine->start(atPCMaster);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(engine->engineState(), esIdle);
    EXPECT_FALSE(PortClaim::anyClaimed());
    // The transfer window may have the port now.
    AnalyserSession transfer;
    EXPECT_TRUE(transfer.open(CurrentLinkSettings()));
    transfer.release();
}

TEST_F(OverPtyEngine, ALinkFailureDuringTheStartPutsTheAnalyserBackAndEndsIdle)
{
    // The fourth memory read goes unanswered, whatever the retries.
    sim.analyser().injectFaultOn(0x5C00, sim::Fault::Silence, 3, 1000);
    dialogs.expectMessage(Answer::Ok, QStringLiteral("iSwitch_StartStop"));
    engine->start(atPCMaster);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(gErr.Number, 0) << "shown and cleared";
    // One try at local mode after the failure.
    const QList<sim::Request> requests = sim.requests();
    ASSERT_FALSE(requests.isEmpty());
    int lastMode = -1;
    for (const sim::Request &r : requests)
        if (r.command() == 0xDF02)
            lastMode = quint8(r.data[0]);
    EXPECT_EQ(lastMode, 0);
    EXPECT_FALSE(sim.analyser().isRemote());
    EXPECT_FALSE(PortClaim::anyClaimed());
    EXPECT_FALSE(engine->link().PortOpen());
}

TEST_F(OverPtyEngine, AStopDuringTheStartEndsIt)
{
    sim.analyser().setAddress(7); // the identification waits for its retries
    const auto identifications = [this] {
        const QList<sim::Request> requests = sim.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const sim::Request &r) { return r.command() == kIdentify; });
    };
    // Stopped while the identification waits on the line; its tries end
    // there.
    qsizetype atStop = -1;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, engine.get(), [&] {
        if (atStop < 0 && identifications() > 0) {
            atStop = identifications();
            engine->stop();
        }
    });
    watch.start();
    engine->start(atPCMaster);
    watch.stop();
    EXPECT_GT(atStop, 0);
    EXPECT_EQ(identifications(), atStop) << "the identification was tried again after the stop";
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(PortClaim::anyClaimed());
}

// ------------------------------------------------------------- listening

TEST_F(OverPtyEngine, ListeningDecodesTheExtendedSetOnTheLine)
{
    sim.setPeriodMs(20);
    sim.setListening(true);
    engine->start(atStandard);
    ASSERT_TRUE(engine->isRunning());
    ASSERT_TRUE(runEventsUntil([&] { return sink.records.size() >= 2; }, 5000));
    const LiveMeasure &m = sink.records.last().measure;
    EXPECT_FLOAT_EQ(m.slot4.value, 4.5f);
    EXPECT_FLOAT_EQ(m.slot24.value, 24.5f);
    EXPECT_FLOAT_EQ(m.slot3.value, 3.5f);
    EXPECT_EQ(m.slot253.value, -12.0);
    EXPECT_EQ(sink.records.last().cellCodes[9], 26);
    EXPECT_TRUE(sink.lastAcquisition.extendedSet);
    // Nothing was asked: the program only listens.
    sim.setListening(false);
    engine->stop();
}

// An ambient temperature the field cannot hold in every data set on a
// listening line, the analyser's other frames and the polls on the line all
// good: the acquisition still stops with its message.
TEST_F(OverPtyEngine, ListeningToDataSetsThatCannotBeDecodedStops)
{
    sim.setValue(61, -4000.0f);
    sim.setPeriodMs(20);
    sim.setListening(true);
    engine->start(atStandard);
    ASSERT_TRUE(engine->isRunning());
    dialogs.expectMessage(Answer::Ok,
                          QStringLiteral("Too many errors occured during measures acquisition."));
    EXPECT_TRUE(runEventsUntil([&] { return !engine->isRunning(); }, 30000));
    sim.setListening(false);
    EXPECT_TRUE(sink.ticks.isEmpty());
    EXPECT_FALSE(engine->link().PortOpen());
    EXPECT_FALSE(PortClaim::anyClaimed());
}

TEST_F(OverPtyEngine, ATransferIsRefusedWhileTheAcquisitionHoldsThePort)
{
    sim.setPeriodMs(20);
    sim.setListening(true);
    engine->start(atStandard);
    ASSERT_TRUE(engine->isRunning());
    AnalyserSession transfer;
    EXPECT_THROW(transfer.open(CurrentLinkSettings()), PortInUse);
    EXPECT_TRUE(engine->link().PortOpen());
    sim.setListening(false);
    engine->stop();
    EXPECT_TRUE(transfer.open(CurrentLinkSettings()));
    transfer.release();
}

} // namespace
