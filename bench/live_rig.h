#pragma once

// What the live benchmarks share: the simulated analyser at wire speed on
// COM 3 of a program folder of their own, sending as fast as its line lets
// it.
#include "bench/bench_home.h"
#include "tools/sim/livesim.h"

#include <cstdio>

namespace bench {

// Starts the analyser at baud and maps COM 3 to it; false (with a message)
// when it did not start.
inline bool startLiveAnalyser(sim::LiveAnalyser &analyser, const BenchHome &home, int baud)
{
    analyser.setWireBaud(baud);
    analyser.setPeriodMs(0);
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return false;
    }
    return home.writeConfig(3, analyser.portPath(),
                            "Serialport=3\nBaudrate=" + QByteArray::number(baud) + "\n");
}

} // namespace bench
