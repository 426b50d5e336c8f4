/*
 * Runs the acquisition's statements and strips the statement text from any database error on its
 * way out. The calls without a connection pass gDB to the overloads that take one, and those
 * rethrow through a single helper.
 */
#include "live/livedb.h"

#include "core/errors.h"
#include "platform/error.h"

#include <QSqlError>

namespace live {

namespace {

// The database error without the statement the handle appends to it.
[[noreturn]] void raiseWithoutSql(const platform::Error &e, const QString &sql)
{
    QString description = e.description();
    const QString tail = QStringLiteral(": ") + sql;
    // With the statement "SELECT 1", the description "disk full: SELECT 1" becomes "disk full". A
    // statement found anywhere else replaces the whole description.
    if (description.endsWith(tail))
        description.chop(tail.size());
    else if (description.contains(sql))
        description = QStringLiteral("Database error");
    // The number is kept, so callers can still tell a busy database from other errors.
    throw platform::Error(e.number(), description, e.source(), e.helpContext(), e.helpFile());
}

} // namespace

QSqlQuery liveExec(const QString &sql, const QVariantList &values)
{
    return liveExec(gDB, sql, values);
}

QVector<DataRow> liveSelect(const QString &sql, const QVariantList &values)
{
    return liveSelect(gDB, sql, values);
}

QSqlQuery liveExec(Database &db, const QString &sql, const QVariantList &values)
{
    try {
        return db.exec(sql, values);
    } catch (const platform::Error &e) {
        raiseWithoutSql(e, sql);
    }
}

QVector<DataRow> liveSelect(Database &db, const QString &sql, const QVariantList &values)
{
    try {
        return SelectRows(db, sql, values);
    } catch (const platform::Error &e) {
        raiseWithoutSql(e, sql);
    }
}

void liveRun(Database &db, std::optional<PreparedStatement> &statement, const QString &sql,
             const QVariantList &values)
{
    try {
        // A preparation that throws leaves the optional empty, so the next call prepares again.
        if (!statement)
            statement.emplace(db, sql);
        statement->run(values);
    } catch (const platform::Error &e) {
        raiseWithoutSql(e, sql);
    }
}

} // namespace live
