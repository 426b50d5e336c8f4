/*
 * Fills the measure and group parameter tables from ini files and answers questions about
 * parameter codes. A load takes its file name from a global, passes the section's entries through
 * ParseParamEntries and replaces table and count only when the whole section parsed.
 * SelectParameterFiles and ResetParameterFiles change the names alone, so a load has to follow
 * before the tables match them. The lookups take the table as an argument and work on either one.
 */
#include "core/params.h"
#include "analyser/models.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

ParamTable gMeasParams;
ParamTable gGroupParams;
qint16 gMeasParamCount = 0;
qint16 gGroupParamCount = 0;
QString gMeasIniFile = QStringLiteral("Meas.ini");
QString gGroupIniFile = QStringLiteral("Group.ini");

namespace {

const QString kSection = QStringLiteral("Parameters");

// A whole number 0 to 255 written in decimal (blanks around it allowed).
bool parseCode(const QString &text, quint8 &code)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // toInt clears ok for a number too large for int as well; 255 passes and 256 fails, so the
    // cast cannot wrap.
    if (!ok || v < 0 || v > 255)
        return false;
    code = quint8(v);
    return true;
}

// A chart limit from the settings store; a stored text that is no number
// gives the built-in default.
double storedRange(const QString &name, int which)
{
    const double fallback = DefaultParamRange(name, which);
    const QString key = name + (which == 1 ? QStringLiteral("!Max") : QStringLiteral("!Min"));
    const QString stored = platform::settings::read(QStringLiteral("Parameter Range"), key, QString());
    if (stored.isEmpty())
        return fallback;
    bool ok = false;
    const double v = localeNumber(stored, &ok);
    return ok ? v : fallback;
}

bool loadTable(const QString &fileName, bool withRanges, ParamTable &table, qint16 &count)
{
    const QString path = AddBackslash(platform::programFolder()) + fileName;
    if (!QFileInfo(path).isFile())
        return false;
    ParamTable loaded;
    if (!ParseParamEntries(platform::readIniSection(path, kSection), withRanges, loaded))
        return false;
    table = loaded;
    // The spare entry is left out of the count: a file of 40 entries gives a table of 41 and a
    // count of 40.
    count = qint16(loaded.size() - 1);
    return true;
}

} // namespace

bool ParseParamEntries(const QStringList &entries, bool withRanges, ParamTable &table)
{
    ParamTable out;
    for (const QString &entry : entries) {
        if (entry.isEmpty())
            continue;
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString key = entry.left(eq);
        // Empty pieces are dropped, so no field may be empty.
        const QStringList fields = entry.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // "1,G,,2,0" splits into four pieces and fails; pieces past the fifth are ignored.
        if (fields.size() < 5)
            return false;
        ParamDef def;
        if (!parseCode(fields.at(0), def.Number))
            return false;
        def.Name = T(QStringLiteral("param:%1").arg(def.Number), key);
        def.Kind = fields.at(1);
        def.Unit = fields.at(2);
        def.Factor = float(leadingNumber(fields.at(3)));
        def.RefFlag = qint16(std::lround(leadingNumber(fields.at(4))));
        if (withRanges) {
            // The translated name is part of the settings key, so Name has to be set before the
            // limits are read.
            def.RangeMax = storedRange(def.Name, 1);
            def.RangeMin = storedRange(def.Name, 0);
        }
        out.append(def);
    }
    if (out.isEmpty())
        return false;
    out.append(ParamDef()); // the spare last entry
    table = out;
    return true;
}

bool LoadMeasParameters()
{
    return loadTable(gMeasIniFile, true, gMeasParams, gMeasParamCount);
}

bool LoadGroupParameters()
{
    return loadTable(gGroupIniFile, false, gGroupParams, gGroupParamCount);
}

