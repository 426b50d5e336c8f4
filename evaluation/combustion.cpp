/*
 * Turns a row's stored readings and a fuel's coefficients into air index, excess air, efficiencies
 * and losses, temperature difference, CO/CO2 ratios and NOx. MakeCombustionInputs settles the
 * readings and their codes first; most of the other functions take its result, while NoxPpm works
 * straight from stored values. ComputeEfficiencies checks the inputs, picks one of four models by
 * the fuel's FormulaType and returns an Efficiencies, from which valueOf reads one figure by cell
 * code. Errors travel as codes beside the values, and nothing is kept between calls.
 */
#include "evaluation/combustion.h"

#include "evaluation/guarded.h"
#include "evaluation/numbertext.h"
#include "evaluation/units.h"

#include <algorithm>

namespace {

float limit(float value, float low, float high)
{
    // A NaN fails both comparisons and comes back unchanged, so this bounds ordinary numbers but
    // does not filter failed arithmetic.
    return value < low ? low : (value > high ? high : value);
}

// An efficiency may exceed 100 % only by the condensation gain it includes.
float limitEfficiency(float value, double gain)
{
    // A gain of 6 raises the ceiling to 106; a negative gain counts as 0, so the ceiling does not
    // drop below 100.
    return limit(value, 0.0f, float(100.0 + std::max(gain, 0.0)));
}

float limitLoss(float value)
{
    return limit(value, 0.0f, 100.0f);
}

// The checks every O2-based value starts with; false when the value cannot
// be computed (the code then says why).
bool o2Usable(const CombustionInputs &in, ValueErrorCode &code)
{
    if (in.o2Code != valuecode::Valid) {
        setFirstError(code, valuecode::O2Invalid);
        return false;
    }
    // The level as the value's text reads: 19.999998 is "20". Only values that
    // close to 20 need the text.
    if (in.o2 >= 20.0f || (in.o2 > 19.999f && ShownSingle(in.o2) >= 20.0)) {
        // Stopping at 20 keeps the divisors 20.95 - O2 and 20.94 - O2 in the formulas above 0.9,
        // so they neither reach zero nor change sign.
        setFirstError(code, valuecode::O2Limit);
        return false;
    }
    return true;
}

// An unusable fuel and a failed calculation both end here, so a caller sees the same code for
// either.
CalcValue failed()
{
    return CalcValue{0.0f, valuecode::NoMeasure};
}

// Shared by AirIndex and ExcessAir, which differ only in scale and offset. With O2 10.475 and
// Parkl 1, k is 20.95 / 10.475 - 1 = 1, giving an index of 1 + 1 = 2 and an excess air of 100 %.
CalcValue airFactor(const CombustionInputs &in, const FuelCoefficients &fuel, double scale,
                    double offset)
{
    CalcValue out;
    if (!o2Usable(in, out.code))
        return out;
    if (!fuel.usable)
        return failed();
    Guarded g;
    const float k = g.single(g.div(20.95, 20.95 - double(in.o2)) - 1.0);
    out.value = g.single(double(k) * fuel.Parkl * scale + offset);
    return g.failed() ? failed() : out;
}

// Formula type 0: Siegert on CO2, with the condensation gain G.
Efficiencies siegertCo2(const CombustionInputs &in, const FuelCoefficients &f, Guarded &g)
{
    Efficiencies e;
    const double gain = CondensationGain(in.tgas, in.o2, f);
    // CO2 is the divisor of the loss below, so zero is refused here with CalcError instead of
    // surfacing as a failed division, which would give NoMeasure.
    if (in.co2 == 0.0f || in.temperatureFlag || in.co2Code != valuecode::Valid) {
        e.code = valuecode::CalcError;
        return e;
    }
    const float qA = g.single(g.div((double(f.Park2) * in.co2 + f.Park1) * in.dT, in.co2));
    // Parkgross is a number of percentage points in this model. With Parkgross 6, qA 7 and no
    // gain, x is 13, eff 87 and effG 93, so loss134 becomes 13 and loss133 becomes 7.
    const float x = g.single(double(f.Parkgross) + qA - gain);
    const float eff = g.single(100.0 - x);
    const float effG = g.single(double(f.Parkgross) + eff);
    e.eff132 = limitEfficiency(eff, gain);
    e.eff131 = e.eff152 = limitEfficiency(effG, gain);
    e.loss134 = limitLoss(100.0f - e.eff132);
    e.loss133 = limitLoss(100.0f - e.eff131);
    return e;
}

// Formula type 1: Siegert on O2, with the condensation gain G.
Efficiencies siegertO2(const CombustionInputs &in, const FuelCoefficients &f, Guarded &g)
{
    Efficiencies e;
    const double gain = CondensationGain(in.tgas, in.o2, f);
    if (in.o2Code != valuecode::Valid || in.temperatureFlag) {
        e.code = valuecode::CalcError;
        return e;
    }
    const float qA = g.single((g.div(f.Park1, 20.95 - double(in.o2)) + f.Park2) * in.dT);
    const float eff = g.single(100.0 - qA);
    const float effG = g.single(double(eff) + gain);
    const float loss = limitLoss(qA);
    // Here 131 leaves the condensation gain out and 152 includes it, unlike the other models,
    // where the two are equal. 132 has no value in this model and stays 0.
    e.eff131 = limitEfficiency(eff, 0.0);
    e.eff152 = limitEfficiency(effG, gain);
    e.eff132 = 0.0f;
    e.loss133 = loss;
    // Parkgross is a factor on the already limited loss here, not points to add as in type 0, so a
    // fuel's coefficients only fit its own FormulaType.
    e.loss134 = limitLoss(g.single(double(f.Parkgross) * loss));
    return e;
}

// Formula type 2: condensing, the gain from the dew point of the flue gas.
Efficiencies condensing(const CombustionInputs &in, const FuelCoefficients &f, Guarded &g)
{
    Efficiencies e;
    if (in.o2Code != valuecode::Valid || in.temperatureFlag) {
        e.code = valuecode::CalcError;
        return e;
    }
    const double a = g.div(90.01, in.co2);
    const double b = g.div(91.01, in.co2) + 1.693;
    const double x = g.div(b - a, b);
    const double dewPoint = g.div(2258.0, 6.0754 - g.log10(x)) - 273.0;
    double gain = 0.0;
    // A gain arises only when the flue gas is not warmer than the dew point; above it the gain
    // stays 0.
    if (!(g.single(dewPoint) < in.tgas)) {
        // The gas temperature enters the vapour pressure term capped at 59, while dT below still
        // uses the real temperatures.
        const double t = std::min(double(in.tgas), 59.0);
        const double ex = g.div(17.08085 * t, t + 234.175);
        gain = (g.div(a, 0.006 * g.exp(ex) - 1.0) + b) * (double(f.Parknet) * in.dT + f.Parh)
               * 0.833;
    }
    const float qA =
        g.single((double(f.Park1) * g.div(20.94, 20.94 - double(in.o2)) + f.Park2) * in.dT);
    // Parkgross is a fraction in this model: with 0.9 and qA 8, eff is 82 and effG is 82 / 0.9,
    // about 91.1.
    float eff = g.single(double(f.Parkgross) * 100.0 - qA);
    float effG = g.single(g.div(eff, f.Parkgross));
    // The gain is added only after effG has been derived from eff; adding it earlier would divide
    // the gain by Parkgross as well.
    eff = g.single(double(eff) + g.check(gain));
    effG = g.single(double(effG) + gain);
    e.eff131 = e.eff152 = limitEfficiency(eff, gain);
    e.eff132 = limitEfficiency(effG, gain);
    e.loss133 = limitLoss(qA);
    e.loss134 = limitLoss(g.single(g.div(qA, f.Parkgross)));
    return e;
}

// Formula type 3: gross and net efficiency with the hydrogen, moisture and
// CO losses.
Efficiencies grossNet(const CombustionInputs &in, const FuelCoefficients &f, Guarded &g)
{
    Efficiencies e;
    // Both divisors that come from the readings, CO2 and CO + CO2, are tested before use, and
    // every reading used in the sums must carry a valid code.
    if (in.co2 == 0.0f || in.temperatureFlag || in.co2Code != valuecode::Valid
        || in.coCode != valuecode::Valid || in.tgasCode != valuecode::Valid
        || in.tambCode != valuecode::Valid || float(in.coPercent + in.co2) == 0.0f) {
        e.code = valuecode::CalcError;
        return e;
    }
    // Water in the flue gas per unit of fuel: hydrogen burns to nine times its mass of water, and
    // the fuel's own moisture is added.
    const float w = g.single(9.0 * f.Parh + f.Parmh2o);
    const double q = 2.1 * in.tgas - 4.2 * in.tamb;
    // The CO loss rests on CO in %, which is the CO cell's ppm / 10000 or
    // the CO % cell when the ppm cell has no valid value.
    const double lco = g.div(double(f.Park1) * in.coPercent, double(in.coPercent) + in.co2);
    const float gross = g.single(
        100.0 - (g.div(g.div((q + 2488.0) * w, f.Parqgross), 1000.0)
                 + g.div(double(f.Parkgross) * in.dT, in.co2) + lco));
    // The CO loss was worked out for the gross basis, so it is rescaled by Parqgross / Parqnet
    // before it is taken off the net figure.
    const float net = g.single(100.0
                               - (g.div(g.div((q + 210.0) * w, f.Parqnet), 1000.0)
                                  + g.div(double(f.Parknet) * in.dT, in.co2)
                                  + g.div(double(f.Parqgross) * lco, f.Parqnet)));
    e.eff131 = e.eff152 = ClampPercent(net);
    e.eff132 = ClampPercent(gross);
    // Taken from the clamped efficiency, so 131 and 133 add up to 100 even when the net figure was
    // out of range.
    e.loss133 = 100.0f - e.eff131;
    e.loss134 = 0.0f;
    return e;
}

} // namespace

