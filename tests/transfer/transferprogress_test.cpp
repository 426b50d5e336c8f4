// The transfer window's progress bar as the transfers drive it.
#include "transfer/transferprogress.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

TEST(TransferProgressBar, ShowsThePartDoneInWholePercentRoundedHalfToEven)
{
    struct Case {
        float total;
        QList<float> added;
        int shown;
    } cases[] = {
        {64, {4}, 6},            // 6.25 %
        {16384, {32, 32}, 0},    // 0.39 %
        {8, {1}, 12},            // 12.5 %: to the even one
        {8, {3}, 38},            // 37.5 %
        {60, {60, 60}, 100},     // never beyond the bar
        {0, {5}, 0},             // nothing to do
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        QList<int> bar;
        TransferProgress p;
        p.showBar = [&](int percent) { bar << percent; };
        p.InitProgress(c.total);
        for (float n : c.added)
            p.AddProgress(n);
        EXPECT_EQ(p.value(), c.shown);
        EXPECT_EQ(bar.first(), 0); // every stretch starts from an empty bar
    }
}

} // namespace
