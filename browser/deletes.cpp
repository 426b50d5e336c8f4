/*
 * Deletes one plant, boiler or analysis and words the question that goes before it. The three
 * delete functions differ only in their statement and bound IDs; deleteRows() runs each inside a
 * savepoint and hands back the row count. ConfirmDelete() only asks, and no delete function calls
 * it, so asking first is the caller's part.
 */
#include "browser/deletes.h"
#include "browser/savepoint.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"

namespace {

int deleteRows(const QString &sql, const QVariantList &values)
{
    // Released only after the statement succeeded; an error raised by exec() leaves before that.
    SavePoint work("browser_delete");
    const int n = gDB.exec(sql, values).numRowsAffected();
    work.release();
    return n;
}

} // namespace

int DeletePlantRow(const QString &plantId)
{
    return deleteRows(QStringLiteral("DELETE FROM tabPlants WHERE \"Plant ID\" = ?"), {plantId});
}

int DeleteBoilerRow(const QString &plantId, const QString &boilerId)
{
    // Both IDs are needed: a boiler with the same ID under another plant must stay.
    return deleteRows(
        QStringLiteral("DELETE FROM tabGenerators WHERE \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
        {plantId, boilerId});
}

int DeleteGroupRow(qint64 groupId, const QString &plantId, const QString &boilerId)
{
    return deleteRows(QStringLiteral("DELETE FROM tabGroups WHERE \"Group ID\" = ? "
                                     "AND \"Plant ID\" = ? AND \"Boiler ID\" = ?"),
                      {groupId, plantId, boilerId});
}

bool ConfirmDelete(const QString &what)
{
    const QString warning = T(QStringLiteral("delrecord"),
                              QStringLiteral("! WARNING! This action will delete this record and "
                                             "its related data (including analysis)"));
    return AskConfirm(what.isEmpty() ? warning : what + QStringLiteral("\r\n") + warning,
                      QStringLiteral("NO"));
}

QString PlantToDelete(const QString &plantId)
{
    return gClientType == 0 ? T(QStringLiteral("msg_DelClient"),
                                QStringLiteral("Client to delete: %1%"), {plantId})
                            : T(QStringLiteral("msg_DelPlant"),
                                QStringLiteral("Plant to delete: %1%"), {plantId});
}

QString BoilerToDelete(const QString &plantId, const QString &boilerId)
{
    // The numbers follow the list, not the sentence: plant P1 and boiler B2 give "Boiler to
    // delete: B2 of client P1" in the default wording.
    return gClientType == 0
               ? T(QStringLiteral("msg_DelClientBoiler"),
                   QStringLiteral("Boiler to delete: %2% of client %1%"), {plantId, boilerId})
               : T(QStringLiteral("msg_DelPlantBoiler"),
                   QStringLiteral("Boiler to delete: %2% of plant %1%"), {plantId, boilerId});
}
