// The room of the program's windows: a child window of the frame that grows
// (to its least size, raised as a change of language raises it) stays
// within the frame's inner area, and the window that comes back to the front after
// another one goes takes the state the user left it in.
#include "tests/support/event_wait.h"
#include "ui/workarea.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 kLimitMs = 5000;

// A frame of 800 by 600 with its MDI area watched.
class WorkArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        frame->setCentralWidget(area);
        frame->resize(800, 600);
        keeper = new WorkAreaKeeper(area);
        frame->show();
    }
    // A child window of that least size, shown.
    QMdiSubWindow *child(const QSize &least)
    {
        auto *content = new QWidget;
        content->setMinimumSize(least);
        QMdiSubWindow *sub = keeper->addChild(content);
        sub->show();
        return sub;
    }
    QRect room() const { return QRect(QPoint(0, 0), area->viewport()->size()); }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea *area = nullptr;
    WorkAreaKeeper *keeper = nullptr;
};

struct Growth {
    const char *name;
    QRect start;   // the child window's frame
    QSize grownTo; // the least size of its content afterwards
};

class Grows : public WorkArea, public ::testing::WithParamInterface<Growth> {};

TEST_P(Grows, AndStaysWithinTheFrame)
{
    const Growth g = GetParam();
    QMdiSubWindow *sub = child(QSize(200, 150));
    sub->setGeometry(g.start);
    QApplication::processEvents();
    // The window grows to hold its content.
    const QSize frameSize = sub->size() - sub->widget()->size();
    sub->widget()->setMinimumSize(g.grownTo);
    sub->resize(g.grownTo + frameSize);
    EXPECT_TRUE(runEventsUntil(
        [&] { return room().contains(sub->geometry()) && sub->geometry() != g.start; }, kLimitMs))
        << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height() << " in "
        << room().width() << "x" << room().height();
    // As large as it needs where the room allows it, never larger.
    const QSize needed = (g.grownTo + frameSize).boundedTo(room().size());
    EXPECT_GE(sub->width(), needed.width());
    EXPECT_GE(sub->height(), needed.height());
}

INSTANTIATE_TEST_SUITE_P(
    WorkArea, Grows,
    ::testing::Values(Growth{"WiderAtTheRightEdge", QRect(500, 100, 300, 250), QSize(420, 150)},
                      Growth{"TallerAtTheBottom", QRect(100, 300, 300, 250), QSize(200, 400)},
                      Growth{"LargerThanTheFrame", QRect(50, 50, 300, 250), QSize(2000, 1500)}),
    [](const auto &info) { return std::string(info.param.name); });

// Maximised, a window whose content needs more than the frame has is no
// larger than the frame either.
TEST_F(WorkArea, AMaximisedWindowNeedsNoMoreThanTheFrame)
{
    QMdiSubWindow *sub = child(QSize(200, 150));
    sub->showMaximized();
    QApplication::processEvents();
    sub->widget()->setMinimumSize(2000, 1500);
    sub->resize(2100, 1600);
    EXPECT_TRUE(runEventsUntil([&] { return room().contains(sub->geometry()); }, kLimitMs))
        << sub->width() << "x" << sub->height() << " in " << room().width() << "x"
        << room().height();
    EXPECT_TRUE(sub->isMaximized());
}

// A dialog of the frame that grows past the screen's edge, or larger than
// the screen, keeps within the part of the screen left to windows.
TEST_F(WorkArea, ADialogThatGrowsKeepsWithinTheScreen)
{
    QDialog dialog(frame.get());
    const QRect screen = dialog.screen()->availableGeometry();
    dialog.setGeometry(screen.right() - 350, screen.top() + 50, 300, 200);
    dialog.show();
    QApplication::processEvents();
    for (const QSize grown : {QSize(500, 300), screen.size() + QSize(400, 300)}) {
        SCOPED_TRACE(grown.width());
        dialog.resize(grown);
        EXPECT_TRUE(runEventsUntil([&] { return screen.contains(dialog.frameGeometry()); },
                                   kLimitMs))
            << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height()
            << " in " << screen.width() << "x" << screen.height();
        // Shrunk only where the screen is too small.
        if (grown.width() < screen.width()) {
            EXPECT_EQ(dialog.size(), grown);
        }
    }
}

// A dialog that stands past the top or left edge of the screen (the
// desktop has not placed it yet, or the user has put it there) is not
// moved into the screen's corner: only the sides a window grows past move
// it back.
TEST_F(WorkArea, ADialogPastTheTopOrLeftEdgeIsNotMovedIntoTheCorner)
{
    const QRect screen = frame->screen()->availableGeometry();
    for (const QPoint past : {QPoint(40, 40), QPoint(40, 0), QPoint(0, 40)}) {
        SCOPED_TRACE(past.x());
        SCOPED_TRACE(past.y());
        QDialog dialog(frame.get());
        dialog.setGeometry(QRect(screen.topLeft() - past, QSize(300, 200)));
        dialog.show();
        dialog.resize(320, 210);
        // Shown after it, one past the right edge: once that one is back
        // in, the keeper has seen both.
        QDialog grown(frame.get());
        grown.setGeometry(screen.right() - 100, screen.top() + 50, 300, 200);
        grown.show();
        ASSERT_TRUE(runEventsUntil([&] { return screen.contains(grown.frameGeometry()); },
                                   kLimitMs));
        const QRect stands = dialog.frameGeometry();
        EXPECT_EQ(stands.left() < screen.left(), past.x() > 0) << stands.left();
        EXPECT_EQ(stands.top() < screen.top(), past.y() > 0) << stands.top();
        EXPECT_EQ(dialog.size(), QSize(320, 210));
    }
}

// The first window maximised or at a size of the user's; a second one
// brought to the front (maximised with it, by the frame, or at its own
// size) goes again as Back makes it go: the first comes back as it was.
struct Left {
    const char *name;
    bool maximised;           // the first window as the user left it
    bool secondMaximised;     // the user maximises the second one
};

class ComesBack : public WorkArea, public ::testing::WithParamInterface<Left> {};

TEST_P(ComesBack, AsTheUserLeftIt)
{
    const Left l = GetParam();
    QMdiSubWindow *first = child(QSize(200, 150));
    const QRect given(40, 30, 500, 400);
    first->setGeometry(given);
    if (l.maximised)
        first->showMaximized();
    area->setActiveSubWindow(first);
    QApplication::processEvents();
    QPointer<QMdiSubWindow> second = child(QSize(200, 150));
    area->setActiveSubWindow(second);
    QApplication::processEvents();
    if (l.secondMaximised)
        second->showMaximized();
    QApplication::processEvents();
    // Back: hidden, then gone.
    second->hide();
    delete second.data();
    runEventsUntil([&] { return first->isMaximized() == l.maximised; }, 1000);
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), first);
    EXPECT_EQ(first->isMaximized(), l.maximised);
    if (!l.maximised) {
        EXPECT_EQ(first->geometry(), given);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkArea, ComesBack,
                         ::testing::Values(Left{"Maximised", true, false},
                                           Left{"AtItsOwnSize", false, false},
                                           Left{"AtItsOwnSizeWhileTheOtherWasMaximised", false,
                                                true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
