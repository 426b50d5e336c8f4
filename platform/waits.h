#pragma once

#include <QtGlobal>

namespace platform {

// Milliseconds on a monotonic clock; only differences are meaningful.
qint64 tickMs();

// Waits while letting pending window events run on every pass. The first
// form ends once the clock has reached start + ms; with strictlyAfter it ends
// only once the clock has passed it.
void waitWithEvents(qint64 ms, bool strictlyAfter = false);

// A plain sleep: no window events run.
void sleepMs(qint64 ms);

} // namespace platform
