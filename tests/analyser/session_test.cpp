// The analyser session against the simulated analyser on a pseudo-terminal:
// the claim on the port, the steps on the link thread, the analyser's mode
// after a failure, and an abort while the link waits.
#include "analyser/kelvragen.h"
#include "analyser/session.h"
#include "quilink/qlkerrors.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_folder.h"
#include "tools/sim/analysersim.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr qint16 kCom = 12;

class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(analyser.start(&error)) << error.toStdString();
        folder.write(QStringLiteral("Config.ini"),
                     "[Ports]\n12=" + analyser.portPath().toLocal8Bit() + "\n13="
                         + folder.file(QStringLiteral("no-such-device")).toLocal8Bit() + "\n");
        link.serialPort = kCom;
        link.baudRate = QStringLiteral("115200");
        link.infrared = false;
    }

    // The number of the error a step raises, 0 when it raises none.
    template <typename Step>
    static qint32 raised(Step &&step)
    {
        try {
            step();
        } catch (const platform::Error &e) {
            return e.number();
        }
        return 0;
    }

    // The session opened on the analyser, identified and speaking as its model.
    void openAndIdentify(AnalyserSession &s)
    {
        ASSERT_TRUE(s.open(link));
        const quint8 id = s.identify();
        ASSERT_EQ(id, 10);
        s.useModel(*findKelvraModel(id));
    }

    QList<quint8> modes() const
    {
        QList<quint8> out;
        for (const sim::Request &r : analyser.requests())
            if (r.command() == 0xDF02)
                out << quint8(r.data.at(0));
        return out;
    }

    TestFolder folder;
    sim::Analyser analyser{10, 0};
    LinkSettings link;
};

TEST_F(Session, OneSessionHoldsThePortAndASecondIsRefusedUntilItIsReleased)
{
    AnalyserSession first;
    AnalyserSession second;
    ASSERT_TRUE(first.open(link));
    EXPECT_TRUE(PortClaim::isClaimed(kCom));
    EXPECT_EQ(raised([&] { second.open(link); }), kErrPortInUse);
    EXPECT_FALSE(second.isOpen());
    first.release();
    EXPECT_FALSE(PortClaim::anyClaimed());
    EXPECT_TRUE(second.open(link));

    // The live acquisition keeps the port when its session ends.
    PortClaim kept = second.releaseKeepingClaim();
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(kept.holds());
    EXPECT_EQ(raised([&] { first.open(link); }), kErrPortInUse);
    EXPECT_EQ(raised([&] { PortClaim::acquire(kCom, QStringLiteral("live acquisition")); }),
              kErrPortInUse);
    kept.release();
    EXPECT_TRUE(first.open(link));
}

TEST_F(Session, StepsRunOnTheLinkThreadAndReportInOrder)
{
    AnalyserSession s;
    QStringList tasks;
    QObject::connect(&s, &AnalyserSession::task, [&](const QString &t) { tasks << t; });
    openAndIdentify(s);
    QThread *linkThread = nullptr;
    QByteArray read;
    s.run([&](KelvraGen &protocol, quint8 addr) {
        linkThread = QThread::currentThread();
        for (int i = 0; i < 3; ++i)
            Q_EMIT s.task(QStringLiteral("step %1").arg(i));
        protocol.ReadfromRelativeDevice(addr, KelvraGen::Tags, 0, 4, read);
    });
    EXPECT_NE(linkThread, QThread::currentThread());
    EXPECT_EQ(read, QByteArray(4, char(0xFF)));
    // Every report of the step arrived before it returned.
    EXPECT_EQ(tasks, (QStringList{"step 0", "step 1", "step 2"}));
    s.release();
    EXPECT_FALSE(PortClaim::anyClaimed());
}

TEST_F(Session, ASequenceStartedOnTheLinkThreadRunsEveryStepThereAndTheCallerGoesOn)
{
    AnalyserSession s;
    std::atomic<bool> ended{false};
    QThread *stepsThread = nullptr;
    quint8 id = 0;
    QByteArray read;
    s.start([&] {
        s.open(link);
        id = s.identify();
        s.useModel(*findKelvraModel(id));
        s.setRemote(true);
        s.run([&](KelvraGen &protocol, quint8 addr) {
            stepsThread = QThread::currentThread();
            protocol.ReadfromRelativeDevice(addr, KelvraGen::Tags, 0, 4, read);
        });
        s.release(); // the analyser back in local mode, the port given back
        ended = true;
    });
    // start() returned at once; the caller runs its events until the end.
    ASSERT_TRUE(runEventsUntil([&] { return ended.load(); }, 20000));
    EXPECT_EQ(id, 10);
    EXPECT_NE(stepsThread, QThread::currentThread());
    EXPECT_EQ(read, QByteArray(4, char(0xFF)));
    EXPECT_EQ(modes(), (QList<quint8>{1, 0}));
    EXPECT_FALSE(PortClaim::anyClaimed());
}

