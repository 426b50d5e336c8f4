// On a desktop with a window manager: the transfer window stands in front
// of the main frame it greys out, whatever the user clicks, and every box
// that comes meanwhile stands in front of both, where the user sees it and
// the keys reach it.
#include "tests/support/desktop.h"
#include "tests/transfer/link_fixture.h"

#include "ui/frmMDI.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include <future>

namespace {

const QDateTime kMarch7(QDate(2024, 3, 7), QTime(21, 5));
constexpr qint64 kLimitMs = 10000;

// The text of a message box.
QString boxText(QWidget *box)
{
    auto *m = qobject_cast<QMessageBox *>(box);
    return m ? m->text() : QString();
}

} // namespace

class TransferWindowOnX11 : public OverTheLink {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        OverTheLink::SetUp();
        storeOneAnalysis(kMarch7);
        main = new frmMDI;
        main->show();
        ASSERT_TRUE(desktop::makeActive(main));
    }
    void TearDown() override
    {
        if (!desktop::onX11())
            return;
        delete main.data();
        OverTheLink::TearDown();
    }

    bool transferWindowShown() const { return window() && desktop::isShownOnScreen(window()); }
    // The transfer window stands in front of the frame, now that the window
    // manager has done what it does.
    bool inFrontOfTheFrame() const
    {
        return transferWindowShown() && desktop::isAbove(window(), main);
    }

    QPointer<frmMDI> main;
};

// It opens over the middle of the frame as the frame's own dialog, and
// stays in front when the user clicks the greyed-out frame, during the
// transfer and after it.
TEST_F(TransferWindowOnX11, StaysInFrontOfTheFrameItGreysOut)
{
    DownloadAnalyses(main);
    // Shown, and the window the keys go to.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return transferWindowShown() && desktop::activeWindow() == desktop::windowOf(window());
        },
        kLimitMs));
    EXPECT_EQ(desktop::transientFor(window()), desktop::windowOf(main));
    const QPoint offCentre =
        desktop::screenGeometry(window()).center() - desktop::screenGeometry(main).center();
    EXPECT_LE(offCentre.manhattanLength(), 60) << "centred over the frame";

    desktop::activate(main); // a click on the frame
    EXPECT_TRUE(runEventsUntil(
        [&] { return desktop::activeWindow() == desktop::windowOf(main) && inFrontOfTheFrame(); },
        kLimitMs));
    finish();
    EXPECT_EQ(status(), QStringLiteral("Receiving...Done"));
    desktop::activate(main);
    EXPECT_TRUE(runEventsUntil(
        [&] { return desktop::activeWindow() == desktop::windowOf(main) && inFrontOfTheFrame(); },
        kLimitMs));
}

// The user clicks the frame's close button while the transfer releases a
// dead link, and again right after it has shown its failure: the refusal,
// then the exit question, each comes in front of the transfer window (which
// stays in front of the frame), is on the screen on top of every window,
// and answers the keys typed.
TEST_F(TransferWindowOnX11, TheFramesCloseButtonIsAnsweredInFrontAtTheEndOfAFailedTransfer)
{
    analyser.cutLinkAfter(10); // after the identification
    QStringList answered;
    desktop::DialogAnswerer answerer([&](QWidget *box) {
        answered << boxText(box);
        EXPECT_EQ(desktop::transientFor(box), desktop::windowOf(window()))
            << boxText(box).toStdString();
        const QList<desktop::XWindow> stack = desktop::stacking();
        EXPECT_TRUE(!stack.isEmpty() && stack.last() == desktop::windowOf(box))
            << "the box is on top of every window";
        EXPECT_TRUE(box->isEnabled());
        // OK; No to the exit question (its Escape button).
        desktop::typeKeys(QKeySequence(
            boxText(box).contains(QLatin1String("Exit")) ? Qt::Key_Escape : Qt::Key_Return));
    });

    DownloadAnalyses(main);
    ASSERT_TRUE(runEventsUntil(
        [&] { return transferWindowShown() && status().startsWith(QLatin1String("Releasing")); },
        30000));
    desktop::click(desktop::closeButtonOf(main));
    ASSERT_TRUE(runEventsUntil([&] { return answerer.answered() == 1; }, kLimitMs));
    ASSERT_TRUE(
        runEventsUntil([&] { return status() == QStringLiteral("Receiving...Failed"); }, 30000));
    EXPECT_TRUE(runEventsUntil([&] { return inFrontOfTheFrame(); }, kLimitMs));

    desktop::click(desktop::closeButtonOf(main));
    ASSERT_TRUE(runEventsUntil([&] { return answerer.answered() == 2; }, kLimitMs));
    EXPECT_TRUE(runEventsUntil([&] { return !QApplication::activeModalWidget(); }, kLimitMs));
    ASSERT_TRUE(main) << "No keeps the program running";
    EXPECT_TRUE(runEventsUntil([&] { return inFrontOfTheFrame(); }, kLimitMs));
    ASSERT_EQ(answered.size(), 2);
    EXPECT_TRUE(answered.at(0).startsWith(QLatin1String("A transfer with the analyser is running")))
        << answered.at(0).toStdString();
    EXPECT_TRUE(answered.at(1).startsWith(QLatin1String("Exit from program")))
        << answered.at(1).toStdString();
}

// A box of the transfer that comes while the user works in another program
// belongs to the transfer window all the same: it comes in front of it, not
// as a box of no window in the middle of the screen.
TEST_F(TransferWindowOnX11, ABoxWhileTheUserWorksElsewhereComesInFrontOfTheTransferWindow)
{
    mapPort(folder.file(QStringLiteral("no-such-device")));
    // The port's first try waits until the user has gone to the other
    // program.
    std::promise<void> userAway;
    std::shared_future<void> away = userAway.get_future().share();
    onPause = [away](int) { away.wait(); };
    bool gone = false;
    const auto goAway = [&] {
        if (!gone)
            userAway.set_value();
        gone = true;
    };
    const auto atEnd = qScopeGuard(goAway); // the transfer never waits on a failed test
    bool boxInFront = false;
    desktop::DialogAnswerer answerer([&](QWidget *box) {
        boxInFront = desktop::transientFor(box) == desktop::windowOf(window());
        // The keys stay with the other program: the user clicks OK.
        auto *m = qobject_cast<QMessageBox *>(box);
        ASSERT_TRUE(m && m->button(QMessageBox::Ok));
        desktop::click(m->button(QMessageBox::Ok));
    });

    DownloadAnalyses(main);
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return transferWindowShown() && desktop::activeWindow() == desktop::windowOf(window());
        },
        kLimitMs));
    desktop::OtherProgramWindow other;
    ASSERT_TRUE(runEventsUntil([&] { return desktop::isShownOnScreen(other.window()); }, kLimitMs));
    desktop::activate(other.window());
    ASSERT_TRUE(runEventsUntil(
        [&] { return desktop::activeWindow() == other.window() && !QApplication::activeWindow(); },
        kLimitMs));
    goAway();

    ASSERT_TRUE(runEventsUntil([&] { return answerer.answered() == 1; }, 30000));
    EXPECT_TRUE(boxInFront);
    finish();
    EXPECT_EQ(status(), QStringLiteral("Receiving...Failed"));
}
