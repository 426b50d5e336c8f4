#pragma once

#include "analyser/models.h"
#include "analyser/records.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The records of an analyser's memory decoded once into plain values: the
// configuration and calibration values a download reads, the tags and the
// measures of their chains. The layout they come from is in records.h; the
// import (transfer/import.h) maps these values to rows of Gas.mdb and lines
// of LastFile.csv and reads no byte itself.

// ---- configuration and calibration ---------------------------------------

// Settings of one auxiliary input of a second-family analyser, from its
// record in the configuration sector and its zero and gain in the
// calibration sector.
struct AuxConfig {
    quint8 inputType = 0;
    quint8 decimals = 0;
    float scaleStart = 0;
    float scaleEnd = 0;
    QString text1; // 8 characters as read, not cut at a zero byte
    QString text2; // 6 characters as read
    quint8 unitCode = 0;
    float zero = 0;
    float gain = 0;
    bool valid = false;
};

// What a download read from the analyser's calibration and configuration
// sectors, stored with every analysis of that download.
struct AnalyserSettings {
    std::array<quint8, 10> cellCodes{};   // gas code of cell 1 to 10
    std::array<QString, 2> auxUnits;      // unit text of auxiliary input 1 and 2
    std::array<quint8, 2> auxDecimals{};  // decimals of auxiliary input 1 and 2
    std::array<AuxConfig, 2> aux;         // second family only
    float no2Share = 0;                   // "Perc NO2 into NOx"
    // Second family: the byte that says where the two auxiliary values of a
    // measure go (configuration offset 395). The first family has none.
    std::optional<quint8> trhAux;
};

// ---- the memory a download reads -------------------------------------------

struct AnalyserMemory {
    QByteArray tagImage;       // the whole tag sector
    QByteArray measureImage;   // the whole measure sector; bytes not read stay 0
    qint64 measureBytesRead = 0; // read from the start of the sector on
    // Measure slots past that part, read whole because a tag's chain of
    // measures reaches them (a slot marked free among used ones ends the
    // read of the sector).
    QList<qint32> measureSlotsBeyond;
    AnalyserSettings settings;

    // The part of the measure sector that was read from its start.
    QByteArray measuresRead() const { return measureImage.left(qsizetype(measureBytesRead)); }
};

// ---- tag and measure --------------------------------------------------------

// What a tag holds for its plant, its boiler and its analysis, alike in
// both families. Texts are cut at their first zero byte and to 16
// characters.
struct TagValues {
    QString plant;
    QString boiler;
    QString shortName;
    QString shortAddress;
    QString shortCity;
    QString telephone;
    QString operatorName;
    float param200 = 0;
    std::array<qint16, 8> param205to212{};
    quint8 leakType = 0;
    quint8 leakLength = 0;
    quint8 leakDiameter = 0;
    quint8 fuel = 0;
    qint16 refO2CO = 0;     // tenths of a percent
    qint16 refO2Others = 0; // tenths of a percent
    qint16 param201 = 0;
    qint16 param202 = 0;
    quint8 param203 = 0;
    quint8 param204 = 0;
    quint8 param213 = 0;
    quint8 param214 = 0;
    quint8 param215 = 0;
    quint8 param216 = 0;
    quint8 param217 = 0;
};

// One tag slot as decoded: a boiler prepared for a visit.
struct TagRecord : TagValues {
    qint16 slot = 0;
    quint16 firstMeasure = 0; // 65535: no measure
    // Second family: analysis values kept in the tag (the first family keeps
    // them in the tag's first measure).
    quint8 param218 = 0;
    quint8 param219 = 0;
    quint8 param220 = 0;
    float param221 = 0;
};

// What a measure holds, the places of both families side by side. Gas
// values and the other singles are the analyser's coded values (see
// AnalyserCodec::Getmeasfloat).
struct MeasureValues {
    // Gas 1 to Gas 9. The first family measures no Gas 6 (param223 takes its
    // place), and its tag's first measure holds no Gas 5 (param221 of the
    // analysis takes its place).
    std::array<float, 9> gas{};
    // First family.
    float param223 = 0;
    qint16 param222 = 0; // signed byte
    float param253 = 0;
    float param252 = 0;
    // Second family.
    qint16 param247 = 0; // signed byte
    qint16 param248 = 0; // tenths
    qint16 param246 = 0; // tenths
    qint16 aux1 = 0;
    qint16 aux2 = 0;
    // Both.
    float param80 = 0;
    qint16 param60 = 0; // tenths
    qint16 param61 = 0; // tenths
};

