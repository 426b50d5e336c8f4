#pragma once

#include "core/params.h"

#include <QString>
#include <QVector>

// The chart ranges of the measure parameters: the top and bottom of a
// parameter's Y axis in the measures chart, kept in the settings store
// section "Parameter Range" under the parameter's display name followed by
// "!Max" and "!Min" (the measure parameter loader reads them, core/params.h,
// with DefaultParamRange for a key not stored). -1000 at either end means an
// automatic range. The range editor lists the parameters of MeasHollin.ini.

struct RangeRow {
    QString name; // the display name, the key of the range
    double max = 0;
    double min = 0;
};

// The parameter file the editor lists, in the program folder.
QString RangeParameterFile();

// The rows of a parameter table that have a range to edit: the parameters
// that are no referred variant (reference flag 0) and whose name has a
// built-in range, or a range stored already (so that a range set to
// automatic stays listed).
QVector<RangeRow> RangeRowsOf(const ParamTable &table);

// The rows of a parameter file (the whole "Parameters" section, with the
// ranges stored or built in). False when the file is missing or has no
// valid entry.
bool LoadRangeRows(const QString &path, QVector<RangeRow> &rows);

enum class RangeCheck {
    Ok,          // bottom not above top (equal is accepted), or automatic
    MinAboveMax, // the bottom is above the top
    NotNumber,   // a value is no number
};
// Reads the texts of a row (the user's number format) and checks them.
RangeCheck CheckRange(const QString &maxText, const QString &minText, double &max, double &min);

// A value as the store and the editor write it: the user's decimal
// separator, no group separator, every digit the value needs.
QString RangeText(double value);

// Stores a row's range.
void StoreRange(const QString &name, double max, double min);
