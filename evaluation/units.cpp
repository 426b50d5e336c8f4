/*
 * Holds the unit lists and converts gas, temperature and pressure values into the chosen unit, and
 * computes the oxygen reference factor and CO2 from O2. A unit is a position in its list; each
 * converter brings that position into range itself, then returns the number and hands back its
 * unit text and decimals. The oxygen functions take the code of the O2 reading and report trouble
 * through a code of their own, returning 0 with it. Only the pressure conversion relies on shared
 * state, a factor table it fills on first need.
 */
#include "evaluation/units.h"

#include "core/appstate.h"

#include <cmath>

namespace {

int inList(int position, int count)
{
    return position >= 0 && position < count ? position : 0;
}

float limitReference(float referenceO2)
{
    // Written as a negated comparison because NaN fails every comparison: a plain "less than 0"
    // test would let it through.
    if (!(referenceO2 >= 0.0f)) // also NaN
        return 0.0f;
    return referenceO2 > kMaxReferenceO2 ? kMaxReferenceO2 : referenceO2;
}

} // namespace

const QStringList &GasUnitTexts()
{
    static const QStringList texts{QStringLiteral("ppm"), QStringLiteral("mg/m3"),
                                   QStringLiteral("mg/KWh"), QStringLiteral("g/GJ")};
    return texts;
}

const QStringList &TempUnitTexts()
{
    static const QStringList texts{QStringLiteral("°C"), QStringLiteral("°F"), QStringLiteral("K")};
    return texts;
}

const QStringList &PressureUnitTexts()
{
    static const QStringList texts{
        QStringLiteral("hPa"),  QStringLiteral("mbar"), QStringLiteral("mmH2O"),
        QStringLiteral("inH2O"), QStringLiteral("g/cm2"), QStringLiteral("mmHg"),
        QStringLiteral("inHg"), QStringLiteral("matm"), QStringLiteral("psi"),
        QStringLiteral("psf")};
    return texts;
}

const QStringList &StackUnitTexts()
{
    static const QStringList texts{QStringLiteral("m"), QStringLiteral("cm"),
                                   QStringLiteral("feet"), QStringLiteral("inch")};
    return texts;
}

double StackUnitMetres(int unit)
{
    static const double metres[4] = {1.0, 0.01, 0.3048, 0.0254};
    return metres[inList(unit, 4)];
}

const QVector<EmissionUnit> &EmissionUnits()
{
    // The factors start from mg/s: 1 mg/s is 3600 mg/h, so 3.6 g/h or 0.0036 Kg/h, and divided by
    // 28.3495 g it gives about 0.127 for the last unit. The first factor is a float widened to
    // double, so it differs slightly from the double 0.00006.
    static const QVector<EmissionUnit> units{
        {QStringLiteral("Kg/min"), QStringLiteral("Kg/min"), 2, double(0.00006f)},
        {QStringLiteral("Kg/h"), QStringLiteral("Kg/h"), 4, 0.0036},
        {QStringLiteral("g/h"), QStringLiteral("g/h"), 1, 3.6},
        {QStringLiteral("Lbs/m"), QStringLiteral("Lbs/min"), 2, 0.000132276},
        {QStringLiteral("Lbs/h"), QStringLiteral("Lbs/h"), 4, 0.00793656},
        {QStringLiteral("once/h"), QStringLiteral("Onc/h"), 1, 3.6 / 28.3495},
    };
    return units;
}

QStringList EmissionUnitItems()
{
    QStringList items;
    for (const EmissionUnit &u : EmissionUnits())
        items << u.item;
    return items;
}

UnitOptions NormalizedUnitOptions(UnitOptions o)
{
    // The bounds come from the lists themselves, so a unit added to a list is accepted here
    // without further change.
    o.unitCO = qint16(inList(o.unitCO, int(GasUnitTexts().size())));
    o.unitOth = qint16(inList(o.unitOth, int(GasUnitTexts().size())));
    o.unitTemp = qint16(inList(o.unitTemp, int(TempUnitTexts().size())));
    o.unitPress = qint16(inList(o.unitPress, int(PressureUnitTexts().size())));
    o.unitEmessi = qint16(inList(o.unitEmessi, int(EmissionUnits().size())));
    o.umCamino = qint16(inList(o.umCamino, int(StackUnitTexts().size())));
    if (o.decimals > 1)
        o.decimals = 0;
    o.refO2[0] = limitReference(o.refO2[0]);
    o.refO2[1] = limitReference(o.refO2[1]);
    return o;
}