TEST_F(Session, DeletingTheSessionUnderARunningSequenceAbortsItAndGivesThePortBack)
{
    auto s = std::make_unique<AnalyserSession>();
    ASSERT_TRUE(s->open(link));
    s->useModel(*findKelvraModel(s->identify()));
    s->setRemote(true);
    // Only the read goes unanswered: the try at local mode that follows the
    // abort is answered.
    constexpr quint16 kRead = 0x5C00;
    analyser.injectFaultOn(kRead, sim::Fault::Silence, 0, 1);
    std::atomic<qint32> error{0};
    s->start([&, session = s.get()] {
        try {
            session->run([](KelvraGen &protocol, quint8 addr) {
                QByteArray data;
                protocol.ReadfromRelativeDevice(addr, KelvraGen::Tags, 0, 32, data);
            });
        } catch (const platform::Error &e) {
            error = e.number();
        }
    });
    // The read is on the wire and waits for its reply.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            const QList<sim::Request> requests = analyser.requests();
            return std::any_of(requests.begin(), requests.end(),
                               [&](const sim::Request &r) { return r.command() == kRead; });
        },
        20000));
    s.reset(); // returns once the sequence has ended and the link is closed
    EXPECT_EQ(error.load(), QLerr_cancelledsend);
    EXPECT_FALSE(PortClaim::anyClaimed());
    EXPECT_FALSE(analyser.isRemote());
}

TEST_F(Session, AnAnalyserLeftInRemoteModeIsSwitchedBackOnceByTheRelease)
{
    AnalyserSession s;
    openAndIdentify(s);
    s.setRemote(true);
    EXPECT_TRUE(analyser.isRemote());
    EXPECT_NE(raised([&] { s.run([](KelvraGen &, quint8) { throw platform::Error(94, "Invalid use of Null"); }); }),
              0);
    s.release();
    EXPECT_FALSE(analyser.isRemote());
    EXPECT_EQ(modes(), (QList<quint8>{1, 0}));

    // Switched back by the work itself: the release sends nothing more.
    analyser.clearRequests();
    openAndIdentify(s);
    s.setRemote(true);
    s.setRemote(false);
    s.release();
    EXPECT_EQ(modes(), (QList<quint8>{1, 0}));
}

TEST_F(Session, AbortEndsAWaitingRequestAtOnceAndTheCallersEventsRunMeanwhile)
{
    AnalyserSession s;
    openAndIdentify(s);
    s.setRemote(true);
    analyser.injectFault(sim::Fault::Silence, 4); // four tries of a second each
    constexpr quint16 kRead = 0x5C00;
    const auto reads = [&] {
        const QList<sim::Request> requests = analyser.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [&](const sim::Request &r) { return r.command() == kRead; });
    };

    // The caller's events run while the step waits: one of them sees the
    // read on the wire, unanswered, and aborts.
    bool abortedWhileWaiting = false;
    qsizetype readsAtAbort = -1;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!abortedWhileWaiting && reads() > 0) {
            abortedWhileWaiting = true;
            readsAtAbort = reads();
            s.abort();
        }
    });
    watch.start();
    QByteArray data;
    const qint32 error = raised([&] {
        s.run([&](KelvraGen &protocol, quint8 addr) {
            protocol.ReadfromRelativeDevice(addr, KelvraGen::Tags, 0, 32, data);
        });
    });
    watch.stop();
    EXPECT_TRUE(abortedWhileWaiting);
    EXPECT_EQ(error, QLerr_cancelledsend);
    EXPECT_EQ(reads(), readsAtAbort) << "the read was tried again after the abort";

    // Later steps are refused too; the release still puts the analyser back.
    EXPECT_EQ(raised([&] { s.setRemote(false); }), QLerr_cancelledsend);
    analyser.clearFaults();
    s.release();
    EXPECT_FALSE(analyser.isRemote());
}

TEST_F(Session, AbortEndsTheTriesOfAPortThatDoesNotOpen)
{
    AnalyserSession s;
    link.serialPort = 13; // no such device
    // The pause after each try (here a minute) ends on an abort, which comes
    // while the first try or its pause runs. The limit only bounds a failure.
    QTimer::singleShot(0, [&] { s.abort(); });
    bool pauseRanOn = false;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(30000);
    QObject::connect(&limit, &QTimer::timeout, [&] { pauseRanOn = true; });
    limit.start();
    EXPECT_EQ(raised([&] { s.open(link, 10, 60000); }), QLerr_cancelledsend);
    limit.stop();
    EXPECT_FALSE(pauseRanOn) << "the pause did not end on the abort";
    EXPECT_FALSE(s.isOpen());
    EXPECT_FALSE(PortClaim::anyClaimed());

    // Without an abort every try is made, each followed by its pause.
    QList<qint64> pauses;
    s.setPortPause([&](qint64 ms) { pauses << ms; });
    EXPECT_FALSE(s.open(link, 3, 1000));
    EXPECT_EQ(pauses, (QList<qint64>{1000, 1000, 1000}));
    EXPECT_FALSE(PortClaim::anyClaimed());
}

} // namespace