// Keeps two temperature states apart: temperatureMissing means an empty field and later gives
// NoMeasure, while temperatureFlag covers any code other than Valid and leads to CalcError in the
// models.
CombustionInputs MakeCombustionInputs(const StoredValue &o2, const StoredValue &tgas,
                                      const StoredValue &tamb, const StoredValue &coPpm,
                                      const StoredValue &coPercent, const StoredValue &co2,
                                      const FuelCoefficients &fuel)
{
    CombustionInputs in;
    in.o2 = o2.stored ? o2.value : 0.0f;
    in.o2Code = o2.stored ? o2.code : valuecode::NoMeasure;
    auto temperature = [&](const StoredValue &t, float &value, ValueErrorCode &code) {
        if (!t.stored) {
            in.temperatureMissing = true;
            code = valuecode::NoMeasure;
            value = 0.0f;
        } else {
            code = t.code;
            value = t.value;
        }
    };
    temperature(tgas, in.tgas, in.tgasCode);
    temperature(tamb, in.tamb, in.tambCode);
    in.temperatureFlag = in.tgasCode != valuecode::Valid || in.tambCode != valuecode::Valid;
    // Without two valid temperatures the difference is set to 0, so error readings are not
    // subtracted from each other.
    in.dT = in.temperatureFlag ? 0.0f : float(double(in.tgas) - in.tamb);

    in.coPpm = coPpm.value;
    if (coPpm.code == valuecode::Valid) {
        // 150 ppm becomes 0.015 %. The ppm cell wins whenever it is valid; otherwise the CO % cell
        // supplies both value and code, errors included.
        in.coPercent = float(double(coPpm.value) / 10000.0);
        in.coCode = valuecode::Valid;
    } else {
        in.coPercent = coPercent.value;
        in.coCode = coPercent.code;
    }

    // An analysis without a CO2 cell takes the CO2 computed from O2.
    const StoredValue co2Used = co2.code == valuecode::NotInstalled ? Co2FromO2Reading(o2, fuel) : co2;
    // Only a CO2 cell coded NotInstalled is replaced by the computed figure; one reporting another
    // error keeps its code, which then stops the CO2-based results.
    in.co2 = co2Used.value;
    in.co2Code = co2Used.code;
    return in;
}

