#pragma once

#include "core/datarow.h"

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
    // The same without the measures, on a connection (an analysis snapshot's,
    // below): a reader of a large analysis takes its measures a few at a
    // time: their numbers, in order ...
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

// Gas.mdb as it is at one moment, for a reader that takes an analysis a
// few measures at a time and must see it as it was when it began: a
// connection of its own holding a read transaction, so that no later write
// (of this program or another) reaches what it reads. Only where the file
// is kept in write-ahead-log mode, in which a reader holds no writer back:
// elsewhere open() gives none, and the reader reads everything at once. The
// snapshot belongs to the thread that opened it; the read transaction ends
// when the last owner lets it go.
class AnalysisSnapshot {
public:
    // Of the file gDB has open; a database error reaches the caller.
    static std::shared_ptr<AnalysisSnapshot> open();
    ~AnalysisSnapshot();
    AnalysisSnapshot(const AnalysisSnapshot &) = delete;
    AnalysisSnapshot &operator=(const AnalysisSnapshot &) = delete;

    Database &db() { return *db_; }

private:
    AnalysisSnapshot();
    std::unique_ptr<Database> db_;
};

// Whether tabFuels holds the fuel number 0 (a fuel table has been loaded).
// A database error reaches the caller.
bool FuelZeroDefined();
