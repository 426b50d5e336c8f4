/*
 * Turns the readings of one measure and the dimensions of a stack into a gas velocity, a normal
 * flow or a mass flow. The stack comes from a boiler row and the readings from a measure row
 * through the analysis's cell configuration; EmissionFlow then works on these plain structs alone,
 * with no database access. It first rejects unusable inputs, then computes the velocity, and goes
 * on to section and flows only when the selector asks for them. A separate table gives the scaling
 * and density for each emission code.
 */
#include "evaluation/emissions.h"

#include "evaluation/guarded.h"
#include "evaluation/units.h"

ChimneyData ChimneyData::fromBoilerRow(const DataRow &boiler)
{
    // Text that is not a number gives 0 too, so a bad field later stops the flow as an empty one
    // does.
    auto number = [&](const char *name) {
        bool ok = false;
        const double v = boiler.value(QString::fromLatin1(name)).toDouble(&ok);
        return ok ? v : 0.0;
    };
    // The range is tested before the cast, so 300 or -1 becomes 0 instead of wrapping; 2.9 is cut
    // to 2.
    auto byte = [&](const char *name) {
        const double v = number(name);
        return v >= 0 && v <= 255 ? quint8(v) : quint8(0);
    };
    ChimneyData c;
    c.length = float(number("Lunghezza_Camino"));
    c.width = float(number("Larghezza_Camino"));
    c.diameter = float(number("Diametro_Camino"));
    c.shape = byte("Tipo_Camino");
    c.co2Source = byte("Co2_to_use");
    c.bws = float(number("bws"));
    c.kVel = float(number("K_Vel"));
    return c;
}

bool IsBarometerReading(double hPa)
{
    // Both limits count as readings; NaN fails the comparisons and is rejected.
    return hPa >= 500.0 && hPa <= 1500.0;
}

FlowResult EmissionFlow(const FlowReadings &r, const ChimneyData &stack, int stackUnit,
                        int selector)
{
    FlowResult out;
    // A gas that cannot be read counts as 0; the flow goes on without it.
    const double o2 = r.o2.valueOrZero();
    // ppm to %, the unit of the other gases: 150 ppm is 0.015 %.
    const double co = r.co.valueOrZero() / 10000.0;
    const double co2 = r.co2.valueOrZero();
    // Nitrogen is taken as the rest of the dry gas. With CO2 12, O2 3 and CO 0.01 it is 84.99 %,
    // which gives a dry molar mass md of about 30.04. ms mixes in the water vapour at 18: md 30
    // with bws 10 gives 28.8.
    const float n2 = float(100.0 - (co2 + o2 + co));
    const double md = 0.44 * co2 + 0.32 * o2 + 0.28 * co + 0.28 * n2;
    const double ms = (1.0 - stack.bws / 100.0) * md + stack.bws / 100.0 * 18.0;

    // The temperature is checked before the draught, so its code wins when both are bad. Only an
    // empty field sets failed; a stored error code is passed on as it is.
    for (const StoredValue *v : {&r.flueTemp, &r.draught}) {
        if (!v->stored) { // an empty field: the computation cannot be done
            out.code = valuecode::CalcError;
            out.failed = true;
            return out;
        }
        if (v->code != valuecode::Valid) {
            out.code = v->code;
            return out;
        }
    }
    if (r.pressure.stored && r.pressure.code != valuecode::Valid) {
        out.code = r.pressure.code;
        return out;
    }
    // A stack without section or Pitot factor, or an impossible water
    // vapour share, has no flow to show.
    if (!(stack.kVel > 0.0f) || !(stack.bws >= 0.0f && stack.bws <= 100.0f)) {
        out.code = valuecode::CalcError;
        return out;
    }

    // A failure stays recorded in g, so one test after a chain of steps covers them all. A zero
    // pressure fails in the division and a negative draught in the root.
    Guarded g;
    const double t = r.flueTemp.value;
    const double pressure = r.pressure.stored ? r.pressure.value : kStandardPressureHPa;
    const float dp = g.single(double(r.draught.value) * 10.197162); // mmH2O
    const float p = g.single(pressure * 0.750061);                 // mmHg
    const float x = g.single(g.div(t + 273.0, double(p) * ms) * dp);
    const float v = g.single(double(stack.kVel) * 34.97 * g.sqrt(x));
    if (g.failed()) {
        out.code = valuecode::CalcError;
        out.failed = true;
        return out;
    }
    // The velocity needs no section, so it is given even when the stack's dimensions are empty.
    if (selector == 0) {
        out.value = v;
        return out;
    }

    const double metres = StackUnitMetres(stackUnit);
    const double length = stack.length * metres;
    const double width = stack.width * metres;
    const double diameter = stack.diameter * metres;
    // The sides are already in metres, so the section is in m2: a diameter of 50 cm gives 0.25 x
    // 0.25 x 3.14 = 0.196.
    const float section = stack.shape == 0 ? g.single(width * length)
                                           : g.single((diameter / 2.0) * (diameter / 2.0) * 3.14);
    if (!(section > 0.0f)) {
        out.code = valuecode::CalcError;
        return out;
    }
    const float actual = g.single(double(section) * v);
    // Takes off the water vapour and converts to normal conditions: with bws 10, 127 °C and 760
    // mmHg, an actual flow of 1 m3/s gives 0.9 / 400 x 760 x 0.3592 = 0.614.
    const float normal =
        g.single(g.div(1.0 - stack.bws / 100.0, t + 273.0) * p * actual * 0.3592);
    if (g.failed()) {
        out.code = valuecode::CalcError;
        out.failed = true;
        return out;
    }
    // The mass uses the dry md, not ms, because normal no longer contains the water vapour.
    if (selector == 1)
        out.value = normal;
    else if (selector == 2)
        out.value = g.single(md / 22.41 * normal);
    return out;
}

