// The typed change notices between windows.
#include "core/notices.h"

#include "platform/error.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// A subscription is bound to the QObject passed with it, and callbacks run in the order of
// subscribe.
TEST(Notices, SubscribersRunInTheirOrderUntilTheirOwnerGoes)
{
    Notice<qint64> chosen;
    QStringList heard;
    auto first = std::make_unique<QObject>();
    QObject second;
    chosen.subscribe(first.get(), [&](qint64 id) { heard << QStringLiteral("first %1").arg(id); });
    chosen.subscribe(&second, [&](qint64 id) { heard << QStringLiteral("second %1").arg(id); });
    chosen.notify(7);
    EXPECT_EQ(heard, (QStringList{"first 7", "second 7"}));

    // Destroying the owner is enough to end its subscription: the notice of -1 adds one text, not
    // two. The notice of 3 after unsubscribe adds none, so three texts stay in all.
    first.reset();
    chosen.notify(-1);
    EXPECT_EQ(heard.last(), "second -1");
    EXPECT_EQ(chosen.subscriberCount(), 1);
    chosen.unsubscribe(&second);
    chosen.notify(3);
    EXPECT_EQ(heard.size(), 3);
}

TEST(Notices, ASubscriberThatRaisesStopsTheNoticeAndTheNotifierGetsTheError)
{
    Notice<> changed;
    QObject failing;
    QObject later;
    int laterRuns = 0;
    // Subscribed first on purpose: its exception has to leave notify before the callback of later
    // gets its turn.
    changed.subscribe(&failing, [] { throw platform::Error(94, QStringLiteral("Invalid use of Null")); });
    changed.subscribe(&later, [&] { ++laterRuns; });
    try {
        changed.notify();
        FAIL() << "the error did not reach the notifier";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 94);
    }
    EXPECT_EQ(laterRuns, 0);
}

TEST(Notices, AWindowThatGoesDuringANoticeIsNotCalledAfterwards)
{
    Notice<ViewFlag> flags;
    auto closing = std::make_unique<QObject>();
    QList<ViewFlag> heardByClosing;
    QObject closer;
    // closer comes first, so closing dies while the notice is under way and its own callback is
    // still due.
    flags.subscribe(&closer, [&](ViewFlag) { closing.reset(); });
    flags.subscribe(closing.get(), [&](ViewFlag f) { heardByClosing << f; });
    flags.notify(ViewFlag::EmissPar);
    EXPECT_TRUE(heardByClosing.isEmpty());
    EXPECT_EQ(flags.subscriberCount(), 1);
}

TEST(Notices, TheProgramHasOneSetOfNotices)
{
    EXPECT_EQ(&notices(), &notices());
    // The set of notices outlives this test, so the subscription must end with window; otherwise
    // the lambda would keep a reference to a dead heard.
    QObject window;
    UnitOptions heard;
    notices().optionsChanged.subscribe(&window, [&](const UnitOptions &o) { heard = o; });
    UnitOptions stored;
    stored.unitCO = 2;
    stored.refO2[1] = 15;
    notices().optionsChanged.notify(stored);
    EXPECT_EQ(heard, stored);
}

} // namespace
