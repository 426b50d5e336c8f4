#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// The one table of analyser models: everything the program asks of an
// analyser by its type code. Whoever needs a fact of a model (the protocol
// object, the image builder, the parameter tables of the core, the import)
// asks here instead of testing codes.

// Analysers come in two families. Type codes 12 and 13 form the second one,
// every other code (known or not) the first. The family picks the
// configuration offsets, the auxiliary inputs and the layout of the measure
// records; a boiler bound to one family refuses the other.
enum class AnalyserFamily { First, Second };

// One analyser model.
struct KelvraModel {
    quint8 Instrument_ID;        // the type code the analyser answers with
    const char *className;       // the model's protocol class name
    const char *Instrument_Name;
    qint64 Measuresector_size;   // bytes of memory device 3
    AnalyserFamily family;
    // Polled by the live window with the extended frame set (its auxiliary
    // inputs read at the start); the others with the basic set.
    bool extendedLiveSet;
    // Data bytes of the reply to the firmware request 5A01: 6 ("5.6" from
    // bytes 0, 1 and 4) or 7 ("10.6" from bytes 1, 2, 3 and 6).
    int firmwareReplyLength;
    // The lowest firmware version with which the live window polls the
    // model with the basic set; 0 where it never does (refused).
    float minimumLiveFirmware;
    // The measures record direct values of the sub-kinds "S" (flue gas
    // speed) and "A" (auxiliary inputs); without them those columns never
    // show.
    bool speedAndAuxValues;
};

// Sizes of the other memory devices, the same for every model.
inline constexpr qint64 kCalibsectorSize = 2048;  // device 0
inline constexpr qint64 kConfigsectorSize = 2048; // device 1
inline constexpr qint64 kTagsectorSize = 16384;   // device 2
// The measure sector of a type code without a model (what the image builder
// and the simulator give such an analyser).
inline constexpr qint64 kDefaultMeasuresectorSize = 16384;

// The model table, in type-code order.
const QList<KelvraModel> &kelvraModels();
// The row of a type code; nullptr for a code without a model.
const KelvraModel *findKelvraModel(quint8 typeCode);
// The family of a type code; a code without a model is of the first family.
AnalyserFamily analyserFamily(quint8 typeCode);
inline bool isSecondFamily(quint8 typeCode)
{
    return analyserFamily(typeCode) == AnalyserFamily::Second;
}
// The measure sector of a type code (kDefaultMeasuresectorSize without a model).
qint64 measureSectorSizeOf(quint8 typeCode);

// The live window's facts of a type code (a code without a model: the basic
// frame set, a reply of 6 bytes, never polled).
bool usesExtendedLiveSet(quint8 typeCode);
int firmwareReplyLengthOf(quint8 typeCode);
// None for a type the live window never polls with the basic set.
std::optional<float> minimumLiveFirmwareOf(quint8 typeCode);
// Whether the measures of a type code can hold the direct values "S" and
// "A" (a code without a model: they can).
bool recordsSpeedAndAuxValues(quint8 typeCode);

// The pair of parameter definition files of a type code: "Meas.ini" and
// "Group.ini" for the models of the first family, "MeasHollin.ini" and
// "GroupHollin.ini" for those of the second and for codes without a model.
struct ParameterFiles {
    const char *measures;
    const char *groups;
};
ParameterFiles parameterFilesOf(quint8 typeCode);
