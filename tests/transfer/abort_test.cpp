// The transfer window while the link works: the windows keep processing
// their events, Abort ends a running download within a second, and the main
// frame cannot be closed under a running transfer.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "quilink/qlkerrors.h"
#include "ui/frmMDI.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));

// Counts the ticks of a short timer of the window thread.
struct Ticks {
    Ticks()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start();
    }
    QTimer timer;
    int count = 0;
};

} // namespace

TEST_F(OverTheLink, WindowEventsRunWhileTheLinkWaitsForASilentAnalyser)
{
    analyser.setAddress(7); // nothing answers the options' address 0
    Ticks ticks;
    QString shownMeanwhile;
    QTimer::singleShot(500, [&] { shownMeanwhile = status(); });
    QElapsedTimer took;
    took.start();
    download();

    // The identification waited its four tries of a second; the window
    // thread ran its timers all along.
    EXPECT_GE(took.elapsed(), 3000);
    EXPECT_GE(ticks.count, int(took.elapsed() / 20 / 2));
    EXPECT_EQ(shownMeanwhile, QStringLiteral("Receiving (Phase 1)...In progress"));
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
}

TEST_F(OverTheLink, AbortEndsARunningDownloadWithinASecond)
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
    QElapsedTimer sinceAbort;
    qint64 answered = -1; // until the failure shows
    QObject::connect(window()->operation(), &TransferOperation::finished,
                     [&] { answered = sinceAbort.elapsed(); });
    button()->click();
    sinceAbort.start();
    finish();

    EXPECT_GE(answered, 0);
    EXPECT_LT(answered, 1000);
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
    bool closed = true;
    QTimer::singleShot(500, [&] {
        dialogs.expectMessage(platform::Answer::Ok, QStringLiteral("A transfer with the analyser is running"));
        // The window manager's close reaches the disabled frame.
        closed = main->close();
        button()->click(); // then the user aborts
    });
    DownloadAnalyses(main);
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

    Ticks ticks;
    QElapsedTimer took;
    took.start();
    switch (GetParam()) {
    case Locked::Download: DownloadAnalyses(&frame); break;
    case Locked::FuelTable: DownloadFuelTable(&frame); break;
    case Locked::Upload:
        UploadSelectedBoilers(&frame, QStringLiteral("Anna"),
                              SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload")));
        break;
    }
    finish();

    // The window thread ran its timers all along the database's wait.
    EXPECT_GE(ticks.count, int(took.elapsed() / 20 / 2));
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
