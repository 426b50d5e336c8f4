/*
 * Keeps a table's rows in memory with two layers of edits over them, each keyed by row and column
 * number. A read looks in pending_ first, then in saved_, then in the fetched rows, so the grid
 * shows the newest value. setData() fills pending_, submitAll() writes it to the database and
 * moves it to saved_, and requery() empties both because the fresh rows carry what was written.
 * setRecordSource() only stores the statement, so it must come before the requery() that runs it.
 */
#include "browser/dataview.h"
#include "browser/savepoint.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace {

// An unchanged cell is not written again (an editor that closes without a
// change still hands its text back). A missing value and an empty text are
// the same to the user.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null and empty text are one value here: null against "" is equal, "" against "0" is a
    // change. Otherwise the texts decide, so "1.0" typed over the number 1 is a change too.
    const bool aEmpty = a.isNull() || a.toString().isEmpty();
    const bool bEmpty = b.isNull() || b.toString().isEmpty();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a.toString() == b.toString();
}

} // namespace

DataView::DataView(QString table, QStringList keyFields, QObject *parent)
    : QSqlQueryModel(parent), table_(std::move(table)), keyFields_(std::move(keyFields))
{
}

void DataView::setRecordSource(const QString &sql, const QVariantList &values)
{
    sql_ = sql;
    values_ = values;
}

void DataView::requery()
{
    Q_EMIT aboutToRequery();
    // Both layers go by row number, and the new result may order its rows differently, so neither
    // may outlive the old one. Receivers of aboutToRequery() can still read the pending edits.
    pending_.clear();
    saved_.clear();
    QSqlQuery q(gDB.handle());
    bool ok = q.prepare(sql_);
    if (ok) {
        for (int i = 0; i < values_.size(); ++i)
            q.bindValue(i, values_.at(i));
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError error = q.lastError();
        open_ = false;
        clear();
        // raiseDatabaseError() leaves the function, so the view is emptied and the grid told
        // before it.
        Q_EMIT requeried();
        raiseDatabaseError(error, QString(), QStringLiteral("DataView"), &gDB);
    }
    setQuery(std::move(q));
    // Read to its end: a statement left part-read would hold a read of
    // Gas.mdb open for as long as the view lives, which keeps the
    // write-ahead log from being copied into the file and the writers of
    // this connection from waiting for another program's lock.
    fetchAll();
    open_ = true;
    dateColumns_.clear();
    for (const QString &f : dateFields_) {
        const int c = fieldIndex(f);
        if (c >= 0)
            dateColumns_ << c;
    }
    Q_EMIT requeried();
}

void DataView::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

int DataView::fieldIndex(const QString &name) const
{
    return record().indexOf(name);
}

QString DataView::fieldName(int column) const
{
    return record().fieldName(column);
}

QVariant DataView::storedValue(int row, int column) const
{
    const auto p = pending_.constFind(row);
    if (p != pending_.constEnd() && p->contains(column))
        return p->value(column);
    return tableValue(row, column);
}

QVariant DataView::tableValue(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QVariant();
    const auto s = saved_.constFind(row);
    if (s != saved_.constEnd() && s->contains(column))
        return s->value(column);
    // Named with its class: the virtual data() would hand back pending edits and formatted dates.
    return QSqlQueryModel::data(index(row, column), Qt::DisplayRole);
}

QVariant DataView::field(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QVariant();
    return storedValue(row, column);
}

QVariant DataView::field(int row, const QString &name) const
{
    return field(row, fieldIndex(name));
}

QSqlRecord DataView::rowRecord(int row) const
{
    QSqlRecord r = QSqlQueryModel::record(row);
    for (int c = 0; c < r.count(); ++c)
        r.setValue(c, field(row, c));
    return r;
}

void DataView::setDateFields(const QStringList &fields)
{
    dateFields_ = fields;
    dateColumns_.clear();
    for (const QString &f : dateFields_) {
        const int c = fieldIndex(f);
        if (c >= 0)
            dateColumns_ << c;
    }
}

QVariant DataView::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = storedValue(index.row(), index.column());
        // Only the shown text is formatted. The edit role keeps the stored value, and so does a
        // display value that cannot be read as a date.
        if (role == Qt::DisplayRole && !v.isNull() && dateColumns_.contains(index.column())) {
            const QDateTime when = fromDbDate(v);
            if (when.isValid())
                return ShortDateTimeText(when);
        }
        return v;
    }
    return QSqlQueryModel::data(index, role);
}

bool DataView::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    // An unchanged cell reports success without a signal and without becoming pending. The
    // comparison is with the newest value, so typing the table's old value over a pending edit
    // replaces that edit and stays pending.
    if (sameValue(storedValue(index.row(), index.column()), value))
        return true;
    pending_[index.row()][index.column()] = value;
    Q_EMIT dataChanged(index, index);
    Q_EMIT edited(index.row(), index.column());
    return true;
}

Qt::ItemFlags DataView::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The base model is read-only; the editable flag is what lets the grid open an editor on a
    // cell.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void DataView::submitAll()
{
    if (pending_.isEmpty())
        return;
    // The read of the record source ends before the table changes under it.
    fetchAll();
    QList<int> rows = pending_.keys();
    std::sort(rows.begin(), rows.end());
    SavePoint batch("dataview_batch");
    for (int row : rows) {
        const QHash<int, QVariant> &cells = pending_.value(row);
        QList<int> columns = cells.keys();
        std::sort(columns.begin(), columns.end());
        QStringList sets;
        QStringList where;
        QVariantList values;
        for (int c : columns) {
            sets << sqlName(fieldName(c)) + QStringLiteral(" = ?");
            values << cells.value(c);
        }
        for (const QString &key : keyFields_) {
            const int c = fieldIndex(key);
            if (c < 0)
                raiseError(kErrDatabase,
                           QStringLiteral("The view has no field %1").arg(key),
                           QStringLiteral("DataView"));
            where << sqlName(key) + QStringLiteral(" = ?");
            // The row as it is in the table now (earlier writes included).
            values << tableValue(row, c);
        }
        const QString condition = where.join(QStringLiteral(" AND "));
        // The bound values follow the statement's order: new cell values first, then the keys.
        // With two changed cells and two key fields there are four, and values.mid(2) below leaves
        // the two keys for the check.
        QSqlQuery q = gDB.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                   .arg(sqlName(table_), sets.join(QStringLiteral(", ")), condition),
                               values);
        // A view written through its triggers counts no changed row: the
        // row is looked for instead.
        if (q.numRowsAffected() < 1
            && !gDB.value(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                              .arg(sqlName(table_), condition),
                          values.mid(columns.size()))
                    .isValid())
            raiseError(kErrDatabase,
                       QStringLiteral("The row to update is no longer in %1").arg(table_),
                       QStringLiteral("DataView"));
    }
    // Reached only when every row was written. An error raised earlier leaves pending_ as it was,
    // so the edits can be submitted again.
    batch.release();
    // The fetched rows still hold the old values, so written cells move to saved_; a later write
    // to the same cell replaces the earlier one.
    for (auto r = pending_.constBegin(); r != pending_.constEnd(); ++r)
        for (auto c = r->constBegin(); c != r->constEnd(); ++c)
            saved_[r.key()][c.key()] = c.value();
    pending_.clear();
}

void DataView::revertAll()
{
    // The rows are noted before the clearing and reported after it, so a grid that reads them
    // again gets the table's values.
    const QList<int> rows = pending_.keys();
    pending_.clear();
    for (int row : rows)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
