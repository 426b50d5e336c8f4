#pragma once

#include "live/acquisition.h"

#include <QString>
#include <QtGlobal>

// The options of the live window, kept per user in the settings store's
// section "Graph Options" (every value a text): how the chart's X axis
// follows the time, how long it spans, the three times of the acquisition,
// the statistic columns of the legend and the acquisition type. The
// default chart settings file ("SkinName") of the same section is
// core/chartfiles.h's.
namespace live {

// The list positions of "X-Axis Scrolling".
enum ScrollingType : int {
    stScaleMinMax = 0,
    stScaleMax = 1,
    stScaleMin = 2,
    stScrollSmooth = 3,
    stScrollPage = 4,
};

// The largest time each time field takes, in seconds.
constexpr qint32 kMaxAcqTimeSec = 59 * 60 + 59;             // 00:59:59
constexpr qint32 kMaxRegistrationSec = 4 * 3600;            // 04:00:00
constexpr qint32 kMaxAutoStopSec = 23 * 3600 + 59 * 60 + 59; // 23:59:59
// The span of the X axis in minutes.
constexpr int kMinTimeScale = 1;
constexpr int kMaxTimeScale = 1440;

struct GraphOptions {
    int scrollingType = stScaleMinMax; // "ScrollingType"
    int timeScale = 10;                // "TimeScale": minutes on the X axis
    qint32 acqTimeSec = 1;             // "AcqTime": between two storage ticks
    bool autoStopEnabled = false;      // "AutoStopEnabled"
    qint32 autoStopSec = 1000;         // "AutoStopTime"
    qint32 registrationSec = 10;       // "RegistrationTime": between two stored rows
    bool showActual = false;           // "ShowActual": legend columns
    bool showMin = true;               // "ShowMin"
    bool showMax = true;               // "ShowMax"
    bool showMean = true;              // "ShowMean"
    AcqType acqType = atStandard;      // "ACQType"

    friend bool operator==(const GraphOptions &a, const GraphOptions &b);
};

// The name of the settings section.
constexpr const char kGraphOptionsSection[] = "Graph Options";

// Reads the section; an absent key gives its default. A stored value that
// is not a whole number gives the default too, one beyond its field's range
// the nearest value the field takes, and an acquisition type above 2 the
// first type.
GraphOptions LoadGraphOptions();
// Writes every key but "SkinName".
void SaveGraphOptions(const GraphOptions &options);

} // namespace live
