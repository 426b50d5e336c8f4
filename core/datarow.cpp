/*
 * Copies a statement's whole result into memory, so the rows outlive the query. SelectRows builds
 * one column index per result, which its rows share, and fills a DataRow by position from each
 * record. Names are matched without regard to letter case, and a Null reads back as an invalid
 * QVariant.
 */
#include "core/datarow.h"

#include "core/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

RowColumns::RowColumns(const QStringList &names)
    : m_names(names)
{
    m_index.reserve(names.size());
    // Of two names equal but for letter case, the first one is found.
    for (int i = int(names.size()) - 1; i >= 0; --i)
        m_index.insert(names[i].toCaseFolded(), i);
}

int RowColumns::indexOf(const QString &name) const
{
    // An unknown name gives -1, which the range checks of value() and setValue() turn away.
    return m_index.value(name.toCaseFolded(), -1);
}

DataRow::DataRow(RowColumnsPtr columns, QVector<QVariant> values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{
    // Keeps one value per column: with 3 columns, 2 values gain an invalid third and 5 lose the
    // last two.
    if (m_columns)
        m_values.resize(m_columns->count());
}

DataRow::DataRow(RowColumnsPtr columns)
    : DataRow(std::move(columns), {})
{
}

QVariant DataRow::value(int column) const
{
    if (column < 0 || column >= m_values.size())
        return {};
    const QVariant &v = m_values[column];
    // A typed null counts as valid in Qt; valueOr() tests only isValid(), so it needs this to
    // reach its fallback.
    return v.isNull() ? QVariant() : v;
}

QVariant DataRow::valueOr(const QString &name, const QVariant &fallback) const
{
    const QVariant v = value(name);
    return v.isValid() ? v : fallback;
}

bool DataRow::setValue(int column, const QVariant &value)
{
    if (column < 0 || column >= m_values.size())
        return false;
    m_values[column] = value;
    return true;
}

QVector<DataRow> SelectRows(const QString &sql, const QVariantList &values)
{
    return SelectRows(gDB, sql, values);
}

QVector<DataRow> SelectRows(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = db.exec(sql, values);
    const QSqlRecord record = query.record();
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    const auto columns = std::make_shared<const RowColumns>(names);
    QVector<DataRow> rows;
    // Reading to the end also leaves nothing of the file held.
    while (query.next()) {
        QVector<QVariant> row(columns->count());
        for (int i = 0; i < row.size(); ++i)
            row[i] = query.value(i);
        rows.append(DataRow(columns, std::move(row)));
    }
    return rows;
}

QVariantList rowValues(const DataRow &row)
{
    QVariantList values;
    values.reserve(row.values().size());
    for (const QVariant &v : row.values())
        values << v;
    return values;
}