// One measure slot as decoded.
struct MeasureRecord : MeasureValues {
    qint32 slot = 0;
    // The record's day, month, year, hour and minute; with the second
    // family's seconds when the record has them (a seconds byte up to 60).
    QDateTime when;
    bool hasSeconds = false;
    // First family, first measure of a tag: the analysis values kept there
    // (signed bytes; a negative one means "no value").
    float param221 = 0;
    std::array<qint16, 3> param218to220{};
};

// A tag slot that holds a tag with at least one measure, as a download
// brings it.
struct DownloadedTag {
    TagRecord tag;
    // The date of the tag's first measure (seconds 0): the starting date of
    // its analysis.
    QDateTime startingDate;
    // Its chain of measures in order; empty when the chain is broken.
    QList<MeasureRecord> measures;
    // Why the chain cannot be stored; kind None when it can.
    ChainFault chainFault;
};

// Everything a download brings, decoded: the analyser's model and settings
// and the tags that hold measures, in slot order.
struct DownloadedAnalyses {
    quint8 typeCode = 0;
    AnalyserFamily family = AnalyserFamily::First;
    AnalyserSettings settings;
    QList<DownloadedTag> tags;
};

// ---- fuel table ---------------------------------------------------------------

// One fuel of the analyser's fuel table: a slot of the configuration sector.
// Boilers name their fuel by its number, which is the slot's index.
struct FuelRecord {
    int number = 0;    // the slot, 0 to 9
    QString name;      // up to 16 characters, as read
    // False when the name is empty, blank or holds characters that are no
    // text: the fuel gets a readable name of its number where it is stored.
    bool readableName = true;
    quint8 formulaType = 0;
    float park1 = 0;
    float park2 = 0;
    float parkl = 0;
    float parco2max = 0;
    float parfgj = 0;
    float parkgross = 0;
    float parknet = 0;
    float parh = 0;
    float parmh2o = 0;
    float parQgross = 0;
    float parQnet = 0;

    // Whether every coefficient is a number within kFuelCoefficientLimit. A
    // fuel with one that is not is kept as the analyser holds it; the
    // calculations refuse it.
    bool usableCoefficients() const;
};

// The largest coefficient, either sign, a fuel can have (the widest field
// of the program's fuel table takes 99999.999).
inline constexpr double kFuelCoefficientLimit = 99999.999;

// What the fuel slots of a configuration sector hold: every slot, in slot
// order and under its own number, up to the first slot marked free (formula
// type 255), which ends the table. A slot whose name cannot be read or whose
// coefficients cannot be used is a fuel all the same, so that the numbers
// stay those the analyser gives its fuels.
struct FuelTable {
    QList<FuelRecord> fuels;
};

// The fuel table of a whole configuration sector image. An image shorter
// than the fuel slots raises an index error.
FuelTable decodeFuelTable(const QByteArray &configImage);

// ---- decoding ---------------------------------------------------------------

// Whether tag slot n of the tag image holds a tag.
bool holdsTag(const QByteArray &tagImage, qint16 n);
// Tag slot n. Reading outside the image raises an index error.
TagRecord decodeTag(const QByteArray &tagImage, qint16 n, AnalyserFamily family);
// Measure slot n; firstOfTag: the first measure of a tag's chain. Reading
// outside the image raises an index error.
MeasureRecord decodeMeasure(const QByteArray &measureImage, qint32 n, AnalyserFamily family,
                            bool firstOfTag);

// Decodes what a download read from an analyser of the model: every tag
// slot that holds a tag with a first measure, its chain checked against the
// measure slots that were read and against the other tags' chains
// (followMeasureChains). A tag image shorter than the tag sector
// raises an index error.
DownloadedAnalyses decodeDownload(const KelvraModel &model, const AnalyserMemory &memory);
