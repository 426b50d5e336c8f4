#include "live/livedb.h"

#include "core/database.h"
#include "core/errors.h"
#include "platform/error.h"

#include <QSqlError>
#include <QStringList>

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

[[noreturn]] void raiseDatabaseError(const QString &engineText)
{
    throw platform::Error(kErrDatabase, engineText, QStringLiteral("Database"));
}

} // namespace

QSqlQuery liveExec(const QString &sql, const QVariantList &values)
{
    try {
        return gDB.exec(sql, values);
    } catch (const platform::Error &e) {
        raiseWithoutSql(e, sql);
    }
}

QVector<DataRow> liveSelect(const QString &sql, const QVariantList &values)
{
    try {
        return SelectRows(sql, values);
    } catch (const platform::Error &e) {
        raiseWithoutSql(e, sql);
    }
}

qint64 LiveStatement::run(const QVariantList &values)
{
    if (!gDB.isOpen())
        throw platform::Error(kErrDatabase, QStringLiteral("The database is not open"),
                              QStringLiteral("Database"));
    if (!query_) {
        query_.emplace(gDB.handle());
        query_->setForwardOnly(true);
        if (!query_->prepare(sql_)) {
            const QString text = query_->lastError().text();
            release();
            raiseDatabaseError(text);
        }
    }
    for (int i = 0; i < values.size(); ++i)
        query_->bindValue(i, values.at(i));
    if (!query_->exec()) {
        const QString text = query_->lastError().text();
        release();
        raiseDatabaseError(text);
    }
    const qint64 key = query_->lastInsertId().toLongLong();
    query_->finish();
    return key;
}

void LiveStatement::release()
{
    query_.reset();
}

} // namespace live
