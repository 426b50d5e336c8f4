#include "browser/keyedits.h"
#include "browser/dataview.h"
#include "browser/plantadder.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/plantids.h"
#include "core/translate.h"

namespace {

bool any(const QString &sql, const QVariantList &values)
{
    return gDB.value(sql, values).toLongLong() > 0;
}

// Whether the rows below a key (a plant's boilers, a boiler's analyses) still
// name it after the change: the database matches them to it by its own
// comparison, which folds A to Z only. A change of the case of another
// letter is no new ID (no other row may take it), but the rows below would
// no longer match, so it is refused like a new ID while they exist.
bool sameReference(const QString &oldId, const QString &newId)
{
    return gDB.value(QStringLiteral("SELECT ? = ? COLLATE NOCASE"), {oldId, newId}).toBool();
}

// A plant ID changed in a row of the plants view.
QString plantIdRefusal(const QString &oldId, const QString &newId)
{
    if (newId == oldId)
        return QString();
    if (IsMissingPlantId(newId))
        return AddOutcomeMessage(AddOutcome::MissingPlantId);
    if (IdIndex::ofPlants(gDB).takenByAnother(newId, oldId))
        return AddOutcomeMessage(AddOutcome::DuplicatePlant);
    if (!sameReference(oldId, newId)
        && any(QStringLiteral("SELECT COUNT(*) FROM tabGenerators WHERE \"Plant ID\" = ?"),
               {oldId}))
        return gClientType == 0
                   ? T(QStringLiteral("msg_ClientHasBoilers"),
                       QStringLiteral("This client has boilers: its ID cannot change."))
                   : T(QStringLiteral("msg_PlantHasBoilers"),
                       QStringLiteral("This plant has boilers: its ID cannot change."));
    return QString();
}

// A boiler ID changed in a row of the boilers view.
QString boilerIdRefusal(const QString &plantId, const QString &oldId, const QString &newId)
{
    if (newId == oldId)
        return QString();
    if (IsBlankBoilerId(newId))
        return AddOutcomeMessage(AddOutcome::BlankBoilerId);
    if (IdIndex::ofBoilers(gDB, plantId).takenByAnother(newId, oldId))
        return AddOutcomeMessage(AddOutcome::DuplicateBoiler);
    if (!sameReference(oldId, newId)
        && any(QStringLiteral("SELECT COUNT(*) FROM tabGroups WHERE \"Plant ID\" = ? "
                              "AND \"Boiler ID\" = ?"),
               {plantId, oldId}))
        return T(QStringLiteral("msg_BoilerHasAnalyses"),
                 QStringLiteral("This boiler has analyses: its ID cannot change."));
    return QString();
}

} // namespace

QString RefusedKeyEdit(const DataView &view)
{
    const bool plants = view.table().compare(QLatin1String("tabPlants"), Qt::CaseInsensitive) == 0;
    const bool boilers =
        view.table().compare(QLatin1String("tabGenerators"), Qt::CaseInsensitive) == 0;
    if (!plants && !boilers)
        return QString();
    const int plantColumn = view.fieldIndex(QStringLiteral("Plant ID"));
    const int boilerColumn = view.fieldIndex(QStringLiteral("Boiler ID"));
    for (int row : view.pendingRows()) {
        QString refusal;
        if (plants && view.hasPending(row, plantColumn))
            refusal = plantIdRefusal(view.tableValue(row, plantColumn).toString(),
                                     view.field(row, plantColumn).toString());
        else if (boilers && view.hasPending(row, boilerColumn))
            refusal = boilerIdRefusal(view.tableValue(row, plantColumn).toString(),
                                      view.tableValue(row, boilerColumn).toString(),
                                      view.field(row, boilerColumn).toString());
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

QString EditNotStoredMessage()
{
    return T(QStringLiteral("msg_EditNotStored"),
             QStringLiteral("The change cannot be stored: the cell shows the stored value again."));
}
