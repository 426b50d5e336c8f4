#include "browser/deletes.h"
#include "browser/savepoint.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"

namespace {

int deleteRows(const QString &sql, const QVariantList &values)
{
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

bool ConfirmDelete()
{
    return AskConfirm(T(QStringLiteral("delrecord"),
                        QStringLiteral("! WARNING! This action will delete this record and its "
                                       "related data (including analysis)")),
                      QStringLiteral("NO"));
}
