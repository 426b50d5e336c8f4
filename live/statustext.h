#pragma once

#include "analyser/livedecoders.h"

#include <QString>

namespace live {

// The analyser's status as the live window's status bar shows it:
// "Status : Autozero n", "Status : Stand By n" or "Status : Measure"
// ("Status" and "Measure" in the user's language; the autozero and stand-by
// words are the analyser's own and stay as they are).
QString analyserStatusText(const AnalyserStatus &status);

} // namespace live
