#pragma once

#include "evaluation/fuel.h"
#include "evaluation/storedvalues.h"
#include "evaluation/valuecodes.h"

// The combustion values no analyser cell measures, computed from the stored
// gases, the flue-gas and ambient temperatures and the fuel's coefficients.
// Each function puts a code instead of a value when its inputs make the
// value impossible: 1 for invalid or impossible inputs, 7 for O2 of 20 % or
// more, 13 for an invalid O2, 14 for an empty stored temperature or a
// failed computation (a division by zero ...). The first error wins, except
// that a failed computation always shows 14.

// The inputs shared by the values of one measure.
struct CombustionInputs {
    float o2 = 0;
    ValueErrorCode o2Code = valuecode::Valid;
    float tgas = 0; // flue gas, °C
    float tamb = 0; // ambient (combustion air), °C
    ValueErrorCode tgasCode = valuecode::Valid;
    ValueErrorCode tambCode = valuecode::Valid;
    // A temperature field is empty: the values that need the temperatures
    // show "No measure"; the others are computed.
    bool temperatureMissing = false;
    float dT = 0;                 // tgas - tamb; 0 while a temperature is invalid
    bool temperatureFlag = false; // a temperature is invalid
    float coPpm = 0;
    float coPercent = 0;
    ValueErrorCode coCode = valuecode::Valid;
    float co2 = 0; // %, measured or computed from O2
    ValueErrorCode co2Code = valuecode::Valid;
};

// Builds the inputs from the readings of one measure: O2 (gas 1), the two
// temperatures (not stored = empty field), CO in ppm (gas 2), CO in % (gas
// 3, used when gas 2 is not valid) and measured CO2 (gas 15, computed from
// O2 with the fuel's CO2max when the analysis has no such cell).
CombustionInputs MakeCombustionInputs(const StoredValue &o2, const StoredValue &tgas,
                                      const StoredValue &tamb, const StoredValue &coPpm,
                                      const StoredValue &coPercent, const StoredValue &co2,
                                      const FuelCoefficients &fuel);

// A computed value with its code.
struct CalcValue {
    float value = 0;
    ValueErrorCode code = valuecode::Valid;
};

// Air index (code 129): k x Parkl + 1, and excess air in % (130):
// k x Parkl x 100, with k = 20.95 / (20.95 - O2) - 1.
CalcValue AirIndex(const CombustionInputs &in, const FuelCoefficients &fuel);
CalcValue ExcessAir(const CombustionInputs &in, const FuelCoefficients &fuel);

// The efficiencies and losses of the fuel's formula type, by the codes of
// the cells that show them.
struct Efficiencies {
    float eff131 = 0; // net efficiency (type 3), the Siegert efficiency (types 0 to 2)
    float eff152 = 0; // efficiency with the condensation gain
    float eff132 = 0;
    float loss133 = 0;
    float loss134 = 0;
    ValueErrorCode code = valuecode::Valid;
    float valueOf(quint8 cellCode) const;
};
// Every efficiency is limited to 0 .. 100 % plus the condensation gain it
// includes (0 when none); every loss to 0 .. 100 %.
Efficiencies ComputeEfficiencies(const CombustionInputs &in, const FuelCoefficients &fuel);

// The condensation gain of formula types 0 and 1 at the flue-gas
// temperature t and the O2: Parfgj x H x F, 0 unless positive with O2 up to
// 15 %.
double CondensationGain(double t, float o2, const FuelCoefficients &fuel);

// Temperature difference (135) in the temperature unit: both temperatures
// converted and rounded to the decimal shown, then subtracted; code 1 when a
// temperature is invalid.
CalcValue TemperatureDifference(const CombustionInputs &in, int tempUnit);

// CO/CO2 ratios: CO % / CO2 x Parco2max (136) and x 100 (137).
CalcValue CoCo2RatioMax(const CombustionInputs &in, const FuelCoefficients &fuel);
CalcValue CoCo2RatioPercent(const CombustionInputs &in);

// NOx in ppm from NO and NO2 (ppm, each with its code; code 15: no cell) and
// the share of NO2 in NOx in %: NO + NO2 with an NO2 cell, otherwise
// NO x 100 / (100 - share). Code 14 ("No measure") when an input it needs
// has no measure (an empty field); code 1 when an input is invalid or the
// share is outside 0 .. 100 %.
CalcValue NoxPpm(const StoredValue &no, const StoredValue &no2, float no2SharePercent);
