#pragma once

// Timing of the benchmarks: the best wall-clock time of a number of runs.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

namespace bench {

// Best wall-clock time of `runs` runs, in ms.
inline double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e12;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace bench
