// The diagnostic and the autozero of the live window on the fake line and
// the manual clock: the diagnostic text, the diagnostic's requests and
// pauses, its failures and its abort; the autozero's waits on the second
// status word, the states in which it sends nothing, and the stop of the
// acquisition during its waits.
#include "engine_fixture.h"
#include "live/service.h"
#include "tools/sim/simline.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace live;

namespace {

// ------------------------------------------------------------ the text

TEST(DiagnosticText, SixteenLinesOfLabelsAndRightAlignedValues)
{
    std::array<qint32, kRangeCount> table{};
    for (int i = 0; i < kRangeCount; ++i)
        table[size_t(i)] = 100 * i + 7;
    table[0] = 123;
    table[1] = 45;
    table[16] = 2147483647;
    table[17] = 0;
    const QString text = diagnosticText(table);

    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 17); // 16 lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(lines[n].size(), n < 15 ? 37 : 16) << "line " << n + 1;

    const struct {
        int line;
        const char *expected;
    } cases[] = {
        {0, "- A0         123     - A1          45"},
        {1, "- A2         207     - A3         307"},
        {4, "- A8         807     - A9         907"},
        {5, "-A10        1007     -A11        1107"}, // three-character labels: no blank
        {8, "-A16  2147483647     -A17           0"}, // 10 of 12 characters; 0 after eleven blanks
        {15, "-A30        3007"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lines[c.line], QLatin1String(c.expected)) << "line " << c.line + 1;
}

// ------------------------------------------------------- fake line set-up

// The engine on the fake line with the service; an analyser on the line
// that answers the identification and the diagnostic blocks it is told to,
// 20 ms after each request; every request heard with its time.
class ServiceTest : public EngineTest {
protected:
    ServiceTest() : service(*engine)
    {
        port->onWrite = [this](const QByteArray &bytes) { heard(bytes); };
        QObject::connect(&service, &AnalyserService::diagnosticFinished,
                         [this](bool ok, const QString &text) {
                             ++endings;
                             succeeded = ok;
                             result = text;
                         });
        for (int i = 0; i < kRangeCount; ++i)
            analyser.setRangeValue(i, quint32(1000 + i));
    }

    struct Heard {
        qint64 atMs;
        quint16 command;
    };

    void heard(const QByteArray &frame)
    {
        ASSERT_GE(frame.size(), 9);
        const quint16 command = quint16(quint8(frame[4]) << 8 | quint8(frame[3]));
        requests << Heard{port->nowMs(), command};
        if (!answering || unanswered.contains(command))
            return;
        if (command == 0x5A00)
            port->deliver(sim::dataFrame(0, 14, 0x5A, 0x00, QByteArray(1, char(14))), 20);
        else if (command >= 0x0C00 && command <= 0x0F00 && (command & 0xFF) == 0)
            port->deliver(analyser.replyFrame(quint16(command | 0x8000)), 20);
    }

    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const Heard &h : requests)
            out << h.command;
        return out;
    }
    qint64 timeOf(quint16 command) const
    {
        for (const Heard &h : requests)
            if (h.command == command)
                return h.atMs;
        return -1;
    }

    AnalyserService service;
    QList<Heard> requests;
    bool answering = true;
    QList<quint16> unanswered;
    int endings = 0;
    bool succeeded = false;
    QString result;
};

// ------------------------------------------------------------ diagnostic

