#pragma once

#include "analyser/livedecoders.h"
#include "core/errors.h"
#include "live/acquisition.h"
#include "live/enginemessages.h"

#include <functional>

// What the acquisition engine (live/engine.h) hands on, and to whom: each
// complete data set goes to a sink (storage, live values, displays), and the
// demo acquisition type makes its data sets through a provider. Both are
// plain interfaces, so that the engine knows no database and no window, and
// tests put a recording double in their place.
//
// All calls come on the window's thread, from inside the engine's handling
// of its events; none may wait on the line or on the disk. The engine does
// not own them.
namespace live {

// What goes wrong with a data set after the sink has taken it: the check of
// the first data set refused the boiler (its message), or a row could not
// be stored (the error; kErrDatabaseBusy while another program holds the
// database locked).
struct SinkFailure {
    LiveMessage refusal;
    ErrRecord error;
};

class LiveSink {
public:
    virtual ~LiveSink() = default;

    // Who hears a failure (the engine, which stops the acquisition and then
    // shows it). A sink that stores off the window thread reports on the
    // window thread once its writer has answered, at most once an
    // acquisition.
    using FailureHandler = std::function<void(const SinkFailure &)>;
    void setFailureHandler(FailureHandler handler) { failed_ = std::move(handler); }
    // Who hears that storedCount() has grown (the engine, which shows the
    // count): on the window thread, each time the database holds one more
    // row of the acquisition, also after its stop, when the last rows are
    // written then. A sink that stores at once tells nothing: its
    // storedCount() is its recordCount().
    using StoredHandler = std::function<void()>;
    void setStoredHandler(StoredHandler handler) { stored_ = std::move(handler); }

    // A start: the sink forgets the previous acquisition (nothing stored,
    // no analysis row, no plant or boiler).
    virtual void acquisitionStarted(const LiveAcquisition &acquisition) = 0;

    // The first complete data set while the analyser measures (neither in
    // stand-by nor in autozero) and before any row is taken: the check that
    // the chosen boiler may take this analyser's data and that an analysis
    // of the same day has the same cells. False when it refuses at once; a
    // refusal, at once or later, goes to the failure handler with its
    // message. It runs again with the next data set for as long as
    // recordCount() stays 0.
    virtual bool checkFirstDataSet(const LiveRecord &record,
                                   const LiveAcquisition &acquisition) = 0;

    // A data set at a storage tick (the first at once, then every "AcqTime"
    // seconds) while the analyser measures: the sink makes its row (taken
    // for storage when it is the first or the registration interval has
    // passed since the last one taken, measured on now.ms) and refreshes the
    // displays from it. False when it failed at once, with the failure in
    // the error record (gErr): the engine reports it and stops the
    // acquisition. A row that fails later goes to the failure handler.
    virtual bool dataSetComplete(const LiveRecord &record, const LiveAcquisition &acquisition,
                                 const LiveMoment &now) = 0;

    // Rows taken for storage by the running acquisition; 0 after
    // acquisitionStarted.
    virtual int recordCount() const = 0;
    // Of those, the rows the database holds (what the status bar counts,
    // until the next start).
    virtual int storedCount() const { return recordCount(); }

    // The acquisition has ended (the user's stop, an abort, a failed start).
    // May come more than once. Rows taken before are still stored.
    virtual void acquisitionStopped() = 0;

protected:
    void reportFailure(const SinkFailure &failure)
    {
        if (failed_)
            failed_(failure);
    }
    void reportStored()
    {
        if (stored_)
            stored_();
    }

private:
    FailureHandler failed_;
    StoredHandler stored_;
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