CalcValue AirIndex(const CombustionInputs &in, const FuelCoefficients &fuel)
{
    return airFactor(in, fuel, 1.0, 1.0);
}

CalcValue ExcessAir(const CombustionInputs &in, const FuelCoefficients &fuel)
{
    return airFactor(in, fuel, 100.0, 0.0);
}

// Uses plain divisions, not a Guarded, so the last line filters the outcome: a non-finite or
// negative gain, or O2 above 15, counts as no gain. Callers may therefore pass readings they have
// not yet checked.
double CondensationGain(double t, float o2, const FuelCoefficients &f)
{
    const double t2 = t * t;
    const double h = double(f.Parh)
                     - (4.351e-6 * t2 * t2
                        + (0.0133386 * t2 + 0.80524 - 0.07527 * t - 0.00034723 * t2 * t));
    const double fx = 21.0 / (21.0 - double(o2)) * (2.0837 - 0.0019867 * t);
    const double gain = double(f.Parfgj) * h * fx;
    return std::isfinite(gain) && gain >= 0.0 && o2 <= 15.0f ? gain : 0.0;
}

// The codes match the numbers in the field names; an unlisted code gives 0, with no error set.
float Efficiencies::valueOf(quint8 cellCode) const
{
    switch (cellCode) {
    case 131: return eff131;
    case 152: return eff152;
    case 132: return eff132;
    case 133: return loss133;
    case 134: return loss134;
    default: return 0.0f;
    }
}

