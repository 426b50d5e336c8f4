#include "tests/support/db_helpers.h"

#include "core/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QVariantMap asMap(const QSqlQuery &q)
{
    QVariantMap map;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        map.insert(r.fieldName(i), q.value(i));
    return map;
}

} // namespace

QVariantMap dbRow(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = gDB.exec(sql, values);
    return q.next() ? asMap(q) : QVariantMap();
}

QList<QVariantMap> dbRows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = gDB.exec(sql, values);
    QList<QVariantMap> out;
    while (q.next())
        out << asMap(q);
    return out;
}

int tableCount(const char *table)
{
    return gDB.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(sqlName(QLatin1String(table))))
        .toInt();
}
