/*
 * Deletes inside one Transaction on gDB, whose destructor rolls back when an exec throws before
 * commit.
 */
#include "core/cleardata.h"
#include "core/database.h"

void DeleteAllRecords(bool includeFuels)
{
    Transaction t(gDB);
    gDB.exec(QStringLiteral("DELETE FROM tabOperators"));
    gDB.exec(QStringLiteral("DELETE FROM tabPlants"));
    if (includeFuels)
        gDB.exec(QStringLiteral("DELETE FROM tabFuels"));
    t.commit();
}
