/*
 * Turns a parameter table into column descriptions, in table order, and words the captions of the
 * two auxiliary inputs from an analysis row. MakeSheetColumns asks AuxCaptions first and falls
 * back to the parameter's name when that gives an empty text. Visibility and the other flags keep
 * their defaults here.
 */
#include "evaluation/sheetcolumns.h"

#include "evaluation/storedvalues.h"

namespace {

// The analyser's names, by input type and by unit code.
const char *const kTypeNames[] = {"No Gas", "O2",     "CO",  "CO%", "H2",  "NO",    "NO2",
                                  "SO2",    "CxHy_100", "CxHy_5", "HCN", "HCL", "H2S", "NH3",
                                  "CL2",    "Speed",  "Temp", "Press", "Unknown"};
const char *const kUnitNames[] = {"ppm",  "mg/m3", "mg/kWh", "g_GJ", "%",    "g/m3",
                                  "g/kWh", "C/deg", "C°",     "F°",   "hPa",  "mBar",
                                  "mmWc", "inWc",  "Speed",  "Unknown"};
// Counted from the array, so a new name must go before "Unknown": the last entry is the fallback,
// and the position is the code.
constexpr int kTypeCount = int(sizeof kTypeNames / sizeof kTypeNames[0]);
constexpr int kUnitCount = int(sizeof kUnitNames / sizeof kUnitNames[0]);

QString nameIn(const char *const *names, int count, int index)
{
    // Both -1 and an index past the end give the last name. The degree signs in the unit names
    // need the UTF-8 reading.
    return QString::fromUtf8(names[index >= 0 && index < count ? index : count - 1]);
}

} // namespace

QString SheetColumn::tag() const
{
    return never ? kNeverTag : QString();
}

QString AuxInputTypeName(int type)
{
    return nameIn(kTypeNames, kTypeCount, type);
}

QString AuxInputUnitName(int unit)
{
    return nameIn(kUnitNames, kUnitCount, unit);
}

AuxCaptions AuxCaptions::ofAnalysis(const DataRow &analysis)
{
    AuxCaptions c;
    c.active_ = true;
    AuxConfig inputs[2];
    AuxInputsOfAnalysis(analysis, inputs[0], inputs[1]);
    // Slot 0 is input 1 (code 253) and slot 1 is input 2 (code 252), the order captionOf relies
    // on.
    for (int k = 0; k < 2; ++k) {
        const QString head = QStringLiteral("[Aux %1] - ").arg(k + 1);
        c.captions_[k] = inputs[k].valid ? head + AuxInputTypeName(inputs[k].inputType)
                                               + QStringLiteral(" - ")
                                               + AuxInputUnitName(inputs[k].unitCode)
                                         : head + QStringLiteral("No Meas");
    }
    return c;
}

QString AuxCaptions::captionOf(quint8 code) const
{
    if (!active_ || !IsAuxInputCode(code))
        return QString();
    return captions_[code == 253 ? 0 : 1];
}

bool IsAuxInputCode(quint8 code)
{
    return code == 253 || code == 252;
}

bool IsChecksGridCode(quint8 code)
{
    return code == 151 || (code >= 218 && code <= 221);
}

int SheetColumnCount(const ParamTable &table)
{
    // Only a last entry with both number 0 and an empty kind is left out; a table without one
    // counts in full.
    int count = int(table.size());
    if (count > 0 && table.last().Number == 0 && table.last().Kind.isEmpty())
        --count; // the spare entry
    return count;
}

QVector<SheetColumn> MakeSheetColumns(const ParamTable &table, const AuxCaptions &aux)
{
    QVector<SheetColumn> columns(SheetColumnCount(table));
    for (int i = 0; i < columns.size(); ++i) {
        SheetColumn &c = columns[i];
        c.code = table.at(i).Number;
        // The index tells columns apart even if two entries have the same code and so the same
        // data field.
        c.index = i;
        c.dataField = QStringLiteral("param:%1").arg(c.code);
        const QString auxCaption = aux.captionOf(c.code);
        c.caption = auxCaption.isEmpty() ? ParamNameOf(c.code, table) : auxCaption;
    }
    return columns;
}
