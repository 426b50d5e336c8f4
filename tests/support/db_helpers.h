#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Reading gDB in tests: rows as column -> value maps, row counts.

// The first row of a query (empty when there is none).
QVariantMap dbRow(const QString &sql, const QVariantList &values = {});
// Every row of a query.
QList<QVariantMap> dbRows(const QString &sql, const QVariantList &values = {});
// The number of rows of a table.
int tableCount(const char *table);
