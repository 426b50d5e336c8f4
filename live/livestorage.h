#pragma once

#include "analyser/decoded.h"
#include "analyser/linkparameters.h"
#include "analyser/livedecoders.h"
#include "core/datarow.h"
#include "core/errors.h"
#include "live/boilercheck.h"
#include "live/livedb.h"

#include <QString>

#include <array>

// Storage of a live acquisition: each acquisition, from start to stop, is
// an analysis of the boiler selected in the analysis selector (one tabGroups
// row) with one tabMeasures row per stored data set.
//
// The acquisition engine, on each complete data set while the analyser is
// not holding (stand-by, autozero):
//
//   if (storage.recordCount() == 0) {             // nothing stored yet
//       CheckOutcome c = storage.CheckGroupCellconfig(record, input);
//       showLiveMessage(c.message);
//       if (!c.ok) { abort the acquisition; return; }
//   }
//   if (the acquisition interval has passed || storage.recordCount() == 0) {
//       SaveOutcome s = storage.SaveMeasure(record, registrationSec, nowMs);
//       refresh the displays from s.row (LiveValues, livevalues.h), whether
//           or not the row was stored;
//       if (s.failed()) { report "msg_DBMeasSavingFailed"; abort; }
//   }
//
// and storage.reset() at every start and stop. nowMs is the engine's
// monotonic milliseconds, so that setting the computer's clock neither
// stops storage nor floods the table; the rows take the record's time
// stamp. A display failure never drops a row (the row is stored before the
// displays see it), and a storage failure never keeps the displays from the
// data set: the two are reported apart.
//
// In the engine's sink of complete data sets: acquisitionStarted and
// acquisitionStopped call reset(), checkFirstDataSet the check (showing its
// message), dataSetComplete SaveMeasure and then the displays (a failed
// storage goes into the error record for the engine), recordCount
// recordCount(); AcquisitionInput takes the acquisition's extended set and
// auxiliary inputs and, from the window, the selector's rows, the operator
// box and the link settings.
namespace live {

// What the first data set's check takes besides the record.
struct AcquisitionInput {
    BrowserSelection selection; // where the analysis selector stands
    QString operatorName;       // the operator box's text
    bool extendedSet = false;   // the extended frame set is decoded
    // The auxiliary inputs as read from the analyser at the start (valid
    // when read); stored with the analysis on the extended set.
    std::array<AuxConfig, 2> aux{};
    LinkSettings link;          // named in the messages
};

struct CheckOutcome {
    bool ok = false;     // false: the engine aborts the acquisition
    LiveMessage message; // to show (empty: nothing to show)
};

struct SaveOutcome {
    // The data set's measure row, as stored (or as it would have been):
    // the live values are computed from it.
    DataRow row;
    bool committed = false; // the row reached tabMeasures
    // Why the row could not be stored (Number 0: it was stored, or it was
    // not due yet).
    ErrRecord error;
    bool failed() const { return error.Number != 0; }
};

class LiveStorage {
public:
    LiveStorage();

    // Every start and stop: no plant, boiler or analysis, nothing stored.
    void reset();

    // The check of the first data set, which also finds or creates the
    // analysis the rows go to:
    //  - the selected boiler must exist ("msg_BoilernotPresent") and be
    //    bound to the record's analyser type, or to none (type 0: bound now;
    //    empty: left empty); another type is refused ("msg_WrongIntstumentId");
    //  - the boiler's first analysis of the day of the record's time stamp
    //    (any time of that day; today without a time stamp) is continued when its ten cell codes equal the analyser's (an
    //    empty code counts as equal): its own Group ID, the measure numbers
    //    after its last one. Another cell configuration is refused
    //    ("msg_BadCellConfig");
    //  - without an analysis of the day, a new one is created (measure
    //    numbers from 0).
    // Nothing is written when the check refuses or fails; a database failure
    // is refused with the "Runtime Error occured." message.
    CheckOutcome CheckGroupCellconfig(const LiveRecord &record, const AcquisitionInput &input);

    // Builds the measure row of the data set and stores it when it is due:
    // the first row of an acquisition always, later rows once at least
    // registrationSec seconds have passed since the last row stored, on the
    // monotonic milliseconds nowMs. Without an analysis (no successful
    // check) nothing is stored and the outcome says so.
    SaveOutcome SaveMeasure(const LiveRecord &record, qint32 registrationSec, qint64 nowMs);

    // -1 until a check has found or created the analysis.
    qint64 groupId() const { return groupId_; }
    // Rows stored by this acquisition (the engine's first-data-set test, the
    // status bar's count).
    qint32 recordCount() const { return recordCount_; }
    // The measure number the next stored row gets.
    qint32 nextMeasureNumber() const { return nextNumber_; }
    const QString &plantId() const { return plantId_; }
    const QString &boilerId() const { return boilerId_; }
    // The acquisition's tabGroups row as stored (no row before the check):
    // the live values read the cell codes, the NO2 share and the auxiliary
    // inputs from it.
    const DataRow &analysisRow() const { return analysis_; }
    // The check created the analysis (false: it continues one of the day).
    bool createdAnalysis() const { return created_; }

private:
    CheckOutcome check(const LiveRecord &record, const AcquisitionInput &input);
    qint64 CreateRuntimeGroup(const LiveRecord &record, const AcquisitionInput &input);

    QString plantId_;
    QString boilerId_;
    qint64 groupId_ = -1;
    qint32 recordCount_ = 0;
    qint32 nextNumber_ = 0;
    bool extendedSet_ = false;
    bool created_ = false;
    qint64 lastStoredMs_ = 0;
    DataRow analysis_;
    LiveStatement insertMeasure_;
};

// The English texts of the check's messages (the keys' defaults).
extern const char *const kBoilerNotPresentCheckText;
extern const char *const kWrongAnalyserCheckText;

} // namespace live
