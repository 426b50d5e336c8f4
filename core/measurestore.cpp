#include "core/measurestore.h"

#include "core/database.h"

namespace {

DataRow firstRow(const QString &sql, const QVariantList &values)
{
    const QVector<DataRow> rows = SelectRows(sql, values);
    return rows.isEmpty() ? DataRow() : rows.first();
}

} // namespace

StoredAnalysis MeasuresStore::load(qint64 groupId)
{
    StoredAnalysis a;
    a.groupId = groupId;
    a.group = firstRow(QStringLiteral("SELECT * FROM tabGroups WHERE \"Group ID\" = ?"), {groupId});
    a.measures = SelectRows(QStringLiteral("SELECT * FROM tabMeasures WHERE \"Group ID\" = ? "
                                           "ORDER BY \"param:250\""),
                            {groupId});
    if (a.group.exists())
        a.boiler = boiler(a.group.value(QStringLiteral("Plant ID")).toString(),
                          a.group.value(QStringLiteral("Boiler ID")).toString());
    a.fuels = fuels();
    return a;
}

DataRow MeasuresStore::boiler(const QString &plantId, const QString &boilerId)
{
    return firstRow(QStringLiteral("SELECT * FROM tabGenerators WHERE \"Plant ID\" = ? AND "
                                   "\"Boiler ID\" = ?"),
                    {plantId, boilerId});
}

QVector<DataRow> MeasuresStore::fuels()
{
    return SelectRows(QStringLiteral("SELECT * FROM tabFuels ORDER BY rowid"));
}

bool FuelZeroDefined()
{
    return gDB.value(QStringLiteral("SELECT 1 FROM tabFuels WHERE \"Fuel number\" = ? LIMIT 1"),
                     {0})
        .isValid();
}
