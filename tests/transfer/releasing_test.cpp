// The end of a transfer whose link died: the window shows the outcome only
// once the port is given back (until then it says that the analyser is
// being released), so that what the user does next, close the program or
// download again, finds the port free; and a lost link is explained in
// plain words before the details.
#include "tests/transfer/link_fixture.h"

#include "analyser/portclaim.h"
#include "quilink/qlkerrors.h"
#include "ui/frmMDI.h"
#include "ui/transferguard.h"

#include <QTimer>

#include <algorithm>

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));
const QString kReleasing = QStringLiteral("Releasing the analyser...");
const QString kHint = QStringLiteral("The analyser stopped answering: check the cable and that the "
                                     "analyser is on, then try again.");

// How the link dies once the analyser has been identified: the cable
// pulled (nothing goes either way), or the analyser silent (it hears the
// requests and answers none of its mode switches).
enum class Dead { Cut, Silent };
// What the user does: as soon as the window shows the failure, close the
// program, or press Close and download again (the link is back); or, while
// the transfer waits on the dead link, close the transfer window with its
// close box and download again at once (the transfer closed gives the port
// back on its own, a moment later).
enum class Next { CloseTheProgram, DownloadAgain, CloseBoxThenDownloadAgain };

struct Case {
    const char *name;
    Dead dead;
    Next next;
};

// The identification's reply is ten bytes.
constexpr qint64 kIdentificationReply = 10;
constexpr quint16 kModeSwitch = 0xDF02;

} // namespace

class AfterADeadLink : public OverTheLink, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        OverTheLink::SetUp();
        storeOneAnalysis(kMarch7);
        main = new frmMDI;
        main->show();
    }
    void TearDown() override
    {
        delete main.data();
        OverTheLink::TearDown();
    }

    void killLink(Dead dead)
    {
        if (dead == Dead::Cut)
            analyser.cutLinkAfter(kIdentificationReply);
        else
            analyser.injectFaultOn(kModeSwitch, sim::Fault::Silence, 0, 1000);
    }
    void reviveLink()
    {
        analyser.restoreLink();
        analyser.clearFaults();
    }

    QPointer<frmMDI> main;
};

TEST_P(AfterADeadLink, TheFailureShowsOnceThePortIsFreeAndWhatFollowsFindsItFree)
{
    const Case c = GetParam();
    killLink(c.dead);

    // What the status line says while the transfer ends; and the user who
    // closes the window with its close box once the analyser has answered
    // and the link waits.
    QStringList shown;
    bool closedEarly = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!window())
            return;
        if (shown.isEmpty() || shown.last() != status()) {
            shown << status();
            // The outcome is shown with the port given back, never before.
            if (status().endsWith(QLatin1String("...Failed"))) {
                EXPECT_FALSE(PortClaim::anyClaimed());
            }
        }
        const bool waiting = gInstrument && button()->text() == QLatin1String("&Abort");
        if (c.next == Next::CloseBoxThenDownloadAgain && waiting && !closedEarly) {
            closedEarly = true;
            window()->close();
        }
    });
    watcher.start();
    DownloadAnalyses(main);

    if (c.next == Next::CloseBoxThenDownloadAgain) {
        ASSERT_TRUE(runEventsUntil([&] { return closedEarly && !window(); }, 30000));
        watcher.stop();
        reviveLink();
        DownloadAnalyses(main); // the transfer closed still gives the port back
        finish();
        EXPECT_EQ(status(), QStringLiteral("Receiving...Done"))
            << window()->detailsText().toStdString();
        EXPECT_EQ(tableCount("tabMeasures"), 1);
        return;
    }

    ASSERT_TRUE(runEventsUntil(
        [&] { return window() && status() == QStringLiteral("Receiving...Failed"); }, 30000));
    watcher.stop();
    EXPECT_TRUE(shown.contains(kReleasing)) << shown.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(button()->text(), QStringLiteral("&Close"));

    switch (c.next) {
    case Next::CloseTheProgram:
        // Right away, the transfer window still open.
        dialogs.expectMessage(platform::Answer::Yes, QStringLiteral("Exit from program"));
        EXPECT_TRUE(main->close());
        EXPECT_EQ(dialogs.messages().size(), 1);
        break;
    case Next::DownloadAgain:
        reviveLink();
        button()->click(); // Close: the main frame is enabled again
        ASSERT_TRUE(runEventsUntil([&] { return !window(); }, 30000));
        ASSERT_TRUE(main->isEnabled());
        DownloadAnalyses(main);
        finish();
        EXPECT_EQ(status(), QStringLiteral("Receiving...Done"))
            << window()->detailsText().toStdString();
        EXPECT_EQ(tableCount("tabMeasures"), 1);
        break;
    case Next::CloseBoxThenDownloadAgain:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, AfterADeadLink,
    ::testing::Values(Case{"CutCloseTheProgram", Dead::Cut, Next::CloseTheProgram},
                      Case{"SilentCloseTheProgram", Dead::Silent, Next::CloseTheProgram},
                      Case{"CutDownloadAgain", Dead::Cut, Next::DownloadAgain},
                      Case{"SilentDownloadAgain", Dead::Silent, Next::DownloadAgain},
                      Case{"CutCloseBoxThenDownloadAgain", Dead::Cut,
                           Next::CloseBoxThenDownloadAgain}),
    [](const auto &info) { return std::string(info.param.name); });

