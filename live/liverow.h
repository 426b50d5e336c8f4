#pragma once

#include "analyser/decoded.h"
#include "analyser/livedecoders.h"
#include "core/datarow.h"

#include <QString>

#include <array>
#include <optional>

// The rows a live acquisition writes, built from the live record: the
// measure row of a data set (tabMeasures) and the analysis row of the
// acquisition (tabGroups). The live values are computed from the measure row
// exactly as it is written, so the live window and the measures window read
// the same coded values through the same calculator.
namespace live {

// The coded value the record holds for a gas code, as the analyser sent it;
// none when the record holds no value for that gas (the frame set in use
// does not carry it, or no frame has brought it since the last reset). A
// slot holds a gas once a decoder, or the demo, has written the gas's code
// beside its value.
std::optional<float> LiveGasValue(const LiveMeasure &measure, quint8 gasCode);

// A coded 32-bit value of the record as its column keeps it: the value as
// the analyser sent it, its error markers included; empty when it is no
// number, or a number from the magnitude of the error markers up (2^96),
// which the coded form cannot carry: such a value is no measure, and is
// shown as "No measure" in the live window and the measures window alike.
QVariant StoredLiveFloat(float value);

// The barometric pressure of the record as "param:224" stores it: tenths of
// hPa as a whole number; none when it is no reading (IsBarometerReading of
// evaluation/emissions.h: the basic frame set carries none), so that the
// emission flows take the standard atmosphere, live and stored alike.
std::optional<int> StoredLivePressure(const LiveMeasure &measure);

// The measure row of one data set, with every column a live acquisition
// writes:
//   "Group ID", "param:250" (the measure number), "param:254" (the record's
//   time stamp);
//   "Gas 1" .. "Gas 10": the value of the gas that cell N measures
//   (cellCodes[N-1]) as StoredLiveFloat keeps it; empty when the record
//   holds none (a cell without a gas, a gas the live frames do not carry);
//   "param:80" (draught, as StoredLiveFloat keeps it), "param:60" (flue
//   gas, tenths of °C, 16-bit coded),
//   "param:61" (ambient, tenths of °C), "param:224" (StoredLivePressure, or
//   empty);
//   "param:253", "param:252" (the auxiliary inputs): only with the extended
//   frame set, empty otherwise.
DataRow BuildLiveMeasureRow(const LiveRecord &record, qint64 groupId, qint32 number,
                            bool extendedSet);

// What the analysis row of an acquisition takes besides the record.
struct LiveAnalysisFields {
    QString plantId;
    QString boilerId;
    QString operatorName; // the operator box's text; "Travik" when empty
    bool extendedSet = false;
    // The auxiliary inputs as read from the analyser at the start; written
    // only with the extended frame set and only when read (valid).
    std::array<AuxConfig, 2> aux{};
};

// The analysis row of an acquisition (every column but "Group ID"):
// "Plant ID", "Boiler ID", "Starting date" (the record's time stamp), "Cell
// code 1" .. "Cell code 10", the auxiliary columns ("Aux1_Tipo_ingresso",
// "Aux1_Inizio_scala", "Aux1_Fondo_scala", "Aux1_um", "Zero_aux_1",
// "Gain_aux_1", "Auxdec 1", "Auxeng 1" and the same of input 2) and
// "Operator". Columns not written stay empty.
DataRow BuildLiveAnalysisRow(const LiveRecord &record, const LiveAnalysisFields &fields);

// The operator of an analysis whose operator box was left empty.
inline const QString kDefaultOperator = QStringLiteral("Travik");

} // namespace live
