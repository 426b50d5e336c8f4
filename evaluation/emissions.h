#pragma once

#include "core/datarow.h"
#include "evaluation/fuel.h"
#include "evaluation/storedvalues.h"
#include "evaluation/units.h"
#include "evaluation/valuecodes.h"

#include <optional>

// The flue-gas flow in the boiler's stack by the Pitot-tube method and the
// emission mass flows built on it.

// The stack of the boiler on screen (its tabGenerators row).
struct ChimneyData {
    float length = 0;   // "Lunghezza_Camino": first side of a rectangular stack
    float width = 0;    // "Larghezza_Camino": second side
    float diameter = 0; // "Diametro_Camino": diameter of a circular stack
    quint8 shape = 0;   // "Tipo_Camino": 0 rectangular, any other value circular
    quint8 co2Source = 0; // "Co2_to_use": 0 gas 15, 2 gas 22, other: from O2
    float bws = 0;      // "bws": water vapour in the flue gas, % by volume
    float kVel = 0;     // "K_Vel": Pitot tube factor
    // The boiler row's values; 0 for every empty field and for no row.
    static ChimneyData fromBoilerRow(const DataRow &boiler);
};

// The barometric pressure taken when a measure stores none (analysers
// without a barometer): the standard atmosphere. One rule for the measures
// window and the live window: the live window stores a pressure only when
// it is a reading (IsBarometerReading), so a data set without one computes
// its flows, live and stored, with the standard atmosphere.
inline constexpr float kStandardPressureHPa = 1013.25f;

// Whether a barometric pressure is a reading: 500 to 1500 hPa. Anything
// else (0 from an analyser without a barometer, a value not decoded) is no
// barometer.
bool IsBarometerReading(double hPa);

// The readings of one measure that the flow rests on.
struct FlowReadings {
    StoredValue o2;        // gas 1, %
    StoredValue co;        // gas 2, ppm
    StoredValue co2;       // %, by the stack's CO2 source (already chosen)
    StoredValue flueTemp;  // "param:60", °C
    StoredValue draught;   // "param:80", hPa at the Pitot tube
    StoredValue pressure;  // barometric, hPa; not stored: the standard atmosphere
};

// What the flow computation gives: the value of the selector, or no value
// with the code that stopped it. `failed` tells a computation that could not
// be done (a division by zero, the root of a negative draught ...), which
// gives code 1.
struct FlowResult {
    std::optional<float> value;
    ValueErrorCode code = valuecode::Valid;
    bool failed = false;
};

// The flow of one measure. selector 0: the velocity in m/s; 1: the normal
// dry flow in Nm3/s; 2: the dry flue-gas mass flow in kg/s; any other: no
// value. stackUnit: the unit of the stack dimensions (0 m, 1 cm, 2 feet,
// 3 inch). A temperature, draught or pressure that carries an error code
// ends it with that code; a stack without section or Pitot factor, or a
// water vapour share outside 0..100 %, with code 1.
FlowResult EmissionFlow(const FlowReadings &readings, const ChimneyData &stack, int stackUnit,
                        int selector);

// The readings of a measure from any source: gas(code) gives a gas through
// the analysis's cell configuration, field(name code) a stored field. The
// CO2 is chosen by the stack's source (computed from O2 with the fuel); the
// flue-gas temperature is in tenths of °C, the draught in hPa and the
// barometric pressure in tenths of hPa (a coded 16-bit integer).
template <typename GasOf, typename FieldOf>
FlowReadings MakeFlowReadings(GasOf gas, FieldOf field, const ChimneyData &stack,
                              const FuelCoefficients &fuel)
{
    FlowReadings r;
    r.o2 = gas(1);
    r.co = gas(2);
    if (stack.co2Source == 0 || stack.co2Source == 2)
        r.co2 = gas(stack.co2Source == 0 ? 15 : 22);
    else
        r.co2 = Co2FromO2Reading(r.o2, fuel);
    r.flueTemp = DecodeStoredInt(field(60), 10.0f);
    r.draught = DecodeStoredFloat(field(80));
    r.pressure = DecodeStoredInt(field(224), 10.0f);
    return r;
}

// The readings of a stored measure row.
FlowReadings ReadFlowReadings(const CellConfig &cells, const DataRow &measure,
                              const ChimneyData &stack, const FuelCoefficients &fuel);

// The flow of a stored measure (selector as for EmissionFlow); no value and
// the code in `code` when it cannot be computed.
std::optional<float> calcvaloriEmessi(const DataRow &analysis, const DataRow &measure,
                                      int selector, const ChimneyData &stack, int stackUnit,
                                      const FuelCoefficients &fuel, ValueErrorCode &code);

// The emission parameter codes 140 to 150: the gas each one weighs, how its
// concentration is scaled to ppm (x 10000 for the gases stored in %) and its
// density factor (mg/m3 per ppm). gas 0: NOx from NO and NO2.
struct EmissionGas {
    quint8 gas;
    double toPpm;
    double density;
    bool showColumn; // the column is shown whenever its gas is installed
};
// nullptr for a code outside 140..150.
const EmissionGas *EmissionGasOf(quint8 code);