// The main frame refuses to close from the moment a transfer is made, also
// before its link has claimed the port: an upload first has the selection
// checked on the window thread, which is still busy here.
TEST_F(OverTheLink, TheMainFrameRefusesToCloseBeforeTheTransferHasClaimedThePort)
{
    stockEveryTransfer(kMarch7);
    auto *frame = new frmMDI;
    frame->show();
    QPointer<frmMDI> alive = frame;
    UploadSelectedBoilers(frame, QStringLiteral("Anna"),
                          SelectRows(QStringLiteral("SELECT * FROM QuerySelecttoDownload")));
    ASSERT_FALSE(PortClaim::anyClaimed());

    dialogs.expectMessage(platform::Answer::Ok,
                          QStringLiteral("A transfer with the analyser is running"));
    EXPECT_FALSE(frame->close());
    ASSERT_TRUE(alive);
    EXPECT_EQ(dialogs.messages().size(), 1);
    button()->click(); // Abort
    finish();
    delete frame;
}

namespace {

enum class Ending { Cut, HangUp, Refused };

struct Failure {
    const char *name;
    Ending ending;
    bool hinted;
};

} // namespace

class FailedLink : public OverTheLink, public ::testing::WithParamInterface<Failure> {};

// A link lost in the middle of the tag sector (the cable cut, or the
// adapter pulled out) puts what to check first in the details, which open
// by themselves; an analyser that refuses a request is no lost link.
TEST_P(FailedLink, ALostLinkIsExplainedInPlainWordsBeforeTheDetails)
{
    const Failure f = GetParam();
    AnalyserImageBuilder b(10);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    // Identification (10 bytes), remote (1 + 10), then ten tag blocks of 41
    // bytes and half of the eleventh.
    const qint64 midTagSector = 10 + 11 + 10 * 41 + 20;
    switch (f.ending) {
    case Ending::Cut:
        analyser.cutLinkAfter(midTagSector);
        break;
    case Ending::HangUp:
        analyser.hangUpAfter(midTagSector);
        break;
    case Ending::Refused:
        analyser.setBufferSize(16);
        break; // no 32-byte block fits
    }
    download();

    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
    const QStringList lines = window()->detailsText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), f.hinted ? 7 : 6) << window()->detailsText().toStdString();
    if (f.hinted) {
        EXPECT_EQ(lines[0], kHint);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Error Number : ")))
            << lines[1].toStdString();
        EXPECT_EQ(lines[4], QStringLiteral("Last Task : Reading Tag at address 320"));
        EXPECT_GT(window()->heightTwips(), 2400); // the pane is open
    } else {
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error Number : ")))
            << lines[0].toStdString();
        EXPECT_FALSE(window()->detailsText().contains(kHint));
        EXPECT_LE(window()->heightTwips(), 2400);
    }
    EXPECT_EQ(lines.last(), QStringLiteral("ID Instrument : 10"));
    EXPECT_FALSE(PortClaim::anyClaimed());
}

// The window thread answers all through the end of a download whose cable
// is pulled in the middle of the tag sector: while the port is given back
// (the analyser's one try at local mode waits on the dead link), as the
// failure shows and its details open step by step.
TEST_F(OverTheLink, TheWindowAnswersAllThroughTheEndOfACutDownload)
{
    AnalyserImageBuilder b(10);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    store(b);
    analyser.cutLinkAfter(10 + 11 + 10 * 41 + 20); // as above
    struct Answer {
        QString status;
        bool portClaimed;
    };
    QList<Answer> answers;
    int heightAnswered = -1;
    {
        WindowThreadProbe probe([&] {
            answers << Answer{window() ? status() : QString(), PortClaim::anyClaimed()};
        });
        DownloadAnalyses(&frame);
        ASSERT_NE(window(), nullptr);
        // An event that comes as the failure shows is handled while its
        // details still open.
        QObject::connect(window()->operation(), &TransferOperation::finished, &frame, [&] {
            QMetaObject::invokeMethod(
                &frame, [&] { heightAnswered = window() ? window()->heightTwips() : -1; },
                Qt::QueuedConnection);
        });
        finish();
        ASSERT_TRUE(runEventsUntil([&] { return heightAnswered >= 0; }, 10000));
    }

    ASSERT_EQ(status(), QStringLiteral("Receiving...Failed"));
    ASSERT_EQ(window()->heightTwips(), 4845); // the details opened by themselves
    EXPECT_TRUE(std::any_of(answers.begin(), answers.end(), [](const Answer &a) {
        return a.status == kReleasing && a.portClaimed;
    })) << "the window thread did not answer while the port was given back";
    EXPECT_GE(heightAnswered, 2325);
    EXPECT_LT(heightAnswered, 4845) << "the window thread answered only once the details were open";
}

INSTANTIATE_TEST_SUITE_P(Transfers, FailedLink,
                         ::testing::Values(Failure{"Cut", Ending::Cut, true},
                                           Failure{"HangUp", Ending::HangUp, true},
                                           Failure{"Refused", Ending::Refused, false}),
                         [](const auto &info) { return std::string(info.param.name); });
