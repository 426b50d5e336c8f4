#pragma once

#include <QtGlobal>

// The largest reference oxygen a value can be referred to, in %.
inline constexpr float kMaxReferenceO2 = 20.0f;

// The user's choices of units, fuel, decimals and reference oxygen (settings
// store section "Options"), as one value handed to the code that computes,
// shows, prints or exports values. Unit fields are list positions:
//   unitCO, unitOth: 0 ppm, 1 mg/m3, 2 mg/kWh, 3 g/GJ
//   unitTemp:        0 degC, 1 degF, 2 K
//   unitPress:       0 hPa ... 9 psf (see gPressureFactors)
//   unitEmessi:      position in the emission unit list
//   umCamino:        position in the stack dimension unit list
// fuel is the chosen fuel's number, the "Fuel number" of its tabFuels row
// (-1: none chosen); a number without a row names no fuel.
// refO2 are percentages from 0 to kMaxReferenceO2.
struct UnitOptions {
    qint16 unitCO = 0;
    qint16 unitOth = 0;
    qint16 fuel = 0;
    qint16 unitTemp = 0;
    qint16 unitPress = 0;
    qint16 unitEmessi = 0;
    qint16 umCamino = 0;
    quint8 decimals = 0;
    float refO2[2] = {0.0f, 0.0f}; // for CO, for the other gases
    bool xTimeScale = true;

    friend bool operator==(const UnitOptions &a, const UnitOptions &b)
    {
        return a.unitCO == b.unitCO && a.unitOth == b.unitOth && a.fuel == b.fuel
            && a.unitTemp == b.unitTemp && a.unitPress == b.unitPress
            && a.unitEmessi == b.unitEmessi && a.umCamino == b.umCamino
            && a.decimals == b.decimals && a.refO2[0] == b.refO2[0]
            && a.refO2[1] == b.refO2[1] && a.xTimeScale == b.xTimeScale;
    }
    friend bool operator!=(const UnitOptions &a, const UnitOptions &b) { return !(a == b); }
};
