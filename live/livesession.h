#pragma once

#include "core/errors.h"
#include "core/unitoptions.h"
#include "evaluation/emissions.h"
#include "live/demo.h"
#include "live/livesink.h"
#include "live/livestorage.h"
#include "live/livevalues.h"

#include <QDateTime>
#include <QVector>

#include <functional>
#include <memory>

// The live window's glue between the acquisition engine and everything a
// data set goes to: the storage (LiveStorage), the live values (LiveValues)
// and the displays, and the demo's data sets (DemoAcquisition). It is the
// engine's sink and demo source; the window sets it on its engine and
// shows the displays behind the LiveDisplays interface, so that tests run
// the whole road of a data set without a window.
//
// The units, the fuel and the reference oxygen are the units dialog's
// choices (setUnits: LoadOptions at the window's load, then the notice
// optionsChanged); the cell codes, the NO2 share and the auxiliary inputs
// come from the acquisition's own analysis row (LiveStorage::analysisRow),
// never from whatever analysis the selector shows.
//
// A data set is taken for storage first and shown afterwards: a display
// failure never drops its row (it is counted and handed to onDisplayFailed,
// and the acquisition goes on), and a storage failure never keeps the
// displays from the data set (the storage's writer tells it later, through
// the sink's failure handler, to the engine, which stops and reports it).
// The stop tells no other window: the selector reads the new analysis when
// the live window goes back to it.
namespace live {

// What the displays show of one data set.
struct LiveDataSet {
    QDateTime stamp;               // the record's time stamp: the chart's X value
    bool firstOfAcquisition = false; // no row stored yet: the X axis starts here
    QVector<LiveValue> chart;      // the chart list's values, in list order
    QVector<LiveValue> grid;       // the grid list's values, in list order
};

class LiveDisplays {
public:
    virtual ~LiveDisplays() = default;
    // Shows the data set on the chart, the display bars and the grid. A
    // failure raises (platform::Error or another std::exception).
    virtual void RefreshValue(const LiveDataSet &set) = 0;
};

class LiveSession : public LiveSink, public DemoSource {
public:
    // What the first data set's check takes from the window: the selector's
    // rows, the operator box and the link settings (the extended set and the
    // auxiliary inputs come from the acquisition).
    using InputOf = std::function<AcquisitionInput()>;

    // displays: not owned, may be null (nothing shown).
    LiveSession(LiveDisplays *displays, InputOf input, DemoAcquisition::Random random = {});
    ~LiveSession() override;

    // The units dialog's choices; the next data set is computed with them.
    void setUnits(const UnitOptions &units);
    // The boiler's stack (its tabGenerators row), for the emission flows.
    void setStack(const ChimneyData &stack);

    // ---- LiveSink --------------------------------------------------------
    void acquisitionStarted(const LiveAcquisition &acquisition) override;
    bool checkFirstDataSet(const LiveRecord &record, const LiveAcquisition &acquisition) override;
    bool dataSetComplete(const LiveRecord &record, const LiveAcquisition &acquisition,
                         const LiveMoment &now) override;
    int recordCount() const override { return storage_.recordCount(); }
    int storedCount() const override { return storage_.storedCount(); }
    void acquisitionStopped() override;

    // ---- DemoSource ------------------------------------------------------
    void configure(LiveRecord &record, const LiveAcquisition &acquisition) override;
    void makeValues(LiveRecord &record, const LiveMoment &now) override;

    const LiveStorage &storage() const { return storage_; }
    LiveStorage &storage() { return storage_; }
    // The values of the last data set (empty before the first).
    const LiveDataSet &lastDataSet() const { return last_; }
    // Data sets the displays failed to show since the start, and the last
    // failure (Number 0: none).
    int displayFailures() const { return displayFailures_; }
    const ErrRecord &displayError() const { return displayError_; }

    // A display failure, each time one happens (the window shows it in its
    // status bar).
    std::function<void(const ErrRecord &)> onDisplayFailed;
    // How the demo's messages are shown.
    std::function<void(const LiveMessage &)> showMessage = showLiveMessage;

private:
    AcquisitionInput inputFor(const LiveAcquisition &acquisition) const;
    const LiveValues &valuesFor(const LiveAcquisition &acquisition);
    void refreshDisplays(const DataRow &row, const LiveRecord &record, bool first,
                         const LiveAcquisition &acquisition);

    LiveDisplays *displays_;
    InputOf input_;
    DemoAcquisition demo_;
    LiveStorage storage_;
    UnitOptions units_;
    ChimneyData stack_;
    std::unique_ptr<LiveValues> values_;
    // What values_ was made for.
    quint8 valuesType_ = 0;
    bool extendedSet_ = false;
    LiveDataSet last_;
    int displayFailures_ = 0;
    ErrRecord displayError_;
};

// Where the analysis selector stands (gPlantID, gBoilerID; no boiler when
// the boiler ID is empty). The live window takes it when it opens.
BrowserSelection CurrentBrowserSelection();

} // namespace live
