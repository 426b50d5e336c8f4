#pragma once

#include "core/datarow.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

// The statements of the live acquisition on gDB, every value bound. A
// database error is raised as the program's database error (number
// kErrDatabase) whose description holds the engine's words only, never the
// statement: the live window shows such descriptions, and no SQL text may
// reach the user.
namespace live {

QSqlQuery liveExec(const QString &sql, const QVariantList &values = {});
QVector<DataRow> liveSelect(const QString &sql, const QVariantList &values = {});

// One statement prepared once and run many times (the measure rows of an
// acquisition): prepared on first use on gDB, and prepared again after a
// failure or a release (an acquisition releases it at every start).
class LiveStatement {
public:
    explicit LiveStatement(QString sql) : sql_(std::move(sql)) {}
    const QString &sql() const { return sql_; }
    // Runs it with the values; gives the key the database assigned to an
    // inserted row.
    qint64 run(const QVariantList &values);
    // Forgets the prepared form.
    void release();

private:
    QString sql_;
    std::optional<QSqlQuery> query_;
};

} // namespace live
