#pragma once

#include "core/database.h"
#include "core/datarow.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

// The statements of the live acquisition, every value bound, on gDB or on
// the connection given (the storage's writer has one of its own). A
// database error is raised as the program's database error whose
// description holds the engine's words only, never the statement: the live
// window shows such descriptions, and no SQL text may reach the user. A
// database another program holds locked is kErrDatabaseBusy (3001) with
// the program's own text.
namespace live {

QSqlQuery liveExec(const QString &sql, const QVariantList &values = {});
QVector<DataRow> liveSelect(const QString &sql, const QVariantList &values = {});
QSqlQuery liveExec(Database &db, const QString &sql, const QVariantList &values = {});
QVector<DataRow> liveSelect(Database &db, const QString &sql, const QVariantList &values = {});

// One statement prepared once and run many times (the measure rows of an
// acquisition): prepared on first use on its connection, and prepared again
// after a failure, a release or on another connection. Used on the thread
// of its connection only.
class LiveStatement {
public:
    explicit LiveStatement(QString sql) : sql_(std::move(sql)) {}
    const QString &sql() const { return sql_; }
    // Runs it with the values; gives the key the database assigned to an
    // inserted row.
    qint64 run(Database &db, const QVariantList &values);
    // Forgets the prepared form.
    void release();

private:
    QString sql_;
    QString connection_;
    std::optional<QSqlQuery> query_;
};

} // namespace live
