#pragma once

#include "core/datarow.h"
#include "evaluation/valuecodes.h"
#include "analyser/decoded.h"
#include "analyser/kelvragen.h"

#include <QVariant>

// The stored (coded) values of Gas.mdb rows. tabMeasures keeps every
// analyser value in its coded form: a 32-bit float or a 16-bit integer that
// may carry an error code instead of a value (KelvraGen::Getmeasfloat and
// Getmeasint).

// One value read from a row: the decoded value and its code, or `stored`
// false when the field is empty (Null), missing or not a number of its form.
struct StoredValue {
    float value = 0;
    ValueErrorCode code = valuecode::Valid;
    bool stored = false;
    // The value, or 0 while it carries an error or is not stored.
    float valueOrZero() const { return stored && code == valuecode::Valid ? value : 0.0f; }
    bool valid() const { return stored && code == valuecode::Valid; }
};

// The number a field holds; false for an empty (Null) field or a value that
// is no number.
bool FieldNumber(const QVariant &field, double &value);

// Whether a stored number is one a coded 32-bit float field can carry: a
// value, or one of the analyser's error markers. The coded form keeps the
// magnitudes from its markers up (2^96) for them, so a larger number that
// is no marker, or one that is not finite (a hand-edited or foreign
// database, 1e30, +-Inf), is no value: no measure. The live storage keeps
// such a value as an empty field by the same rule.
bool CodedFloatCarries(double stored);

// A coded 32-bit float field; a number the field cannot carry
// (CodedFloatCarries) is not a stored value.
StoredValue DecodeStoredFloat(const QVariant &field);
// A coded 16-bit integer field, divided by the divisor; a number outside 16
// bits is not a stored value.
StoredValue DecodeStoredInt(const QVariant &field, float divisor);

// The cell configuration of an analysis: the gas code of cells 1 to 10 of
// its tabGroups row ("Cell code 1" ... "Cell code 10"; an empty field or a
// number that is no gas code counts as 255, no gas).
struct CellConfig {
    quint8 codes[10] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    static CellConfig fromAnalysisRow(const DataRow &analysis);
    // The first cell (1 to 10) measuring the gas, 0 when none does.
    int cellOf(quint8 gas) const;
};

// The stored value of a gas in a measure row: the field "Gas N" of the first
// cell N of the analysis that measures the gas. No such cell: 0 with code
// 15, whatever the code held. An empty field: 0 with code 14. Otherwise the
// decoded value, the code set to its error code (0 for a valid value).
float MeasGasValue(const DataRow &analysis, const DataRow &measure, quint8 gas,
                   ValueErrorCode &code);
// The same with the configuration already read.
StoredValue GasOfCell(const CellConfig &cells, const DataRow &measure, quint8 gas);

// The settings of the two auxiliary analogue inputs of the second family as
// the analysis keeps them (tabGroups "Aux1_..." / "Aux2_...", "Zero_aux_N",
// "Gain_aux_N"), read in the order input type 1, 2, scale start 1, 2, scale
// end 1, 2, unit 1, 2, zero 1, 2, gain 1, 2: at the first empty field both
// come back not configured (valid false) with every value 0.
void AuxInputsOfAnalysis(const DataRow &analysis, AuxConfig &input1, AuxConfig &input2);
