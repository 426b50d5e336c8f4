#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// Rows read from Gas.mdb as plain values, so that the code that computes,
// prints or exports an analysis never holds a database cursor or a widget.
//
// RowColumns: the column names of one result (one table or query), looked up
// without letter case, as the database compares names. Every row of the
// result shares one RowColumns.
class RowColumns {
public:
    explicit RowColumns(const QStringList &names);

    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    // Position of a column, -1 when the result has no such column.
    int indexOf(const QString &name) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index; // case-folded name -> position
};

using RowColumnsPtr = std::shared_ptr<const RowColumns>;

// One row. A default-made row stands for "no row" (no current record): every
// field of it reads as Null. A field that the row's result does not have
// reads as Null too.
class DataRow {
public:
    DataRow() = default;
    DataRow(RowColumnsPtr columns, QVector<QVariant> values);
    // A row of the given columns with every field Null.
    explicit DataRow(RowColumnsPtr columns);

    bool exists() const { return m_columns != nullptr; }
    const RowColumnsPtr &columns() const { return m_columns; }
    int columnOf(const QString &name) const { return m_columns ? m_columns->indexOf(name) : -1; }

    // The field's value; an invalid QVariant when the field is Null or absent.
    QVariant value(int column) const;
    QVariant value(const QString &name) const { return value(columnOf(name)); }
    bool isNull(int column) const { return !value(column).isValid(); }
    bool isNull(const QString &name) const { return isNull(columnOf(name)); }
    // The field's value, or the fallback when the row is missing or the
    // field is Null or absent.
    QVariant valueOr(const QString &name, const QVariant &fallback) const;

    // Sets a field the row's result has; false (nothing changed) otherwise.
    bool setValue(int column, const QVariant &value);
    bool setValue(const QString &name, const QVariant &value) { return setValue(columnOf(name), value); }

    const QVector<QVariant> &values() const { return m_values; }

private:
    RowColumnsPtr m_columns;
    QVector<QVariant> m_values;
};

// Every row of a query, with one shared column set; the query runs on gDB
// with its values bound in order. A database error reaches the caller as
// the program's database error (see database.h).
QVector<DataRow> SelectRows(const QString &sql, const QVariantList &values = {});
// The same on another connection (a database worker's).
class Database;
QVector<DataRow> SelectRows(Database &db, const QString &sql, const QVariantList &values = {});

// The values of a row in column order (to bind to insertSql of its columns).
QVariantList rowValues(const DataRow &row);
