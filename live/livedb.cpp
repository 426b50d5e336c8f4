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
    if (description.endsWith(tail))
        description.chop(tail.size());
    else if (description.contains(sql))
        description = QStringLiteral("Database error");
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

qint64 LiveStatement::run(Database &db, const QVariantList &values)
{
    if (!db.isOpen())
        throw platform::Error(kErrDatabase, QStringLiteral("The database is not open"),
                              QStringLiteral("Database"));
    if (query_ && connection_ != db.connectionName())
        release();
    if (!query_) {
        query_.emplace(db.handle());
        connection_ = db.connectionName();
        query_->setForwardOnly(true);
        if (!query_->prepare(sql_)) {
            const QSqlError error = query_->lastError();
            release();
            raiseDatabaseError(error, QString(), QStringLiteral("Database"), &db);
        }
    }
    for (int i = 0; i < values.size(); ++i)
        query_->bindValue(i, values.at(i));
    if (!query_->exec()) {
        const QSqlError error = query_->lastError();
        release();
        raiseDatabaseError(error, QString(), QStringLiteral("Database"), &db);
    }
    const qint64 key = query_->lastInsertId().toLongLong();
    query_->finish();
    return key;
}

void LiveStatement::release()
{
    query_.reset();
    connection_.clear();
}

} // namespace live
