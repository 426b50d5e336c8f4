#pragma once

#include "core/datarow.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class Database;

// The measures store: one analysis of Gas.mdb as plain values, for every
// window and routine that shows, computes, prints or exports it (the
// measures window, printing, the measures CSV, the chart, the live window).
// The analysis selector hands the chosen Group ID over (core/handover.h,
// notice analysisChosen in core/notices.h); readers load it here and hold no
// cursor. Every value enters its query bound; a database error reaches the
// caller as the program's database error.

struct StoredAnalysis {
    qint64 groupId = -1;
    DataRow group;             // its tabGroups row; no row when the ID names none
    QVector<DataRow> measures; // its tabMeasures rows, ordered by "param:250"
    DataRow boiler;            // the tabGenerators row of its Plant ID and Boiler ID
    QVector<DataRow> fuels;    // every tabFuels row, in table order

    bool exists() const { return group.exists(); }
};

class MeasuresStore {
public:
    // The analysis of a Group ID with its measures, its boiler and the fuels.
    static StoredAnalysis load(qint64 groupId);
    // The same without the measures, on a connection: a reader of a large
    // analysis takes its measures a few at a time, each read a statement of
    // its own that holds nothing of the file once it is over: their
    // numbers, in order ...
    static StoredAnalysis loadWithoutMeasures(Database &db, qint64 groupId);
    static QVector<qint64> measureNumbers(Database &db, qint64 groupId);
    // ... the measures numbered from `first` to `last`, in order ...
    static QVector<DataRow> measuresBetween(Database &db, qint64 groupId, qint64 first,
                                            qint64 last);
    // ... and, in order (or from the last), the measures that hold a value
    // in each of the filled fields of one of the filter's choices and, when
    // that choice names a range field, a number from `low` to `high` in it,
    // until `found` says a row is the one looked for (true) or none is left
    // (false).
    struct Choice {
        QStringList filledFields;
        QString rangeField;
        double low = 0;
        double high = 0;
    };
    struct Filter {
        QVector<Choice> anyOf;
        bool fromLast = false;
    };
    static bool findMeasure(Database &db, qint64 groupId, const Filter &filter,
                            const std::function<bool(const DataRow &)> &found);
    // One boiler (the live window reads the boiler on screen this way).
    static DataRow boiler(const QString &plantId, const QString &boilerId);
    // Every fuel, in table order.
    static QVector<DataRow> fuels();
};

// The measures of one analysis as a reader of a large analysis takes them
// from gDB: by their numbers, when it first needs them, and kept from then
// on, so that every later use (a fill again in other units, say) sees a
// measure as it was first read. Each read is a statement of its own, over
// when it returns: nothing of the file stays held between two reads, and
// the write-ahead log is copied back into the file as it grows. The rows of
// an analysis on screen change only through the deletes of the window that
// shows it, or through a change another window announces (core/notices.h),
// on which the window reads the analysis again. Used on the window thread.
class KeptMeasures {
public:
    explicit KeptMeasures(qint64 groupId) : groupId_(groupId) {}
    KeptMeasures(const KeptMeasures &) = delete;
    KeptMeasures &operator=(const KeptMeasures &) = delete;

    // A reader of the same analysis that takes the rows `owner` keeps and
    // reads the others without keeping them anywhere: for a reader that
    // goes before the owner (a print-out of the window's analysis), whose
    // reads must not stay with the owner.
    static std::shared_ptr<KeptMeasures> lentFrom(std::shared_ptr<const KeptMeasures> owner);

    qint64 groupId() const { return groupId_; }
    // The stored rows of the measures numbered `numbers` (in ascending
    // order), in that order: those kept, and the others read now in one
    // statement. A measure no longer stored gives no row, and is kept so.
    // A database error reaches the caller, and nothing new is kept.
    QVector<DataRow> rows(const QVector<qint64> &numbers);

private:
    // A measure as kept: its values packed into bytes, a few hundred where
    // the values as read take about a thousand; no columns: no row.
    struct Packed {
        RowColumnsPtr columns;
        QByteArray values;
    };
    static Packed pack(const DataRow &row);
    static DataRow unpack(const Packed &packed);

    qint64 groupId_;
    QHash<qint64, Packed> kept_;
    // A lent reader's owner; it keeps nothing itself.
    std::shared_ptr<const KeptMeasures> owner_;
};

// Whether tabFuels holds the fuel number 0 (a fuel table has been loaded).
// A database error reaches the caller.
bool FuelZeroDefined();
