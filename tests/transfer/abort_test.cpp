// The transfer window while the link works: the windows keep processing
// their events while the link or the database waits, Abort ends a running
// download at once, and the main frame cannot be closed under a running
// transfer.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "quilink/qlkerrors.h"
#include "ui/frmMDI.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));

// What the window showed each time its thread answered an event of the
// probe, and how many requests the analyser had received by then.
struct Answer {
    int requests;
    QString status;
};

} // namespace

TEST_F(OverTheLink, WindowEventsRunWhileTheLinkWaitsForASilentAnalyser)
{
    analyser.setAddress(7); // nothing answers the options' address 0
    QList<Answer> answers;
    {
        WindowThreadProbe probe([&] {
            answers << Answer{analyser.requestCount(), window() ? status() : QString()};
        });
        download();
    }

    // The identification waited its tries, each for a reply that never came.
    // While each waited (the analyser had heard it and not yet the next),
    // the window thread answered, showing the transfer under way. (Events
    // that waited for the end of the last try would also come before the
    // outcome: that try proves nothing.)
    const int tries = int(requestsOf(0x5A00).size());
    ASSERT_GE(tries, 2);
    EXPECT_EQ(analyser.requestCount(), tries);
    for (int heard = 1; heard < tries; ++heard) {
        EXPECT_TRUE(std::any_of(
            answers.begin(), answers.end(),
            [&](const Answer &a) {
                return a.requests == heard
                       && a.status == QLatin1String("Receiving (Phase 1)...In progress");
            }))
            << "the window thread did not answer while try " << heard << " waited";
    }
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
}

