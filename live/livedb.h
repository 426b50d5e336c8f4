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

// Runs a statement prepared once on the connection and run many times (the
// measure rows of an acquisition, on the storage's writer) with these
// values: it is prepared at its first run, on the thread of the connection,
// where it must also go. A failure is raised as liveExec raises it.
void liveRun(Database &db, std::optional<PreparedStatement> &statement, const QString &sql,
             const QVariantList &values);

} // namespace live
