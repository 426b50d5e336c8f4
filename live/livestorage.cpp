/*
 * Writes a live acquisition to the database through a worker, while the caller's side keeps only
 * counts and flags. After begin, an optional binding, the check that creates the analysis and then
 * the rows are posted as jobs in that order. The jobs share a Writer, which passes the new Group
 * ID from the check to the rows and stops all later writing after a failure. Each outcome returns
 * with the number of its acquisition, so a late answer cannot change the counts of a newer one.
 * Stopping retires the worker, which finishes its jobs while a new acquisition may already use
 * another.
 */
#include "live/livestorage.h"

#include "core/database.h"
#include "core/dbworker.h"
#include "core/translate.h"
#include "live/livedb.h"
#include "live/liverow.h"

#include <QCoreApplication>

#include <exception>

namespace live {

const char *const kBoilerNotPresentCheckText =
    "Please Before running runtime Test create at leat one boiler on Plant you have selected.";
const char *const kWrongAnalyserCheckText =
    "The Tag you are using is not compatible with this instrument, please choose another tag or "
    "create a new One.";

namespace {

// Where a failure of the check is recorded (never shown).
const QString &checkProcedure()
{
    static const QString text = QStringLiteral("Private Function CheckGroupCellconfig()");
    return text;
}

LiveMessage badCellConfigMessage(const LinkSettings &link)
{
    // The port text is added after translation, so a translated message needs no placeholder for
    // it.
    return {T(QStringLiteral("msg_BadCellConfig"),
              QStringLiteral("The Cell configuration in the database is different from the "
                             "instrument configuratin, You have to choose a different Plant or "
                             "create a new one. The Runtime acquisition will be stopped."))
                + PortText(link),
            platform::Icon::Critical};
}

// The message of a failure inside the check (a database error): its
// description and number, never the statement nor a procedure.
LiveMessage runtimeErrorMessage(const ErrRecord &e, const LinkSettings &link)
{
    // For example, an error 3001 with the description "Locked" reads "Runtime Error occured.
    // Locked Err. Number 3001", followed by the port text.
    return {QStringLiteral("Runtime Error occured. ") + e.Description
                + QStringLiteral(" Err. Number ") + QString::number(e.Number) + PortText(link),
            platform::Icon::None};
}

// Whether a stored analysis has the analyser's cells (an empty code counts
// as equal); the comparison stops at the first difference.
bool sameCells(const DataRow &analysis, const LiveRecord &record)
{
    // Column names count from 1 and the array from 0: "Cell code 1" is compared with cellCodes[0].
    for (int n = 1; n <= kCellCount; ++n) {
        const QVariant stored = analysis.value(QStringLiteral("Cell code %1").arg(n));
        if (!stored.isValid() || stored.isNull())
            continue;
        // A stored value that is not a number counts as a different cell. The comparison is exact,
        // so 12.0 matches code 12 and 12.5 does not.
        bool ok = false;
        const double code = stored.toDouble(&ok);
        if (!ok || code != double(record.cellCodes[size_t(n - 1)]))
            return false;
    }
    return true;
}

} // namespace

CheckOutcome CheckAndCreateAnalysis(Database &db, const LiveRecord &record,
                                    const AcquisitionInput &input, qint64 &groupId)
{
    // Set first, so that every refusal leaves the caller with -1.
    groupId = -1;
    try {
        const QString notPresent = QString::fromLatin1(kBoilerNotPresentCheckText);
        if (!input.selection.boilerId)
            return {false, BoilerNotPresentMessage(notPresent, input.link)};

        // Nothing stays written when the check refuses or fails.
        Transaction transaction(db);
        // Runs inside the transaction because it may bind the boiler: a refusal further down then
        // undoes the binding too.
        const BoilerCheck boiler =
            CheckBoilerForAnalyser(db, input.selection, record.measure.typeId);
        if (boiler.binding == BoilerBinding::Missing)
            return {false, BoilerNotPresentMessage(notPresent, input.link)};
        if (boiler.binding == BoilerBinding::Wrong)
            return {false,
                    WrongAnalyserMessage(QString::fromLatin1(kWrongAnalyserCheckText), input.link)};

        // The analysis of the day is the one that starts exactly at its
        // midnight; any other of that day (a download, an earlier session)
        // refuses nothing.
        const QDate day = record.measure.timeStamp.isValid() ? record.measure.timeStamp.date()
                                                             : QDate::currentDate();
        // A record stamped 14:20 looks for an analysis starting at 00:00 of the same day. If
        // several match, only the one with the lowest Group ID is compared.
        const DataRow found =
            liveSelect(db,
                       QStringLiteral("SELECT * FROM tabGroups WHERE \"Plant ID\" = ? AND "
                                      "\"Boiler ID\" = ? AND \"Starting date\" = ? "
                                      "ORDER BY \"Group ID\" LIMIT 1"),
                       {boiler.plantId, boiler.boilerId, toDbDate(QDateTime(day, QTime(0, 0)))})
                .value(0);
        if (found.exists() && !sameCells(found, record))
            return {false, badCellConfigMessage(input.link)};

        // The keys come from the boiler as the database holds it, not from the selection.
        LiveAnalysisFields fields;
        fields.plantId = boiler.plantId;
        fields.boilerId = boiler.boilerId;
        fields.operatorName = input.operatorName;
        fields.extendedSet = input.extendedSet;
        fields.aux = input.aux;
        const DataRow row = BuildLiveAnalysisRow(record, fields);
        // Column names and values are both taken from the same row, so their order agrees.
        const qint64 id =
            liveExec(db, insertSql(QStringLiteral("tabGroups"), row.columns()->names()),
                     rowValues(row))
                .lastInsertId()
                .toLongLong();
        // Raising here goes to the catch below before the commit, so the inserted row is not kept.
        if (id <= 0)
            raiseError(kErrDatabase, QStringLiteral("The new analysis got no Group ID"),
                       QStringLiteral("Database"));
        // The ID is handed out only after the commit, which may itself fail; a caller never gets
        // the ID of an analysis that was rolled back.
        transaction.commit();
        groupId = id;
        return {true, {}};
    } catch (...) {
        groupId = -1;
        return {false, runtimeErrorMessage(GetErrorInfo(std::current_exception(), checkProcedure()),
                                           input.link)};
    }
}

// What the writer's thread keeps of the acquisition between its jobs.
struct LiveStorage::Writer {
    // Built from an empty record just for its column names. The values of later rows are bound by
    // position, so BuildLiveMeasureRow must give the same columns in the same order for any record
    // and for both values of its last argument.
    const QString insertMeasureSql{
        insertSql(QStringLiteral("tabMeasures"),
                  BuildLiveMeasureRow(LiveRecord(), -1, 0, false).columns()->names())};
    // Prepared on the worker's thread with the first row, and let go there.
    std::optional<PreparedStatement> insertMeasure;
    // Stays -1 until the check's job has created the analysis; row jobs write nothing while it is
    // negative.
    qint64 groupId = -1;
    // Refused or failed: nothing more of the acquisition is written.
    bool stopped = false;
};

LiveStorage::LiveStorage() = default;

LiveStorage::~LiveStorage()
{
    // Moves the current worker in with those still finishing, so the one clear below covers them
    // all.
    retire();
    retired_.clear(); // each writer ends its jobs first
}

void LiveStorage::begin()
{
    // Must come before writer_ is replaced, since it hands the old Writer's statement to the old
    // worker.
    retire();
    // From here on, outcomes of the previous acquisition no longer match and are ignored by the
    // counts and by failed().
    ++acquisition_;
    writer_ = std::make_shared<Writer>();
    accepting_ = true;
    checked_ = false;
    failureTold_ = false;
    groupId_ = -1;
    recordCount_ = 0;
    storedCount_ = 0;
    nextNumber_ = 0;
    extendedSet_ = false;
    // Not used until a row is taken, because a count of 0 makes the first row due whatever the
    // time.
    lastTakenMs_ = 0;
    analysis_ = DataRow();
}

void LiveStorage::end()
{
    // acquisition_ stays as it is, so rows still being written are counted and their failures
    // reported until the next begin().
    accepting_ = false;
    retire();
}

void LiveStorage::post(std::function<void(Database &)> job,
                       std::function<void(const platform::Error &)> done)
{
    // Created with the first job, so an acquisition that posts nothing starts no worker. After
    // retire() the pointer is null and the next job gets a new one.
    if (!worker_)
        worker_ = std::make_unique<DatabaseWorker>();
    worker_->post(std::move(job), &context_, std::move(done));
}

void LiveStorage::retire()
{
    if (!worker_)
        return;
    // The plain pointer identifies the worker later on, once ownership has moved to retired_.
    DatabaseWorker *worker = worker_.get();
    retired_.push_back(std::move(worker_));
    // The prepared statement goes on the writer's own thread, then the
    // writer itself once everything before has been told.
    std::shared_ptr<Writer> writer = writer_;
    // The captured pointer keeps the Writer alive until this job has run, even if begin() has
    // replaced writer_ by then.
    worker->post([writer](Database &) {
        if (writer)
            writer->insertMeasure.reset();
    },
                 &context_, [this, worker](const platform::Error &) {
                     // Queued, so that the worker is not destroyed from inside its own completion
                     // callback.
                     QMetaObject::invokeMethod(
                         &context_,
                         [this, worker] {
                             // Searched by pointer, since other workers may have come or gone
                             // meanwhile. The loop must end after the erase, which invalidates the
                             // iterator.
                             for (auto it = retired_.begin(); it != retired_.end(); ++it)
                                 if (it->get() == worker) {
                                     retired_.erase(it);
                                     return;
                                 }
                         },
                         Qt::QueuedConnection);
                 });
}

void LiveStorage::failed(quint64 acquisition, const SinkFailure &failure)
{
    if (acquisition != acquisition_ || failureTold_)
        return;
    // Set before the handler runs: the handler may stop the acquisition, and nothing that happens
    // inside it can cause a second report.
    failureTold_ = true;
    if (onFailure)
        onFailure(failure);
}

CheckOutcome LiveStorage::CheckGroupCellconfig(const LiveRecord &record,
                                               const AcquisitionInput &input)
{
    // Success here means that the check has been posted, not that the database has accepted the
    // boiler.
    if (checked_)
        return {true, {}};
    // Returns before checked_ is set, so the next data set can try again.
    if (!input.selection.boilerId)
        return {false, BoilerNotPresentMessage(QString::fromLatin1(kBoilerNotPresentCheckText),
                                               input.link)};
    if (!accepting_)
        begin();
    // Has to follow begin(), which clears this flag and extendedSet_.
    checked_ = true;
    extendedSet_ = input.extendedSet;
    LiveAnalysisFields fields;
    fields.plantId = input.selection.plantId;
    fields.boilerId = *input.selection.boilerId;
    fields.operatorName = input.operatorName;
    fields.extendedSet = input.extendedSet;
    fields.aux = input.aux;
    // Built here as well as in the writer, so the live values can use the row before the database
    // has answered. This copy carries the selected keys.
    analysis_ = BuildLiveAnalysisRow(record, fields);

    struct Result {
        bool skipped = false; // failed before: told already
        CheckOutcome outcome;
        qint64 groupId = -1;
    };
    // Shared by the job, which fills it in, and the completion, which reads it afterwards.
    auto result = std::make_shared<Result>();
    std::shared_ptr<Writer> writer = writer_;
    const quint64 acquisition = acquisition_;
    post([writer, record, input, result](Database &db) {
        // A failed binding has already been reported, so the check neither runs nor reports again.
        if (writer->stopped) {
            result->skipped = true;
            return;
        }
        result->outcome = CheckAndCreateAnalysis(db, record, input, result->groupId);
        if (result->outcome.ok)
            writer->groupId = result->groupId;
        else
            writer->stopped = true;
    },
         [this, acquisition, result, link = input.link](const platform::Error &e) {
             if (result->skipped)
                 return;
             SinkFailure failure;
             // An error number means that the job itself threw; a refusal by the check arrives
             // without one, in the outcome.
             if (e.number() != 0) {
                 failure.refusal = runtimeErrorMessage(
                     GetErrorInfo(std::make_exception_ptr(e), checkProcedure()), link);
             } else if (!result->outcome.ok) {
                 failure.refusal = result->outcome.message;
             } else {
                 // An analysis created for an earlier acquisition must not replace the current
                 // Group ID.
                 if (acquisition == acquisition_)
                     groupId_ = result->groupId;
                 return;
             }
             failed(acquisition, failure);
         });
    return {true, {}};
}

void LiveStorage::bindBoiler(const BoilerCheck &boiler, quint8 typeId,
                             std::function<LiveMessage(const ErrRecord &)> refusalOf)
{
    // Starting here only when needed keeps a later check in the same acquisition, behind the
    // binding in the same writer.
    if (!accepting_)
        begin();
    std::shared_ptr<Writer> writer = writer_;
    const quint64 acquisition = acquisition_;
    post(
        [writer, boiler, typeId](Database &db) {
            if (writer->stopped)
                return;
            try {
                BindBoilerToAnalyser(db, boiler, typeId);
            } catch (...) {
                // Marks the writer before rethrowing: the check and rows already queued behind
                // this job then write nothing, while the error still reaches the completion below.
                writer->stopped = true;
                throw;
            }
        },
        [this, acquisition, refusalOf = std::move(refusalOf)](const platform::Error &e) {
            if (e.number() == 0)
                return;
            SinkFailure failure;
            const ErrRecord error = GetErrorInfo(
                std::make_exception_ptr(e), QStringLiteral("Private Function ConfigDemoCell()"));
            if (refusalOf)
                failure.refusal = refusalOf(error);
            else
                failure.error = error;
            failed(acquisition, failure);
        });
}

SaveOutcome LiveStorage::SaveMeasure(const LiveRecord &record, qint32 registrationSec,
                                     qint64 nowMs)
{
    SaveOutcome out;
    // Built even when it will not be stored, because the displays are computed from it. A row that
    // is not due carries the number that the next row taken will get.
    out.row = BuildLiveMeasureRow(record, -1, nextNumber_, extendedSet_);
    const QString procedure = QStringLiteral("Private Sub SaveMeasure(groupId As Single)");
    if (!checked_ || !accepting_) {
        out.error.Number = kErrFailure;
        out.error.Description = QStringLiteral("No analysis to store the measure in");
        out.error.Source = QStringLiteral("Cindral");
        out.error.Procedure = procedure;
        return out;
    }
    // With 10 seconds and the last row taken at 5000 ms, 14999 is too early and 15000 is due.
    // Widening before the multiplication keeps long intervals from overflowing 32 bits.
    const bool due = recordCount_ == 0 || nowMs - lastTakenMs_ >= qint64(registrationSec) * 1000;
    if (!due)
        return out;
    // The interval runs from the moment the row was really taken: one taken late, at 15400, makes
    // the next due at 25400.
    lastTakenMs_ = nowMs;
    ++recordCount_;
    ++nextNumber_;
    out.taken = true;

    std::shared_ptr<Writer> writer = writer_;
    // A job that skips its row ends without an error too, so this flag is what tells a written row
    // from a skipped one.
    auto written = std::make_shared<bool>(false);
    const quint64 acquisition = acquisition_;
    post([writer, written, row = out.row](Database &db) {
        if (writer->stopped || writer->groupId < 0)
            return; // refused, or failed before: nothing more
        DataRow r = row;
        // Replaces the -1 the row was built with; the real ID is known only to the writer.
        r.setValue(QStringLiteral("Group ID"), writer->groupId);
        try {
            // The statement is prepared with the first row and used again for the rest.
            liveRun(db, writer->insertMeasure, writer->insertMeasureSql, rowValues(r));
        } catch (...) {
            writer->stopped = true;
            throw;
        }
        *written = true;
    },
         [this, acquisition, written, procedure](const platform::Error &e) {
             if (e.number() != 0) {
                 SinkFailure failure;
                 failure.error = GetErrorInfo(std::make_exception_ptr(e), procedure);
                 // Without this comparison, the last rows of a stopped acquisition would be added
                 // to the count of the next one.
                 failed(acquisition, failure);
             } else if (*written && acquisition == acquisition_) {
                 ++storedCount_;
                 if (onStored)
                     onStored();
             }
         });
    return out;
}

void LiveStorage::flush()
{
    // Waits for the current and the retired writers first, then delivers their outcomes.
    // Delivering them inside the loop could erase a worker from retired_ while it is being walked.
    // Call it on the thread that owns context_, where the outcomes are received.
    if (worker_)
        worker_->waitForIdle();
    for (const auto &w : retired_)
        w->waitForIdle();
    QCoreApplication::sendPostedEvents(&context_, QEvent::MetaCall);
}

} // namespace live
