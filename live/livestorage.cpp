#include "live/livestorage.h"

#include "core/database.h"
#include "core/translate.h"
#include "live/liverow.h"

#include <exception>

namespace live {

const char *const kBoilerNotPresentCheckText =
    "Please Before running runtime Test create at leat one boiler on Plant you have selected. "
    "Error in Private Function CheckGroupCellconfig()";
const char *const kWrongAnalyserCheckText =
    "The Tag you are using is not compatible with this instrument, please choose another tag or "
    "create a new One. Error in Private Function CheckGroupCellconfig()";

namespace {

const QString &checkProcedure()
{
    static const QString text = QStringLiteral("Private Function CheckGroupCellconfig()");
    return text;
}

LiveMessage badCellConfigMessage(const LinkSettings &link)
{
    return {T(QStringLiteral("msg_BadCellConfig"),
              QStringLiteral("The Cell configuration in the database is different from the "
                             "instrument configuratin, You have to choose a different Plant or "
                             "create a new one. The Runtime acquisition will be stopped."))
                + PortText(link),
            platform::Icon::Critical};
}

// The message of a failure inside the check (a database error): its
// description and number, never the statement.
LiveMessage runtimeErrorMessage(const ErrRecord &e, const LinkSettings &link)
{
    return {QStringLiteral("Runtime Error occured. ") + e.Description
                + QStringLiteral(" Err. Number ") + QString::number(e.Number)
                + QStringLiteral(" in ") + checkProcedure() + PortText(link),
            platform::Icon::None};
}

// The day of a data set as the range of "Starting date" texts it covers.
struct DayRange {
    QString from; // "yyyy-MM-dd": every time of that day sorts at or after it
    QString to;   // the next day
};
DayRange dayOf(const QDate &day)
{
    return {day.toString(QStringLiteral("yyyy-MM-dd")),
            day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
}

// Whether a stored analysis has the analyser's cells (an empty code counts
// as equal); the comparison stops at the first difference.
bool sameCells(const DataRow &analysis, const LiveRecord &record)
{
    for (int n = 1; n <= kCellCount; ++n) {
        const QVariant stored = analysis.value(QStringLiteral("Cell code %1").arg(n));
        if (!stored.isValid() || stored.isNull())
            continue;
        bool ok = false;
        const double code = stored.toDouble(&ok);
        if (!ok || code != double(record.cellCodes[size_t(n - 1)]))
            return false;
    }
    return true;
}

DataRow analysisById(qint64 groupId)
{
    return liveSelect(QStringLiteral("SELECT * FROM tabGroups WHERE \"Group ID\" = ?"), {groupId})
        .value(0);
}

} // namespace

LiveStorage::LiveStorage()
    : insertMeasure_(insertSql(QStringLiteral("tabMeasures"),
                               BuildLiveMeasureRow(LiveRecord(), -1, 0, false).columns()->names()))
{
}

void LiveStorage::reset()
{
    plantId_.clear();
    boilerId_.clear();
    groupId_ = -1;
    recordCount_ = 0;
    nextNumber_ = 0;
    extendedSet_ = false;
    created_ = false;
    analysis_ = DataRow();
    insertMeasure_.release();
}

CheckOutcome LiveStorage::CheckGroupCellconfig(const LiveRecord &record,
                                               const AcquisitionInput &input)
{
    try {
        return check(record, input);
    } catch (...) {
        return {false, runtimeErrorMessage(GetErrorInfo(std::current_exception(), checkProcedure()),
                                           input.link)};
    }
}

CheckOutcome LiveStorage::check(const LiveRecord &record, const AcquisitionInput &input)
{
    plantId_ = input.selection.plantId;
    boilerId_.clear();
    extendedSet_ = input.extendedSet;
    const QString notPresent = QString::fromLatin1(kBoilerNotPresentCheckText);
    if (!input.selection.boilerId)
        return {false, BoilerNotPresentMessage(notPresent, input.link)};

    // Nothing stays written when the check refuses or fails.
    Transaction transaction(gDB);
    const BoilerCheck boiler = CheckBoilerForAnalyser(input.selection, record.measure.typeId);
    if (boiler.binding == BoilerBinding::Missing)
        return {false, BoilerNotPresentMessage(notPresent, input.link)};
    if (boiler.binding == BoilerBinding::Wrong)
        return {false, WrongAnalyserMessage(QString::fromLatin1(kWrongAnalyserCheckText), input.link)};
    plantId_ = boiler.plantId;
    boilerId_ = boiler.boilerId;

    const QDate when = record.measure.timeStamp.isValid() ? record.measure.timeStamp.date()
                                                          : QDate::currentDate();
    const DayRange day = dayOf(when);
    const DataRow found =
        liveSelect(QStringLiteral("SELECT * FROM tabGroups WHERE \"Plant ID\" = ? AND "
                                  "\"Boiler ID\" = ? AND \"Starting date\" >= ? AND "
                                  "\"Starting date\" < ? ORDER BY \"Starting date\", \"Group ID\" "
                                  "LIMIT 1"),
                   {plantId_, boilerId_, day.from, day.to})
            .value(0);

    qint64 groupId = -1;
    qint32 next = 0;
    if (found.exists()) {
        if (!sameCells(found, record))
            return {false, badCellConfigMessage(input.link)};
        groupId = found.value(QStringLiteral("Group ID")).toLongLong();
        const QVariant last = liveSelect(QStringLiteral("SELECT MAX(\"param:250\") FROM tabMeasures "
                                                        "WHERE \"Group ID\" = ?"),
                                         {groupId})
                                  .value(0)
                                  .value(0);
        next = last.isValid() && !last.isNull() ? qint32(last.toLongLong() + 1) : 0;
    } else {
        groupId = CreateRuntimeGroup(record, input);
    }
    const DataRow analysis = analysisById(groupId);
    transaction.commit();

    groupId_ = groupId;
    nextNumber_ = next;
    created_ = !found.exists();
    analysis_ = analysis;
    return {true, {}};
}

qint64 LiveStorage::CreateRuntimeGroup(const LiveRecord &record, const AcquisitionInput &input)
{
    LiveAnalysisFields fields;
    fields.plantId = plantId_;
    fields.boilerId = boilerId_;
    fields.operatorName = input.operatorName;
    fields.extendedSet = input.extendedSet;
    fields.aux = input.aux;
    const DataRow row = BuildLiveAnalysisRow(record, fields);
    const QString sql = insertSql(QStringLiteral("tabGroups"), row.columns()->names());
    const qint64 id = liveExec(sql, rowValues(row)).lastInsertId().toLongLong();
    if (id <= 0)
        raiseError(kErrDatabase, QStringLiteral("The new analysis got no Group ID"),
                   QStringLiteral("Database"));
    return id;
}

SaveOutcome LiveStorage::SaveMeasure(const LiveRecord &record, qint32 registrationSec,
                                     qint64 nowMs)
{
    SaveOutcome out;
    out.row = BuildLiveMeasureRow(record, groupId_, nextNumber_, extendedSet_);
    const QString procedure = QStringLiteral("Private Sub SaveMeasure(groupId As Single)");
    if (groupId_ < 0) {
        out.error.Number = kErrFailure;
        out.error.Description = QStringLiteral("No analysis to store the measure in");
        out.error.Source = QStringLiteral("Cindral");
        out.error.Procedure = procedure;
        return out;
    }
    const bool due = recordCount_ == 0 || nowMs - lastStoredMs_ >= qint64(registrationSec) * 1000;
    if (!due)
        return out;
    try {
        insertMeasure_.run(rowValues(out.row));
        lastStoredMs_ = nowMs;
        ++recordCount_;
        ++nextNumber_;
        out.committed = true;
    } catch (...) {
        out.error = GetErrorInfo(std::current_exception(), procedure);
    }
    return out;
}

} // namespace live