TEST_F(OverTheLink, AbortEndsARunningDownloadAtOnce)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    analyser.setWireBaud(9600); // the tag sector alone takes some twenty seconds
    const QByteArray before = gasBytes();
    DownloadAnalyses(&frame);
    // The tag sector is being read: its progress shows.
    ASSERT_TRUE(runEventsUntil([&] { return window() && bar() > 0; }, 30000));
    ASSERT_EQ(button()->text(), QStringLiteral("&Abort"));
    const qsizetype readsAtAbort = requestsOf(0x5C00).size();
    button()->click();
    finish();

    // The read on the wire ended there (one more may have been on its way):
    // the rest of the sector was never asked for.
    EXPECT_LE(requestsOf(0x5C00).size() - readsAtAbort, 1);
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_TRUE(window()->detailsText().startsWith(
        QStringLiteral("Error Number : %1\r\nOperation cancelled\r\n").arg(QLerr_cancelledsend)))
        << window()->detailsText().toStdString();
    EXPECT_TRUE(window()->detailsText().contains(QStringLiteral("Last Task : Reading Tag at address")));
    // The analyser is back in local mode, the database as it was.
    EXPECT_FALSE(analyser.isRemote());
    EXPECT_EQ(gasBytes(), before);
    EXPECT_FALSE(PortClaim::anyClaimed());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OverTheLink, TheMainFrameRefusesToCloseWhileADownloadRuns)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    analyser.setWireBaud(9600);
    auto *main = new frmMDI;
    main->show();
    QPointer<frmMDI> alive = main;
    DownloadAnalyses(main);
    // While the tag sector is being read.
    ASSERT_TRUE(runEventsUntil([&] { return window() && bar() > 0; }, 30000));
    dialogs.expectMessage(platform::Answer::Ok,
                          QStringLiteral("A transfer with the analyser is running"));
    // The window manager's close reaches the disabled frame.
    const bool closed = main->close();
    button()->click(); // then the user aborts
    finish();

    EXPECT_FALSE(closed);
    ASSERT_TRUE(alive);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::Information);
    EXPECT_NE(window(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    EXPECT_FALSE(analyser.isRemote());

    // Once the transfer has ended the frame closes as ever.
    button()->click(); // the transfer window closes, the frame is enabled
    dialogs.expectMessage(platform::Answer::Yes, QStringLiteral("Exit from program"));
    EXPECT_TRUE(main->close());
}

namespace {

enum class Locked { Download, FuelTable, Upload };

} // namespace

// Another program holds the write lock on Gas.mdb while a transfer comes to
// store what it got.
class LockedDatabase : public OverTheLink, public ::testing::WithParamInterface<Locked> {
protected:
    void SetUp() override
    {
        OverTheLink::SetUp();
        stockEveryTransfer(kMarch7);
    }
};

TEST_P(LockedDatabase, OneBusyMessageInTheDetailsNothingStoredAndTheWindowsGoOn)
{
    if (GetParam() == Locked::Upload)
        analyser.fillMemory(sim::Tags, 0xFF); // nothing held that was not downloaded
    const QByteArray gasBefore = gasBytes();
    const QByteArray tagsBefore = analyser.memory(sim::Tags);
    AnotherProgramsLock lock(folder.file(QStringLiteral("Gas.mdb")));
    ASSERT_TRUE(lock.held());

    // The storage waits for the lock on a thread of its own: the first time
    // the engine sleeps there between two tries, the wait is held until the
    // window thread has answered an event posted then (the limit only bounds
    // a failure).
    QObject context; // outlives the watch
    EngineWaits waits;
    const Qt::HANDLE windowThread = QThread::currentThreadId();
    std::atomic<bool> windowThreadWaited{false};
    std::atomic<int> answeredWhileWaiting{0}; // 1 yes, -1 no, 0 no wait seen
    waits.onWait([&] {
        if (QThread::currentThreadId() == windowThread) {
            windowThreadWaited = true;
            return;
        }
        if (answeredWhileWaiting != 0)
            return;
        auto handled = std::make_shared<std::promise<void>>();
        std::future<void> answered = handled->get_future();
        QMetaObject::invokeMethod(
            &context, [handled] { handled->set_value(); }, Qt::QueuedConnection);
        bool ok = answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (ok) {
            try {
                answered.get();
            } catch (const std::future_error &) {
                ok = false; // dropped unanswered
            }
        }
        answeredWhileWaiting = ok ? 1 : -1;
    });
    switch (GetParam()) {
    case Locked::Download: DownloadAnalyses(&frame); break;
    case Locked::FuelTable: DownloadFuelTable(&frame); break;
    case Locked::Upload:
        UploadSelectedBoilers(&frame, QStringLiteral("Anna"),
                              SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload")));
        break;
    }
    finish();

    // The window thread answered while the database waited, and never
    // waited itself.
    EXPECT_EQ(answeredWhileWaiting, 1) << "0: the storage never waited for the lock";
    EXPECT_FALSE(windowThreadWaited);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(status().endsWith(QStringLiteral("...Failed"))) << status().toStdString();
    const QString busy = QStringLiteral("Database busy: another program is using Gas.mdb");
    EXPECT_TRUE(window()->detailsText().startsWith(QStringLiteral("Error Number : 3001\r\n")))
        << window()->detailsText().toStdString();
    EXPECT_EQ(window()->detailsText().count(busy), 1) << window()->detailsText().toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()); // no box, none naming a procedure
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(lock.release());
    EXPECT_EQ(gasBytes(), gasBefore);
    EXPECT_EQ(analyser.memory(sim::Tags), tagsBefore); // nothing sent for boilers left unbound
    EXPECT_FALSE(analyser.isRemote());
}

INSTANTIATE_TEST_SUITE_P(Transfers, LockedDatabase,
                         ::testing::Values(Locked::Download, Locked::FuelTable, Locked::Upload),
                         [](const auto &info) {
                             switch (info.param) {
                             case Locked::Download: return std::string("Download");
                             case Locked::FuelTable: return std::string("FuelTable");
                             case Locked::Upload: break;
                             }
                             return std::string("Upload");
                         });
