#pragma once

#include <QString>
#include <QVector>

// One parameter of a parameter definition file: a gas, a temperature, a
// pressure, a computed value or an emission, named by its one-byte code.
// The text "param:" followed by the code is at once its translation key,
// its database column and the data field of the grid column that shows it.
struct ParamDef {
    QString Name;     // translated "param:<code>", the file's key as default
    quint8 Number = 0;
    QString Kind;     // "G", "X", "R", "I", "D", "C", "E"
    QString Unit;     // unit text; for kind "D" the sub-kind "T", "P", "PI", "S", "A"
    float Factor = 0; // ppm -> mg/m3 factor of a gas
    qint16 RefFlag = 0; // 1 referred to the reference O2 for CO, 2 to that of the others
    double RangeMin = 0; // measure table only: chart limits, -1000 = automatic
    double RangeMax = 0;
};

// A parameter table: the entries of the file in file order, followed by one
// spare empty entry (code 0, empty texts), so that an n-entry table has the
// indices 0 to n.
using ParamTable = QVector<ParamDef>;

// The tables of the analyser family in use and their entry counts.
extern ParamTable gMeasParams;
extern ParamTable gGroupParams;
extern qint16 gMeasParamCount;
extern qint16 gGroupParamCount;
// Their files (names only, in the program folder).
extern QString gMeasIniFile;
extern QString gGroupIniFile;

// Reload one table from section "Parameters" of its current file. False when
// the file is missing, its section is missing or empty, or an entry is
// malformed (no "=", fewer than five fields, a code that is no number from 0
// to 255); the table is then left as it was. The measure loader also reads
// each entry's chart limits from the settings store ("Parameter Range",
// "<name>!Max" and "<name>!Min", defaults from DefaultParamRange).
bool LoadMeasParameters();
bool LoadGroupParameters();

// Parses the entries of a "Parameters" section ("key=value" texts) into a
// table with its spare entry; false (and the table untouched) when an entry
// is malformed or there is none. withRanges reads the chart limits.
bool ParseParamEntries(const QStringList &entries, bool withRanges, ParamTable &table);

// The built-in chart limit of a display name: which 1 gives the maximum,
// any other value the minimum; -1000 (automatic) for names it does not know.
double DefaultParamRange(const QString &displayName, int which);

// ---- what the program knows of the codes (data/params/README.md) -----------

// The end of a chart range that stands for an automatic range.
inline constexpr double kAutomaticParamRange = -1000;

// The chart range of a measure parameter as its table entry holds it
// (RangeMin .. RangeMax: the stored range, or the built-in default of its
// name): automatic when either end is kAutomaticParamRange.
struct ParamRange {
    double min = kAutomaticParamRange;
    double max = kAutomaticParamRange;

    bool automatic() const { return min == kAutomaticParamRange || max == kAutomaticParamRange; }
    // The point `share` (0 to 1) of the way from min to max.
    double at(double share) const { return min + (max - min) * share; }
    // The value kept within the range, whichever way round its ends are.
    double clamp(double value) const;
};
ParamRange RangeOf(const ParamDef &def);

// The groups of measure parameters that the column chooser switches
// together, by code: the gases (1 to 16, 22, 23, 24 and NOx, 138) and the
// emission mass flows (140 to 150).
bool IsGasParameter(quint8 code);
bool IsEmissionParameter(quint8 code);

// Index of the first entry with this code, the spare entry included:
// FindParamIndex gives 0 and ParamIndexOf -1 when none has it.
int FindParamIndex(quint8 code, const ParamTable &table);
int ParamIndexOf(quint8 code, const ParamTable &table);
// Name of the entry FindParamIndex gives (the first entry's for an unknown code).
QString ParamNameOf(quint8 code, const ParamTable &table);

// The code of a column bound to a "param:" field: its data field from the
// seventh character on, as a byte. Raises error 13 when that is no number
// and 6 when it does not fit a byte. (ParamNumberOfColumn, for a grid
// column, is in ui/gridlayout.h.)
quint8 ParamNumberOfField(const QString &dataField);

// ---- the parameter files of an analyser --------------------------------------

// Sets gMeasIniFile and gGroupIniFile to the pair of files of the code's
// family, as the model table names them (analyser/models.h).
void SelectParameterFiles(quint8 typeCode);

// The start-up pair: "Meas.ini" and "Group.ini".
void ResetParameterFiles();
