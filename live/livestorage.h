#pragma once

#include "analyser/decoded.h"
#include "analyser/linkparameters.h"
#include "analyser/livedecoders.h"
#include "core/datarow.h"
#include "core/errors.h"
#include "live/boilercheck.h"
#include "live/livesink.h"
#include "platform/error.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Database;
class DatabaseWorker;

// Storage of a live acquisition: each acquisition, from start to stop, is
// an analysis of its own of the boiler chosen when the live window opened
// (one tabGroups row) with one tabMeasures row per stored data set. Rows
// are never added to an analysis that was there before (a downloaded one,
// or one of an earlier acquisition of the day).
//
// The writing goes to a writer of the acquisition's own (core/dbworker.h,
// a thread with its own connection to Gas.mdb), so the window's thread
// never waits on the disk or on another program's lock: a demo's binding of
// a boiler not yet bound first, the check of the first data set and the
// creation of the analysis as one transaction, then each row as one
// statement, in the order taken. What went wrong comes back on the window's
// thread through onFailure, once an acquisition: a refusal of the check
// with its message, a binding or a row that could not be written
// (kErrDatabaseBusy, 3001, while another program holds the database
// locked). After a failure the writer writes nothing more of that
// acquisition; every row written before stays.
//
// The acquisition engine, on each complete data set while the analyser is
// not holding (stand-by, autozero):
//
//   if (storage.recordCount() == 0) {             // nothing taken yet
//       CheckOutcome c = storage.CheckGroupCellconfig(record, input);
//       if (!c.ok) { abort; show c.message; return; } // refused at once
//   }
//   if (the acquisition interval has passed || storage.recordCount() == 0) {
//       SaveOutcome s = storage.SaveMeasure(record, registrationSec, nowMs);
//       refresh the displays from s.row (LiveValues, livevalues.h), whether
//           or not the row is taken;
//   }
//
// and begin() at every start, end() at every stop. nowMs is the engine's
// monotonic milliseconds, so that setting the computer's clock neither
// stops storage nor floods the table; the rows take the record's time
// stamp. A display failure never drops a row (the row is taken before the
// displays see it), and a storage failure never keeps the displays from the
// data set: the two are reported apart.
namespace live {

// What the first data set's check takes besides the record.
struct AcquisitionInput {
    BrowserSelection selection; // the boiler chosen when the live window opened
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
    // The data set's measure row, as it is stored (or would have been): the
    // live values are computed from it. Its "Group ID" is the writer's to
    // fill in.
    DataRow row;
    bool taken = false; // the row goes to the database
    // Why the row cannot be stored (Number 0: it is taken, or it is not
    // due yet).
    ErrRecord error;
    bool failed() const { return error.Number != 0; }
};

// The check and the creation of the analysis on a connection, as one
// transaction (nothing is written when it refuses or fails):
//  - the chosen boiler must exist ("msg_BoilernotPresent") and be bound to
//    the record's analyser type, or to none (type 0: bound now; empty: left
//    empty); another type is refused ("msg_WrongIntstumentId");
//  - the boiler's analysis of the day of the record's time stamp (today
//    without one), the one whose "Starting date" is exactly that day's
//    midnight, must have the analyser's ten cell codes (an empty code counts
//    as equal), else "msg_BadCellConfig"; an analysis of any other time
//    refuses nothing;
//  - then a new analysis is written from `analysis` (BuildLiveAnalysisRow)
//    with the keys the boiler has in tabGenerators; its Group ID goes to
//    groupId.
// A database failure is refused with the "Runtime Error occured." message,
// which names no procedure.
CheckOutcome CheckAndCreateAnalysis(Database &db, const LiveRecord &record,
                                    const AcquisitionInput &input, qint64 &groupId);

class LiveStorage {
public:
    LiveStorage();
    // The rows taken are written first (the window waits for them).
    ~LiveStorage();
    LiveStorage(const LiveStorage &) = delete;
    LiveStorage &operator=(const LiveStorage &) = delete;

    // A start: no analysis, nothing taken; a writer of its own.
    void begin();
    // A stop: nothing more is taken; the rows taken are still written, and
    // a failure among them still reported.
    void end();

    // The check of the first data set. What needs no database (no boiler
    // chosen) is refused at once; the rest runs in the writer, before every
    // row, and a refusal comes through onFailure. Once accepted here, later
    // calls change nothing.
    CheckOutcome CheckGroupCellconfig(const LiveRecord &record, const AcquisitionInput &input);

    // The demo's start: the writer binds a boiler not yet bound (type 0,
    // found by ReadBoilerForAnalyser) to typeId before anything else of the
    // acquisition. When that fails, the writer writes nothing more of the
    // acquisition and onFailure tells refusalOf(the error).
    void bindBoiler(const BoilerCheck &boiler, quint8 typeId,
                    std::function<LiveMessage(const ErrRecord &)> refusalOf);

    // Builds the measure row of the data set and takes it for storage when
    // it is due: the first row of an acquisition always, later rows once at
    // least registrationSec seconds have passed since the last row taken,
    // on the monotonic milliseconds nowMs. Without a check nothing is taken
    // and the outcome says so.
    SaveOutcome SaveMeasure(const LiveRecord &record, qint32 registrationSec, qint64 nowMs);

    // Rows taken by this acquisition (the engine's first-data-set test).
    qint32 recordCount() const { return recordCount_; }
    // Of those, the rows the database holds (the status bar's count).
    qint32 storedCount() const { return storedCount_; }
    // The Group ID of the acquisition's analysis once the writer has
    // created it; -1 before.
    qint64 groupId() const { return groupId_; }
    // The acquisition's analysis row as it is written (no row before the
    // check): the live values read the cell codes and the auxiliary inputs
    // from it.
    const DataRow &analysisRow() const { return analysis_; }

    // A refusal of the check or a row that could not be written, once an
    // acquisition, on the window's thread (also after end()).
    std::function<void(const SinkFailure &)> onFailure;
    // A row written: storedCount() has grown. On the window's thread, also
    // after end().
    std::function<void()> onStored;

    // Waits until everything taken has been written and its outcome told
    // (tests, benchmarks). The window's thread waits on the disk here.
    void flush();

private:
    struct Writer;
    void post(std::function<void(Database &)> job,
              std::function<void(const platform::Error &)> done);
    void retire();
    void failed(quint64 acquisition, const SinkFailure &failure);

    // The writers' outcomes come to this object's thread; none after it.
    QObject context_;
    quint64 acquisition_ = 0;
    std::shared_ptr<Writer> writer_;
    std::unique_ptr<DatabaseWorker> worker_;
    std::vector<std::unique_ptr<DatabaseWorker>> retired_;
    bool accepting_ = false;
    bool checked_ = false;
    bool failureTold_ = false;
    qint64 groupId_ = -1;
    qint32 recordCount_ = 0;
    qint32 storedCount_ = 0;
    qint32 nextNumber_ = 0;
    bool extendedSet_ = false;
    qint64 lastTakenMs_ = 0;
    DataRow analysis_;
};

// The English texts of the check's messages (the keys' defaults).
extern const char *const kBoilerNotPresentCheckText;
extern const char *const kWrongAnalyserCheckText;

} // namespace live