float ConvertGasUnit(float ppm, float factor, int unit, const FuelCoefficients &fuel,
                     quint8 baseDecimals, quint8 &decimals, QString &unitText)
{
    unit = inList(unit, int(GasUnitTexts().size()));
    unitText = GasUnitTexts().at(unit);
    decimals = baseDecimals;
    switch (unit) {
    case 1: return float(double(ppm) * factor);
    // 1 g/GJ equals 3.6 mg/kWh, since 1 kWh is 3.6 MJ; hence this is the g/GJ result times 3.6.
    // The product is formed in double and rounded to float once.
    case 2: return float(double(ppm) * factor * fuel.Parfgj * 3.6);
    case 3:
        decimals = 1;
        return float(double(ppm) * factor * fuel.Parfgj);
    default: return ppm;
    }
}

float ConvertTempUnit(float celsius, int unit, quint8 &decimals, QString &unitText)
{
    unit = inList(unit, int(TempUnitTexts().size()));
    unitText = TempUnitTexts().at(unit);
    decimals = 1;
    switch (unit) {
    case 1: return float(double(celsius) * 9.0 / 5.0 + 32.0);
    case 2: return float(double(celsius) + 273.15);
    default: return celsius;
    }
}

float ConvertPressureUnit(float hPa, int unit, quint8 &decimals, QString &unitText)
{
    static const quint8 unitDecimals[10] = {2, 2, 1, 3, 2, 3, 4, 2, 4, 2};
    unit = inList(unit, int(PressureUnitTexts().size()));
    unitText = PressureUnitTexts().at(unit);
    decimals = unitDecimals[unit];
    // A zero in the first entry, the hPa factor, is the sign of an unfilled table, so that entry
    // must be non-zero once filled.
    if (gPressureFactors[0] == 0.0f) // not filled yet: the table is fixed, fill it
        FillPressureFactors();
    return float(double(hPa) * double(gPressureFactors[unit]));
}

double O2RefFactor(ValueErrorCode &code, float o2, ValueErrorCode o2Code, float referenceO2)
{
    // This overwrites an error already in code, whereas the limit below goes through setFirstError
    // and keeps the earlier one.
    if (o2Code != valuecode::Valid) {
        code = valuecode::O2Invalid;
        return 0.0;
    }
    // Stopping at 20 also keeps the divisor below from reaching zero: for lower readings it stays
    // above 0.95.
    if (o2 >= 20.0f) {
        setFirstError(code, valuecode::O2Limit);
        return 0.0;
    }
    // With a reference of 3 and a measured O2 of 5 the factor is 17.95 / 15.95, about 1.125.
    const float r = float(20.95 - double(limitReference(referenceO2)));
    return double(r) / (20.95 - double(o2));
}

double CalcCo2FromO2(ValueErrorCode &code, float o2, ValueErrorCode o2Code,
                     const FuelCoefficients &fuel)
{
    if (o2Code != valuecode::Valid) {
        setFirstError(code, valuecode::O2Invalid);
        return 0.0;
    }
    const float d = float(20.95 - double(o2));
    if (d < 0.0f)
        return 0.0;
    // With O2 at 5 and Parco2max at 12 this gives 15.95 / 20.95 x 12, about 9.14.
    return double(d) / 20.95 * double(fuel.Parco2max);
}

StoredValue Co2FromO2Reading(const StoredValue &o2, const FuelCoefficients &fuel)
{
    StoredValue co2;
    ValueErrorCode code = valuecode::Valid;
    // An O2 that is not stored is passed on as an error, so CalcCo2FromO2 answers with O2Invalid,
    // not with NoMeasure.
    const ValueErrorCode o2Code = o2.stored ? o2.code : valuecode::NoMeasure;
    co2.value = float(CalcCo2FromO2(code, o2.value, o2Code, fuel));
    // The fuel is judged last and outweighs an O2 error; the result is marked stored either way,
    // so the code is what tells the reader.
    co2.code = fuel.usable ? code : valuecode::NoMeasure;
    co2.stored = true;
    return co2;
}

float ClampPercent(float value)
{
    // NaN fails both comparisons and comes back as NaN.
    if (value > 100.0f)
        return 100.0f;
    if (value < 0.0f)
        return 0.0f;
    return value;
}