FlowReadings ReadFlowReadings(const CellConfig &cells, const DataRow &measure,
                              const ChimneyData &stack, const FuelCoefficients &fuel)
{
    return MakeFlowReadings([&](quint8 gas) { return GasOfCell(cells, measure, gas); },
                            [&](int code) { return measure.value(QStringLiteral("param:%1").arg(code)); },
                            stack, fuel);
}

std::optional<float> calcvaloriEmessi(const DataRow &analysis, const DataRow &measure,
                                      int selector, const ChimneyData &stack, int stackUnit,
                                      const FuelCoefficients &fuel, ValueErrorCode &code)
{
    const FlowReadings r =
        ReadFlowReadings(CellConfig::fromAnalysisRow(analysis), measure, stack, fuel);
    const FlowResult flow = EmissionFlow(r, stack, stackUnit, selector);
    // The code is overwritten on every call, with the valid code on success, so the caller need
    // not preset it.
    code = flow.code;
    return flow.value;
}

const EmissionGas *EmissionGasOf(quint8 code)
{
    // CO and CO2 of the IR cells and CO % are stored in %, the other gases
    // in ppm. The density factors are those of the analyser's tables.
    static const EmissionGas gases[11] = {
        {2, 1.0, 1.25, false},      // 140 CO
        {12, 10000.0, 1.25, false}, // 141 CO % of the IR cell
        {3, 10000.0, 1.25, true},   // 142 CO %
        {5, 1.0, 1.34, false},      // 143 NO
        {0, 1.0, 2.05, true},       // 144 NOx as NO2
        {6, 1.0, 2.05, false},      // 145 NO2
        {7, 1.0, 2.86, false},      // 146 SO2
        {9, 1.0, 1.25, true},       // 147 CH4
        {24, 10000.0, 1.25, true},  // 148 CO of the IR cell
        {22, 10000.0, 1.0, true},   // 149 CO2 of the IR cell
        {23, 1.0, 1.0, false},      // 150 HC of the IR cell
    };
    if (code < 140 || code > 150)
        return nullptr;
    // The code is the index, so the rows must stay in code order without gaps: 145 reads row 5,
    // NO2.
    return &gases[code - 140];
}
