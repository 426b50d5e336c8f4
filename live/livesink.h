#pragma once

#include "analyser/livedecoders.h"
#include "live/acquisition.h"

// What the acquisition engine (live/engine.h) hands on, and to whom: each
// complete data set goes to a sink (storage, live values, displays), and the
// demo acquisition type makes its data sets through a provider. Both are
// plain interfaces, so that the engine knows no database and no window, and
// tests put a recording double in their place.
//
// All calls come on the window's thread, from inside the engine's handling
// of its events; none may wait on the line. The engine does not own them.
namespace live {

class LiveSink {
public:
    virtual ~LiveSink() = default;

    // A start: the sink forgets the previous acquisition (nothing stored,
    // no analysis row, no plant or boiler).
    virtual void acquisitionStarted(const LiveAcquisition &acquisition) = 0;

    // The first complete data set while the analyser measures (neither in
    // stand-by nor in autozero) and before any row is stored: the check that
    // the selected boiler may take this analyser's data and that an
    // analysis of the same day has the same cells. It shows its own message
    // and answers false to stop the acquisition. It runs again with the next
    // data set for as long as recordCount() stays 0.
    virtual bool checkFirstDataSet(const LiveRecord &record,
                                   const LiveAcquisition &acquisition) = 0;

    // A data set at a storage tick (the first at once, then every "AcqTime"
    // seconds) while the analyser measures: the sink makes its row (kept
    // when it is the first or the registration interval has passed since
    // the last kept row, measured on now.ms) and refreshes the displays from
    // it. False when that failed, with the failure in the error record
    // (gErr): the engine reports it and stops the acquisition.
    virtual bool dataSetComplete(const LiveRecord &record, const LiveAcquisition &acquisition,
                                 const LiveMoment &now) = 0;

    // Rows kept by the running acquisition; 0 after acquisitionStarted.
    virtual int recordCount() const = 0;

    // The acquisition has ended (the user's stop, an abort, a failed start).
    // May come more than once.
    virtual void acquisitionStopped() = 0;
};

// The data sets of the demo acquisition type.
class DemoSource {
public:
    virtual ~DemoSource() = default;

    // The demo's start, once the record's type ID, the protocol object, the
    // chart, the parameter lists and the grid are set: compares the selected
    // boiler with the demo's analyser type and sets the record's cell codes.
    // It shows its own messages; the demo goes on whatever they say (the
    // sink's first check stops it).
    virtual void configure(LiveRecord &record, const LiveAcquisition &acquisition) = 0;

    // One tick of the demo timer: a generated data set into the record,
    // time-stamped now.wall. The engine then takes it as a complete data set.
    virtual void makeValues(LiveRecord &record, const LiveMoment &now) = 0;
};

} // namespace live
