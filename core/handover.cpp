/*
 * Keeps the chosen plant, boiler and analysis in globals for other windows to read.
 * SetHandOverGroup replaces the ID and both queries together, so they describe the same analysis.
 */
#include "core/handover.h"
#include "core/database.h"

QString gPlantID;
QString gBoilerID;
qint64 gGroupID = 0;
BoundQuery gMeasuresSQL;
BoundQuery gGroupSQL;

void SetHandOverGroup(qint64 groupId)
{
    // An ID of -1 fills the queries too, so isEmpty() does not reveal that no analysis is chosen.
    gGroupID = groupId;
    gMeasuresSQL = {QStringLiteral("SELECT * FROM tabMeasures WHERE \"Group ID\" = ? "
                                   "ORDER BY \"param:250\""),
                    {groupId}};
    gGroupSQL = {QStringLiteral("SELECT * FROM tabGroups WHERE \"Group ID\" = ? "
                                "ORDER BY \"Group ID\""),
                 {groupId}};
}

void SetHandOverBoiler(const QString &plantId, const QString &boilerId)
{
    gPlantID = plantId;
    gBoilerID = boilerId;
}

QSqlQuery OpenHandOver(const BoundQuery &query)
{
    return gDB.exec(query.sql, query.values);
}