TEST_F(ServiceTest, DiagnosticAsksTheFourBlocksAndEndsIdle)
{
    const qint64 t0 = port->nowMs();
    ASSERT_TRUE(service.startDiagnostic());
    EXPECT_TRUE(service.busy());
    EXPECT_FALSE(service.startDiagnostic()); // no second run inside the first
    EXPECT_FALSE(service.startAutozero());
    ASSERT_TRUE(clock->runUntil([&] { return !service.busy(); }, 10000));

    ASSERT_EQ(endings, 1);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(commands(), (QList<quint16>{0x5A00, 0x0F00, 0x0E00, 0x0D00, 0x0C00}));
    // 100 ms before the identification and after it; a second between the
    // blocks; the identified type ID in every block request.
    EXPECT_GE(timeOf(0x5A00) - t0, 100);
    EXPECT_GE(timeOf(0x0F00) - timeOf(0x5A00), 100);
    for (const quint16 c : {0x0E00, 0x0D00, 0x0C00})
        EXPECT_GE(timeOf(c) - timeOf(quint16(c + 0x0100)), 1000) << std::hex << c;
    EXPECT_GE(port->nowMs() - t0, 3200);
    EXPECT_EQ(engine->link().instrumentTypeId(), 14);

    std::array<qint32, kRangeCount> expected{};
    for (int i = 0; i < kRangeCount; ++i)
        expected[size_t(i)] = 1000 + i;
    EXPECT_EQ(engine->record().rangeTable, expected); // the values stay
    EXPECT_EQ(result, diagnosticText(expected));
    // Idle again: the port closed, the block flags cleared, nothing running.
    EXPECT_FALSE(engine->link().PortOpen());
    EXPECT_EQ(engine->engineState(), esIdle);
    EXPECT_EQ(engine->record().rangeFlags, (std::array<bool, kRangeBlocks>{}));
    EXPECT_FALSE(clock->isActive(LiveTimer::Service));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ServiceTest, DiagnosticFailures)
{
    const struct {
        const char *name;
        bool answering;
        quint16 unanswered;
        QList<quint16> heard;
        qint64 endsWithinMs;
    } cases[] = {
        {"no analyser", false, 0, {0x5A00}, 600},
        {"third block missing", true, 0x0D00, {0x5A00, 0x0F00, 0x0E00, 0x0D00}, 3700},
        {"first block missing", true, 0x0F00, {0x5A00, 0x0F00}, 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        endings = 0;
        answering = c.answering;
        unanswered = {c.unanswered};
        const qint64 t0 = port->nowMs();
        ASSERT_TRUE(service.startDiagnostic());
        ASSERT_TRUE(clock->runUntil([&] { return !service.busy(); }, 10000));
        EXPECT_EQ(endings, 1);
        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(result.isEmpty());
        EXPECT_LE(port->nowMs() - t0, c.endsWithinMs);
        clock->run(3000);
        EXPECT_EQ(commands(), c.heard); // nothing after the failure
        EXPECT_FALSE(engine->link().PortOpen());
        EXPECT_EQ(engine->engineState(), esIdle);
    }
}

TEST_F(ServiceTest, DiagnosticOnAPortThatCannotOpenFailsAtOnce)
{
    port->failNextOpen(8002, QStringLiteral("the port is gone"));
    ASSERT_TRUE(service.startDiagnostic());
    EXPECT_FALSE(service.busy());
    EXPECT_EQ(endings, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_NE(gErr.Number, 0); // the port's failure stays recorded
    gErr = ErrRecord();
}

TEST_F(ServiceTest, AbortedDiagnosticSendsNothingMore)
{
    ASSERT_TRUE(service.startDiagnostic());
    ASSERT_TRUE(clock->runUntil([&] { return commands().contains(0x0E00); }, 5000));
    service.abort();
    EXPECT_FALSE(service.busy());
    EXPECT_FALSE(engine->link().PortOpen());
    clock->run(5000);
    EXPECT_EQ(commands(), (QList<quint16>{0x5A00, 0x0F00, 0x0E00}));
    EXPECT_EQ(endings, 0); // an abort shows nothing
}

TEST_F(ServiceTest, DiagnosticOnlyWhileIdle)
{
    startListening();
    EXPECT_FALSE(service.startDiagnostic());
    EXPECT_FALSE(service.busy());
    EXPECT_TRUE(requests.isEmpty());
}

// ------------------------------------------------------------ autozero

class AutozeroTest : public ServiceTest {
protected:
    // The analyser's status frames every 100 ms, with the second status
    // word a function of the time since 8203 (before it: word(-1)).
    void feedStatus(const std::function<qint16(qint64)> &word, qint64 forMs,
                    const std::function<bool()> &until = [] { return false; })
    {
        const qint64 end = port->nowMs() + forMs;
        while (port->nowMs() < end && engine->isRunning() && !until()) {
            const qint64 begun = timeOf(0x8203);
            sim::LiveStatus s = status;
            s.statusWord2 = word(begun < 0 ? -1 : port->nowMs() - begun);
            analyser.setStatus(s);
            port->deliver(analyser.replyFrame(0x8100) + analyser.replyFrame(0x8500));
            clock->run(100);
        }
    }
    sim::LiveStatus status;
};

TEST_F(AutozeroTest, EndsWhenTheSecondStatusWordIsBackAt30)
{
    const struct {
        const char *name;
        std::function<qint16(qint64)> word;
        qint64 earliest, latest; // 8103 after 8203
    } cases[] = {
        {"stays at 30: the first wait's 20 s, no second wait", [](qint64) { return qint16(30); },
         20500, 20700},
        {"leaves 30 after 2 s, back after 25 s",
         [](qint64 ms) { return qint16(ms >= 2000 && ms < 25000 ? 12 : 30); }, 25500, 25700},
        {"never 30: the second wait's 40 s", [](qint64) { return qint16(0); }, 40500, 40800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        startListening();
        feedStatus(c.word, 300);
        ASSERT_TRUE(service.startAutozero());
        EXPECT_FALSE(service.startAutozero()); // a second click inside the first
        feedStatus(c.word, 45000, [&] { return !service.busy(); });
        ASSERT_EQ(commands(), (QList<quint16>{0x8203, 0x8103}));
        const qint64 took = timeOf(0x8103) - timeOf(0x8203);
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
        EXPECT_TRUE(engine->isRunning()); // the acquisition went on
        // The requests carry the type ID of the link, no data.
        const QByteArray last = port->writes().last();
        EXPECT_EQ(last.mid(3, 4), QByteArray::fromHex("03810000"));
        engine->stop();
    }
}

TEST_F(AutozeroTest, SendsNothingUnlessTheAnalyserMeasures)
{
    const struct {
        const char *name;
        quint8 state;
        qint16 word1;
        quint8 flag;
    } cases[] = {
        {"stand-by", 1, 0, 0},
        {"an autozero counting", 0, 25, 0},
        {"an autozero flagged", 0, 0, 1},
    };
    EXPECT_FALSE(service.startAutozero()); // nothing running
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startListening();
        status = sim::LiveStatus();
        status.instrumentState = c.state;
        status.statusWord1 = c.word1;
        status.autozeroFlag = c.flag;
        feedStatus([](qint64) { return qint16(30); }, 300);
        EXPECT_FALSE(service.startAutozero());
        EXPECT_FALSE(service.busy());
        engine->stop();
    }
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(AutozeroTest, StopDuringTheWaitsSendsNo8103)
{
    for (const qint64 stopAfter : {5000, 20300}) { // in the first wait; in the last pause
        SCOPED_TRACE(stopAfter);
        requests.clear();
        startListening();
        feedStatus([](qint64) { return qint16(30); }, 300);
        ASSERT_TRUE(service.startAutozero());
        feedStatus([](qint64) { return qint16(30); }, stopAfter);
        ASSERT_TRUE(service.busy());
        engine->stop();
        EXPECT_FALSE(service.busy());
        clock->run(45000);
        EXPECT_EQ(commands(), (QList<quint16>{0x8203}));
    }
}

} // namespace
