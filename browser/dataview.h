#pragma once

#include <QHash>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

// A data view behind one grid of the analysis selector: the rows of a
// record source read from Gas.mdb through gDB's connection, every one when
// the view is requeried, so that no read stays open. The record source is a
// statement with its values bound, so no text reaches the SQL.
//
// Edited cells stay pending in the view until submitAll() writes them as one
// batch (one UPDATE per changed row, keyed by the row's key fields, all or
// none). Rows written through gDB reach the view when it is requeried.
class DataView : public QSqlQueryModel {
    Q_OBJECT
public:
    // table: the table the rows come from and edits go to (also a view whose
    // triggers write its rows); keyFields: the fields that identify one row
    // of it.
    DataView(QString table, QStringList keyFields, QObject *parent = nullptr);

    const QString &table() const { return table_; }

    void setRecordSource(const QString &sql, const QVariantList &values = {});
    const QString &recordSource() const { return sql_; }
    const QVariantList &recordValues() const { return values_; }

    // Runs the record source again; pending edits are dropped. A failing
    // statement raises the database error (the view is then empty).
    void requery();
    bool isOpen() const { return open_; }

    // Reads every remaining row of the record source.
    void fetchAll();

    // Index of a field by name (letter case ignored); -1 when none.
    int fieldIndex(const QString &name) const;
    QString fieldName(int column) const;
    // The value of a field in a row as the grid shows it (pending edits
    // included); invalid when the row or the field does not exist.
    QVariant field(int row, const QString &name) const;
    QVariant field(int row, int column) const;
    // The whole row (pending edits included).
    QSqlRecord rowRecord(int row) const;

    // Fields shown as dates in the user's format (stored as ISO text).
    void setDateFields(const QStringList &fields);

    bool hasPending() const { return !pending_.isEmpty(); }
    bool hasPending(int row) const { return pending_.contains(row); }
    bool hasPending(int row, int column) const
    {
        return pending_.contains(row) && pending_.value(row).contains(column);
    }
    QList<int> pendingRows() const { return pending_.keys(); }
    // The value the table holds now: written edits included, pending ones not.
    QVariant tableValue(int row, int column) const;
    // Writes every pending edit as one batch; on failure nothing is written,
    // the edits stay pending and the database error is raised.
    void submitAll();
    // Drops the pending edits.
    void revertAll();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The record source is about to run again.
    void aboutToRequery();
    // A cell was changed through setData (by the user's edit or the program).
    void edited(int row, int column);
    // The record source was run again (the grid's data source changed).
    void requeried();

private:
    QVariant storedValue(int row, int column) const;

    QString table_;
    QStringList keyFields_;
    QString sql_;
    QVariantList values_;
    bool open_ = false;
    QList<int> dateColumns_;
    QStringList dateFields_;
    // Edits not yet written, and edits written since the last requery (the
    // database holds them; the fetched rows do not).
    QHash<int, QHash<int, QVariant>> pending_;
    QHash<int, QHash<int, QVariant>> saved_;
};
