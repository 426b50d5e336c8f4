/*
 * Reads and extends the stored list of operator names, one database call at a time, leaving errors
 * to the caller.
 */
#include "live/operators.h"

#include "live/livedb.h"

namespace live {

QStringList LoadOperators()
{
    QStringList names;
    for (const DataRow &row :
         liveSelect(QStringLiteral("SELECT \"Name\" FROM tabOperators ORDER BY \"Name\"")))
        names << row.value(0).toString();
    return names;
}

bool AddOperator(const QString &name)
{
    if (name.isEmpty())
        return false;
    // One matching row is enough to refuse the name, hence the limit.
    if (!liveSelect(QStringLiteral("SELECT 1 FROM tabOperators WHERE \"Name\" = ? LIMIT 1"), {name})
             .isEmpty())
        return false;
    liveExec(QStringLiteral("INSERT INTO tabOperators (\"Name\") VALUES (?)"), {name});
    return true;
}

} // namespace live
