/*
 * Checks that waits last their time, and that waitWithEvents runs pending events while sleepMs
 * does not.
 */
#include "platform/waits.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(Waits, WaitLetsEventsRunAndLastsAtLeastTheTime)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const qint64 start = platform::tickMs();
    platform::waitWithEvents(30);
    EXPECT_GE(platform::tickMs() - start, 30);
    EXPECT_TRUE(ran);
}

TEST(Waits, StrictWaitEndsAfterTheTime)
{
    const qint64 start = platform::tickMs();
    platform::waitWithEvents(5, true);
    // Strict means longer than asked: a difference of exactly 5 ms fails here.
    EXPECT_GT(platform::tickMs() - start, 5);
}

TEST(Waits, PlainSleepRunsNoEvents)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    platform::sleepMs(5);
    EXPECT_FALSE(ran);
    // Even a wait of zero runs what is pending.
    platform::waitWithEvents(0);
    EXPECT_TRUE(ran);
}
