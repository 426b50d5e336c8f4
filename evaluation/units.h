#pragma once

#include "core/unitoptions.h"
#include "evaluation/fuel.h"
#include "evaluation/storedvalues.h"
#include "evaluation/valuecodes.h"

#include <QString>
#include <QStringList>

// Unit lists, unit conversions and the two oxygen procedures. The unit
// choices are list positions (UnitOptions); the texts of the lists are
// shown as they stand, untranslated.

// Gas units: 0 "ppm", 1 "mg/m3", 2 "mg/KWh", 3 "g/GJ".
const QStringList &GasUnitTexts();
// Temperature units: 0 "°C", 1 "°F", 2 "K".
const QStringList &TempUnitTexts();
// Pressure units: 0 "hPa", 1 "mbar", 2 "mmH2O", 3 "inH2O", 4 "g/cm2",
// 5 "mmHg", 6 "inHg", 7 "matm", 8 "psi", 9 "psf" (factors gPressureFactors).
const QStringList &PressureUnitTexts();
// Stack dimension units: 0 "m", 1 "cm", 2 "feet", 3 "inch".
const QStringList &StackUnitTexts();
// Metres per stack dimension unit.
double StackUnitMetres(int unit);

// Emission mass-flow units: the text of the units dialog's list, the unit
// text of a cell, its decimals and the factor that turns mg/s into it.
struct EmissionUnit {
    QString item;
    QString cellText;
    quint8 decimals;
    double factor;
};
// 0 "Kg/min", 1 "Kg/h", 2 "g/h", 3 "Lbs/m", 4 "Lbs/h", 5 "once/h".
const QVector<EmissionUnit> &EmissionUnits();
QStringList EmissionUnitItems();

// The options with every choice inside its list: a position outside its
// list (a hand-edited store) becomes the default (position 0, 0 decimals),
// and each reference oxygen is limited to 0..kMaxReferenceO2. The fuel is
// left as it is: a number without a fuel (-1 for none chosen) stays one,
// and the values that need a fuel then show "No measure".
UnitOptions NormalizedUnitOptions(UnitOptions options);

// A concentration in ppm in the gas unit: 0 unchanged, 1 x factor (the
// gas's ppm -> mg/m3 factor), 2 x factor x Parfgj x 3.6, 3 x factor x
// Parfgj. decimals: baseDecimals, but 1 for g/GJ; unitText: the unit's text.
// A position outside the list is taken as ppm.
float ConvertGasUnit(float ppm, float factor, int unit, const FuelCoefficients &fuel,
                     quint8 baseDecimals, quint8 &decimals, QString &unitText);
// A temperature in °C in the temperature unit (1 decimal); a position
// outside the list is taken as °C.
float ConvertTempUnit(float celsius, int unit, quint8 &decimals, QString &unitText);
// A pressure in hPa in the pressure unit, with the unit's decimals (hPa,
// mbar, g/cm2, matm, psf 2; inH2O, mmHg 3; inHg, psi 4; mmH2O 1); a position
// outside the list is taken as hPa.
float ConvertPressureUnit(float hPa, int unit, quint8 &decimals, QString &unitText);

// The factor that refers a concentration to the reference oxygen:
// (20.95 - reference) / (20.95 - O2). An invalid O2 sets code 13 whatever
// the code held; O2 of 20 % or more sets code 7 (first error wins); both
// give 0. The reference is limited to 0..20 %.
double O2RefFactor(ValueErrorCode &code, float o2, ValueErrorCode o2Code, float referenceO2);

// CO2 in % computed from O2: (20.95 - O2) / 20.95 x Parco2max. An invalid
// O2 gives 0 and code 13 (first error wins); O2 above 20.95 gives 0 with the
// code unchanged.
double CalcCo2FromO2(ValueErrorCode &code, float o2, ValueErrorCode o2Code,
                     const FuelCoefficients &fuel);

// CO2 computed from an O2 reading, as a reading (an unusable fuel gives code
// 14).
StoredValue Co2FromO2Reading(const StoredValue &o2, const FuelCoefficients &fuel);

// The value limited to 0..100.
float ClampPercent(float value);