// The order of checks decides which code wins: a missing temperature comes before an O2 problem,
// and that before an unusable fuel.
Efficiencies ComputeEfficiencies(const CombustionInputs &in, const FuelCoefficients &fuel)
{
    Efficiencies e;
    if (in.temperatureMissing) {
        e.code = valuecode::NoMeasure;
        return e;
    }
    if (!o2Usable(in, e.code))
        return e;
    if (!fuel.usable) {
        e.code = valuecode::NoMeasure;
        return e;
    }
    Guarded g;
    switch (fuel.FormulaType) {
    case 0: e = siegertCo2(in, fuel, g); break;
    case 1: e = siegertO2(in, fuel, g); break;
    case 2: e = condensing(in, fuel, g); break;
    case 3: e = grossNet(in, fuel, g); break;
    default: e.code = valuecode::CalcError; return e; // no such model
    }
    // One failed step anywhere in the model discards all its figures, since later steps may have
    // built on it.
    if (g.failed()) {
        e = Efficiencies();
        e.code = valuecode::NoMeasure;
    }
    // No figure leaves together with an error code, whichever path set the code.
    if (e.code != valuecode::Valid)
        e.eff131 = e.eff152 = e.eff132 = e.loss133 = e.loss134 = 0.0f;
    return e;
}

// Each temperature is converted and rounded as shown before subtracting, so the difference agrees
// with the two displayed values. At one decimal, 180.26 and 20.24 give 180.3 - 20.2 = 160.1, not
// 160.0.
CalcValue TemperatureDifference(const CombustionInputs &in, int tempUnit)
{
    if (in.temperatureMissing)
        return failed();
    quint8 decimals = 1;
    QString unit;
    const float gas = ConvertTempUnit(in.tgas, tempUnit, decimals, unit);
    const double shownGas = RoundShown(gas, decimals);
    const float amb = ConvertTempUnit(in.tamb, tempUnit, decimals, unit);
    const double shownAmb = RoundShown(amb, decimals);
    CalcValue out;
    out.value = float(shownGas - shownAmb);
    out.code = in.temperatureFlag ? valuecode::CalcError : valuecode::Valid;
    return out;
}

namespace {

// With CO 0.015 % and CO2 10 % the ratio is 0.0015; a scale of 100 makes it 0.15 %, and a
// Parco2max of 12 makes it 0.018.
CalcValue coRatio(const CombustionInputs &in, double scale)
{
    CalcValue out;
    if (in.co2 == 0.0f || in.co2Code != valuecode::Valid || in.coCode != valuecode::Valid) {
        out.code = valuecode::CalcError;
        return out;
    }
    Guarded g;
    const float r = g.single(g.div(in.coPercent, in.co2));
    out.value = g.single(double(r) * scale);
    return g.failed() ? failed() : out;
}

} // namespace

CalcValue CoCo2RatioMax(const CombustionInputs &in, const FuelCoefficients &fuel)
{
    if (!fuel.usable)
        return failed();
    return coRatio(in, fuel.Parco2max);
}

CalcValue CoCo2RatioPercent(const CombustionInputs &in)
{
    return coRatio(in, 100.0);
}

CalcValue NoxPpm(const StoredValue &no, const StoredValue &no2, float no2SharePercent)
{
    CalcValue out;
    // An input without a measure (an empty field) leaves NOx without one.
    auto unmeasured = [](const StoredValue &v) {
        return !v.stored || v.code == valuecode::NoMeasure;
    };
    const bool noValid = no.stored && no.code == valuecode::Valid;
    // A missing measure is tested before any error code, so it wins over CalcError. An absent NO2
    // cell is exempt, because its share is then estimated from NO.
    if (unmeasured(no) || (no2.code != valuecode::NotInstalled && unmeasured(no2))) {
        out.code = valuecode::NoMeasure;
    } else if (no2.code == valuecode::NotInstalled) {
        // NO is the remaining share of NOx: 95 ppm with 5 % NO2 gives 95 * 100 / 95 = 100 ppm. A
        // share of 100 would divide by zero and is refused.
        if (noValid && no2SharePercent >= 0.0f && no2SharePercent < 100.0f)
            out.value = float(double(no.value) * 100.0 / (100.0 - no2SharePercent));
        else
            out.code = valuecode::CalcError;
    } else if (noValid && no2.stored && no2.code == valuecode::Valid) {
        out.value = float(double(no.value) + no2.value);
    } else {
        out.code = valuecode::CalcError;
    }
    return out;
}
