// The diagnostic and the autozero against the simulated analyser on a
// pseudo-terminal, on the program's own timers: the four diagnostic blocks
// in either frame set, a block left unanswered, an analyser that does not
// answer, and an autozero during an acquisition as master.
#include "engine_overpty.h"
#include "live/livelink.h"
#include "live/service.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

using namespace live;

namespace {

class DiagnosticOverPty : public EngineOverPtyTest {
protected:
    DiagnosticOverPty() : EngineOverPtyTest(14) {}

    void SetUp() override
    {
        EngineOverPtyTest::SetUp();
        service = std::make_unique<AnalyserService>(*engine);
        QObject::connect(service.get(), &AnalyserService::diagnosticFinished,
                         [this](bool ok, const QString &text) {
                             ++endings;
                             succeeded = ok;
                             result = text;
                         });
    }
    void TearDown() override
    {
        service.reset();
        EngineOverPtyTest::TearDown();
    }


    QList<quint16> heard() const
    {
        QList<quint16> out;
        for (const sim::Request &r : sim.requests())
            if (r.command() != kMarker)
                out << r.command();
        return out;
    }

    // Waits until the analyser has heard everything sent to it while the
    // program had the port: a request of the test's own, sent after, has
    // come (the line keeps its order). The marker is left out of heard().
    void drainLine()
    {
        LiveLink probe;
        probe.setPortOpen(true);
        ASSERT_TRUE(probe.PortOpen()) << gErr.Description.toStdString();
        probe.askPackage(quint8(kMarker & 0xFF), quint8(kMarker >> 8));
        ASSERT_TRUE(runEventsUntil([&] { return sim.requests().size() > heard().size(); }, 10000));
        probe.setPortOpen(false);
    }
    static constexpr quint16 kMarker = 0x7E7E;

    // Runs a diagnostic to its end; the time it took.
    qint64 diagnose()
    {
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(service->startDiagnostic());
        EXPECT_TRUE(runEventsUntil([&] { return !service->busy(); }, 10000));
        return t.elapsed();
    }

    std::unique_ptr<AnalyserService> service;
    int endings = 0;
    bool succeeded = false;
    QString result;
};

TEST_F(DiagnosticOverPty, ShowsTheFourBlocksWhateverTheLastStartChose)
{
    for (int i = 0; i < 31; ++i)
        sim.setRangeValue(i, quint32(i * 37));
    sim.setRangeValue(2, 2147483647u);
    sim.setRangeValue(16, 0);
    sim.setRangeValue(30, 99);
    const QStringList expected = {
        "- A0           0     - A1          37", "- A2  2147483647     - A3         111",
        "- A4         148     - A5         185", "- A6         222     - A7         259",
        "- A8         296     - A9         333", "-A10         370     -A11         407",
        "-A12         444     -A13         481", "-A14         518     -A15         555",
        "-A16           0     -A17         629", "-A18         666     -A19         703",
        "-A20         740     -A21         777", "-A22         814     -A23         851",
        "-A24         888     -A25         925", "-A26         962     -A27         999",
        "-A28        1036     -A29        1073", "-A30          99",
    };

    // First with the basic set (nothing started yet), then after a
    // listening start, which chose the extended set.
    for (const bool afterListening : {false, true}) {
        SCOPED_TRACE(afterListening ? "extended set" : "basic set");
        if (afterListening) {
            engine->start(atStandard);
            ASSERT_TRUE(engine->isRunning());
            engine->stop();
        }
        EXPECT_EQ(engine->extendedSet(), afterListening);
        endings = 0;
        drainLine(); // what the start sent is heard before the log is cleared
        sim.clearLog();
        const qint64 took = diagnose();
        ASSERT_EQ(endings, 1);
        ASSERT_TRUE(succeeded);
        EXPECT_GE(took, 3200);
        EXPECT_EQ(heard(), (QList<quint16>{0x5A00, 0x0F00, 0x0E00, 0x0D00, 0x0C00}));
        const QList<sim::Request> r = sim.requests();
        for (int i = 1; i < r.size(); ++i)
            EXPECT_EQ(r[i].typeId, 14) << "request " << i; // the identified type ID
        const QStringList lines = result.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), expected.size() + 1);
        for (int n = 0; n < expected.size(); ++n)
            EXPECT_EQ(lines[n], expected[n]) << "line " << n + 1;
        EXPECT_FALSE(engine->link().PortOpen());
        EXPECT_FALSE(engine->link().holdsClaim());
    }
}

TEST_F(DiagnosticOverPty, FailsWithoutShowingTheBlocksReceived)
{
    sim.setUnanswered(0x0D00);
    diagnose();
    ASSERT_EQ(endings, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(result.isEmpty());
    // The port is closed: nothing can go after what the analyser has heard.
    EXPECT_FALSE(engine->link().PortOpen());
    drainLine();
    EXPECT_EQ(heard(), (QList<quint16>{0x5A00, 0x0F00, 0x0E00, 0x0D00})); // nothing after
}

// After its one wait for the identification, not asking again.
TEST_F(DiagnosticOverPty, AnAnalyserThatDoesNotAnswerFailsSoon)
{
    sim.setUnanswered(0x5A00);
    diagnose();
    ASSERT_EQ(endings, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(heard(), (QList<quint16>{0x5A00}));
    EXPECT_FALSE(engine->link().PortOpen());
    EXPECT_FALSE(engine->link().holdsClaim());
}

TEST_F(DiagnosticOverPty, AutozeroDuringAnAcquisitionAsMaster)
{
    // The waits below wait for events; their times only bound a failure.
    sim.setTypeCode(12);
    sim::LiveStatus s;
    s.statusWord2 = 30;
    sim.setStatus(s);
    // The analyser is busy (status word 4) from 0.3 s to 3 s after 8203.
    sim.setAutozero({300, 3000, 4});
    engine->start(atPCMaster);
    ASSERT_TRUE(engine->isRunning());
    ASSERT_TRUE(runEventsUntil([&] { return engine->record().measure.statusWord2 == 30; }, 30000));

    ASSERT_TRUE(service->startAutozero());
    bool sawBusy = false;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            sawBusy = sawBusy || engine->record().measure.statusWord2 == 4;
            return !service->busy();
        },
        60000));
    EXPECT_TRUE(sawBusy) << "the analyser's autozero went unseen";
    // 8103 went and ended the analyser's autozero.
    auto sent = [&](quint16 command) {
        for (const sim::Request &r : sim.requests())
            if (r.command() == command)
                return r.atMs;
        return qint64(-1);
    };
    ASSERT_TRUE(runEventsUntil([&] { return sent(0x8103) >= 0 && !sim.autozeroRunning(); }, 30000));
    for (const sim::Request &r : sim.requests())
        if (r.command() == 0x8203 || r.command() == 0x8103) {
            EXPECT_TRUE(r.data.isEmpty());
        }
    // Not before the status word came back to 30 (3 s), and half a second
    // after it; a loaded machine only makes it later.
    EXPECT_GE(sent(0x8103) - sent(0x8203), 3400);
    EXPECT_TRUE(engine->isRunning()); // the polls went on meanwhile
    engine->stop();
}

} // namespace
