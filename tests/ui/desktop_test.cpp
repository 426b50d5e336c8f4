// The private desktop the tests of window order and keys run on: what the
// tests read of it is what the X server holds, and the keys they type reach
// the window that has the focus there.
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kLimitMs = 10000;

class DesktopOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
    }
};

} // namespace

// Qt gives the transient hint to windows of a dialog's kind only: the
// server tells the two apart.
TEST_F(DesktopOnX11, TheTransientParentIsReadFromTheServer)
{
    QWidget main;
    main.show();
    ASSERT_TRUE(runEventsUntil([&] { return desktop::isShownOnScreen(&main); }, kLimitMs));
    QDialog dialog(&main);
    dialog.show();
    QWidget plain(&main, Qt::Window);
    plain.show();
    ASSERT_TRUE(runEventsUntil(
        [&] { return desktop::isShownOnScreen(&dialog) && desktop::isShownOnScreen(&plain); },
        kLimitMs));
    EXPECT_EQ(desktop::transientFor(&dialog), desktop::windowOf(&main));
    EXPECT_EQ(desktop::windowType(&dialog), QStringLiteral("DIALOG"));
    EXPECT_EQ(desktop::transientFor(&plain), 0u);
    EXPECT_EQ(desktop::windowType(&plain), QStringLiteral("NORMAL"));
}

// A key typed goes where the window manager put the focus: into the active
// window, not into the one behind it.
TEST_F(DesktopOnX11, KeysTypedReachTheWindowThatHasTheFocus)
{
    QWidget first;
    auto *firstEdit = new QLineEdit(&first);
    (new QVBoxLayout(&first))->addWidget(firstEdit);
    QWidget second;
    auto *secondEdit = new QLineEdit(&second);
    (new QVBoxLayout(&second))->addWidget(secondEdit);
    first.show();
    second.show();
    ASSERT_TRUE(runEventsUntil(
        [&] { return desktop::isShownOnScreen(&first) && desktop::isShownOnScreen(&second); },
        kLimitMs));

    for (QWidget *w : {&first, &second}) {
        desktop::activate(w);
        QWidget *other = w == &first ? &second : &first;
        ASSERT_TRUE(runEventsUntil(
            [&] {
                return desktop::activeWindow() == desktop::windowOf(w) && w->isActiveWindow()
                       && desktop::isAbove(w, other);
            },
            kLimitMs));
        desktop::typeKeys(QKeySequence(Qt::Key_A));
        QLineEdit *edit = w == &first ? firstEdit : secondEdit;
        EXPECT_TRUE(runEventsUntil([&] { return edit->text() == QLatin1String("a"); }, kLimitMs));
    }
    EXPECT_EQ(firstEdit->text(), QStringLiteral("a"));
    EXPECT_EQ(secondEdit->text(), QStringLiteral("a"));
}
