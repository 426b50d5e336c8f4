#pragma once

#include "core/datarow.h"
#include "core/params.h"
#include "core/unitoptions.h"
#include "evaluation/calculator.h"
#include "evaluation/emissions.h"
#include "evaluation/valuecodes.h"

#include <QString>
#include <QVector>

#include <memory>

// The live values: every parameter of the live window's two lists (the
// chart list and the grid list) computed from the measure row of the data
// set just acquired (LiveStorage::SaveMeasure gives it) by the one
// calculator of the program, with the acquisition's own analysis row and
// the units, fuel and reference oxygen of the units dialog. A stored row
// shown in the measures window gives the same texts, with these exceptions
// of the live window (a data set without a barometer reading computes its
// emission flows with the standard atmosphere, as the measures window does
// with its stored row):
//   - auxiliary inputs of kind "X" only on the extended frame set; otherwise
//     the empty text;
//   - an empty ambient probe field (code 222) reads "Internal";
//   - code 249 (the row number) gives the empty text;
//   - a list entry whose code and reference selector the table lacks gives
//     "No measure";
//   - nothing is hidden: a gas the analysis lacks reads "Not installed".
//
// The live window makes a LiveValues when the check of the first data set
// has found or created the analysis, and again when the units dialog's
// choices change (notice optionsChanged); then, for each data set:
//     QVector<LiveValue> chart = values.compute(saved.row, gRuntimeParList);
//     QVector<LiveValue> grid = values.compute(saved.row, gRuntimeParMeasList);
namespace live {

struct LiveValueSetup {
    ParamTable table;         // the measure parameter table (gMeasParams)
    DataRow analysis;         // the acquisition's analysis row (LiveStorage::analysisRow)
    QVector<DataRow> fuels;   // every tabFuels row
    UnitOptions units;        // the units dialog's choices; units.fuel: its fuel
    quint8 analyserType = 10; // the live record's type ID
    ChimneyData stack;        // the boiler's stack (its tabGenerators row)
    bool extendedSet = false;
};

// One live value.
struct LiveValue {
    QString text;           // the value with its decimals, a code's text, or a text
    bool numeric = false;   // a number (code 0) or a code's text
    float value = 0;        // the number before rounding (numeric, code 0)
    ValueErrorCode code = valuecode::Valid;
    quint8 decimals = 0;
    QString unit;           // the value's unit, when unitSet
    bool unitSet = false;
    bool referred = false;  // referred to a reference oxygen
    // A number the chart and the display bars can take.
    bool isNumber() const { return numeric && code == valuecode::Valid; }
};

// The position of the first entry of the table with the code and the
// reference selector; -1 when there is none (or the table is empty).
int findParamDef(quint8 code, qint16 refFlag, const ParamTable &table);

class LiveValues {
public:
    explicit LiveValues(const LiveValueSetup &setup);
    ~LiveValues();
    LiveValues(const LiveValues &) = delete;
    LiveValues &operator=(const LiveValues &) = delete;

    // The value of every entry of a live list, in list order (an entry is
    // found by its code and reference selector); the row's shared inputs
    // (O2, temperatures, the stack flow) are read once.
    QVector<LiveValue> compute(const DataRow &measureRow, const ParamTable &list) const;
    // One value.
    LiveValue value(const DataRow &measureRow, quint8 code, qint16 refFlag) const;

private:
    LiveValue valueOf(const DataRow &data, CellCalculator::Row &row, quint8 code,
                      qint16 refFlag) const;

    std::unique_ptr<CellCalculator> calc_;
    ParamTable table_;
    bool extendedSet_ = false;
};

// One value with the arguments of the live window's cell computation: the
// unit text (in: the caller's text; out: the value's unit where it has one),
// the reference selector (in: the list entry's; out: -1 when the value was
// referred to a reference oxygen, else 0) and the decimals (out). Returns
// the value text.
QString getLiveParamValue(const LiveValues &values, const DataRow &measureRow, quint8 code,
                          QString &unit, qint16 &refFlag, quint8 &decimals);

} // namespace live
