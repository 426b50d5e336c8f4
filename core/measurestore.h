#pragma once

#include "core/datarow.h"

#include <QString>
#include <QVector>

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
    // One boiler (the live window reads the boiler on screen this way).
    static DataRow boiler(const QString &plantId, const QString &boilerId);
    // Every fuel, in table order.
    static QVector<DataRow> fuels();
};

// Whether tabFuels holds the fuel number 0 (a fuel table has been loaded).
// A database error reaches the caller.
bool FuelZeroDefined();