double DefaultParamRange(const QString &displayName, int which)
{
    struct Range {
        const char *name;
        double max;
        double min;
    };
    // Names compare exactly; English, Italian and French names of the same
    // quantity stand side by side.
    static const Range ranges[] = {
        {"O2", 25, 0},          {"CO", 8000, 0},        {"NO", 4000, 0},
        {"NO2", 1000, 0},       {"CO%", 10, 0},         {"SO2", 4000, 0},
        {"CxHy", 5, 0},         {"CO2Ir", 20, 0},       {"HCIr", 15000, 0},
        {"COIr", 2500, 0},      {"COIr%", 15, 0},       {"Tgas", 999.9, 0},
        {"Tfumi", 999.9, 0},    {"Tgaz", 999.9, 0},     {"Tdiff", 999.9, 0},
        {"Tamb", 99.9, -10},    {"Ta", 99.9, -10},      {"Draugth", 150, -150},
        {"CO2", 99.9, 0},       {"EoA 1", -1000, 1},    {"EoA 2", -1000, 1},
        {"Eff. nett", 99.9, 1}, {"Eff. gross", 99.9, 1}, {"Eff. cond", 99.9, 1},
        {"Vgas", 99.9, 0},      {"NOx", 4000, 0},       {"H2", 2000, 0},
    };
    // The maximum of "EoA 1" is -1000, which makes its range automatic although its minimum is 1.
    for (const Range &r : ranges)
        if (displayName == QLatin1String(r.name))
            return which == 1 ? r.max : r.min;
    return -1000;
}

double ParamRange::clamp(double value) const
{
    // std::clamp needs its lower bound first, so the ends are sorted: a range from 150 to -150
    // turns 200 into 150. Automatic ranges get no special treatment; with both ends at -1000, 20
    // becomes -1000, so test automatic() first.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

ParamRange RangeOf(const ParamDef &def)
{
    return ParamRange{def.RangeMin, def.RangeMax};
}

bool IsGasParameter(quint8 code)
{
    return (code >= 1 && code <= 16) || code == 22 || code == 23 || code == 24 || code == 138;
}

bool IsEmissionParameter(quint8 code)
{
    return code >= 140 && code <= 150;
}

int ParamIndexOf(quint8 code, const ParamTable &table)
{
    // The spare entry has code 0, so in a table of three entries, none of them with code 0,
    // looking up 0 gives index 3 instead of -1.
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).Number == code)
            return i;
    return -1;
}

int FindParamIndex(quint8 code, const ParamTable &table)
{
    const int i = ParamIndexOf(code, table);
    // An unknown code gives the same 0 as a match on the first entry; use ParamIndexOf to tell
    // them apart.
    return i < 0 ? 0 : i;
}

QString ParamNameOf(quint8 code, const ParamTable &table)
{
    // FindParamIndex gives 0 even for an empty table, where at(0) would be out of bounds.
    if (table.isEmpty())
        return QString();
    return table.at(FindParamIndex(code, table)).Name;
}

quint8 ParamNumberOfField(const QString &dataField)
{
    // Skips the six characters of "param:", so "param:138" leaves "138".
    const QString digits = dataField.mid(6).trimmed();
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok)
        raiseError(13, QStringLiteral("Type mismatch"));
    // Rounding comes before the range test: 255.4 gives 255, while 255.5 becomes 256 and raises
    // the overflow.
    const long rounded = std::lround(v);
    if (rounded < 0 || rounded > 255)
        raiseError(6, QStringLiteral("Overflow"));
    return quint8(rounded);
}

void SelectParameterFiles(quint8 typeCode)
{
    const ParameterFiles files = parameterFilesOf(typeCode);
    gMeasIniFile = QString::fromLatin1(files.measures);
    gGroupIniFile = QString::fromLatin1(files.groups);
}

void ResetParameterFiles()
{
    gMeasIniFile = QStringLiteral("Meas.ini");
    gGroupIniFile = QStringLiteral("Group.ini");
}
