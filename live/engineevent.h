#pragma once

// The events of the live acquisition engine. The frame link raises three of
// them while it works through the received bytes (evGoodPackage,
// evBadPackage, evDataSetComplete); timers and the start and stop sequences
// raise the others.
namespace live {

enum EngineEvent : int {
    evStart = 0,
    evStop = 1,
    evCharsReceived = 2,
    evFirstData = 3,
    evGoodPackage = 4,
    evBadPackage = 5,
    evDataSetComplete = 6,
    evTimeout = 7,
};

} // namespace live
