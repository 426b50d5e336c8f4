#include "evaluation/units.h"
#include "evaluation/valuetext.h"
#include "tests/evaluation/eval_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Units = EvalTest;

// The text a converted value shows.
QString shown(float value, quint8 decimals)
{
    return FormatMeasValue(value, 0, decimals);
}

TEST_F(Units, GasConcentrationInEveryUnit)
{
    // CO 100 ppm, factor 1.25 mg/m3 per ppm, natural gas Parfgj 0.238 m3/MJ.
    const FuelCoefficients gas = fuelOf(naturalGas());
    struct Case {
        int unit;
        const char *text;
        const char *unitText;
    };
    const Case cases[] = {
        {0, "100", "ppm"},
        {1, "125", "mg/m3"},    // 100 x 1.25
        {2, "107", "mg/KWh"},   // 100 x 1.25 x 0.238 x 3.6 = 107.1 (1 ppm CO is 1.07 mg/kWh)
        {3, "29.8", "g/GJ"},    // 100 x 1.25 x 0.238 = 29.75, always one decimal
        {4, "100", "ppm"},      // no such unit: the default, ppm
        {-1, "100", "ppm"},
    };
    for (const Case &c : cases) {
        quint8 decimals = 9;
        QString unit;
        const float v = ConvertGasUnit(100.0f, 1.25f, c.unit, gas, 0, decimals, unit);
        EXPECT_EQ(shown(v, decimals), QString::fromLatin1(c.text)) << c.unit;
        EXPECT_EQ(unit, QString::fromLatin1(c.unitText)) << c.unit;
    }
    // Across the CO range: 0 and 10,000 ppm (x 1.25 = 12500 mg/m3, x 0.238 x 3.6 = 10710 mg/kWh).
    struct Range {
        float ppm;
        int unit;
        quint8 baseDecimals;
        const char *text;
    };
    for (const Range &r : {Range{0.0f, 1, 0, "0"}, Range{10000.0f, 1, 0, "12500"},
                           Range{10000.0f, 2, 1, "10710.0"}}) {
        quint8 decimals = 0;
        QString unit;
        const float v = ConvertGasUnit(r.ppm, 1.25f, r.unit, gas, r.baseDecimals, decimals, unit);
        EXPECT_EQ(shown(v, decimals), QString::fromLatin1(r.text)) << r.ppm;
    }
}

TEST_F(Units, TemperatureInEveryUnitWithOneDecimal)
{
    struct Case {
        float celsius;
        int unit;
        const char *text;
        const char *unitText;
    };
    const Case cases[] = {
        {20.0f, 0, "20.0", "°C"},   {20.0f, 1, "68.0", "°F"},  // 20 x 9 / 5 + 32
        {20.0f, 2, "293.2", "K"},   // 293.15, half away from zero
        {-40.0f, 1, "-40.0", "°F"}, {400.0f, 1, "752.0", "°F"}, {-273.15f, 2, "0.0", "K"},
        {20.0f, 5, "20.0", "°C"},   // no such unit: °C
    };
    for (const Case &c : cases) {
        quint8 decimals = 0;
        QString unit;
        const float v = ConvertTempUnit(c.celsius, c.unit, decimals, unit);
        EXPECT_EQ(decimals, 1);
        EXPECT_EQ(shown(v, decimals), QString::fromLatin1(c.text)) << c.celsius << " " << c.unit;
        EXPECT_EQ(unit, QString::fromUtf8(c.unitText));
    }
}

TEST_F(Units, PressureInEveryUnitWithItsDecimals)
{
    // 1013.25 hPa times the unit's factor, shown with the unit's decimals.
    struct Case {
        int unit;
        const char *unitText;
        int decimals;
        const char *text;
    };
    const Case cases[] = {
        {0, "hPa", 2, "1013.25"},   {1, "mbar", 2, "1013.25"},
        {2, "mmH2O", 1, "10332.3"}, // x 10.197162 = 10332.274
        {3, "inH2O", 3, "406.782"}, // x 0.40146306 = 406.78244
        {4, "g/cm2", 2, "1033.23"}, // x 1.0197163 = 1033.2275
        {5, "mmHg", 3, "760.000"},  // x 0.75006169
        {6, "inHg", 4, "29.9213"},  // x 0.02952999 = 29.921259
        {7, "matm", 2, "1000.00"},  // x 0.98692328
        {8, "psi", 4, "14.6960"},   // x 0.014503774 = 14.69595, the half rounds up
        {9, "psf", 2, "2116.22"},   // x 2.0885434 = 2116.2166
        {10, "hPa", 2, "1013.25"},  // no such unit: hPa
    };
    for (const Case &c : cases) {
        quint8 decimals = 0;
        QString unit;
        const float v = ConvertPressureUnit(1013.25f, c.unit, decimals, unit);
        EXPECT_EQ(unit, QString::fromLatin1(c.unitText)) << c.unit;
        EXPECT_EQ(decimals, c.decimals) << c.unit;
        EXPECT_EQ(shown(v, decimals), QString::fromLatin1(c.text)) << c.unit;
    }
}

TEST_F(Units, EmissionAndStackUnits)
{
    const QVector<EmissionUnit> &u = EmissionUnits();
    ASSERT_EQ(u.size(), 6);
    EXPECT_EQ(EmissionUnitItems(), (QStringList{"Kg/min", "Kg/h", "g/h", "Lbs/m", "Lbs/h", "once/h"}));
    const char *cellTexts[] = {"Kg/min", "Kg/h", "g/h", "Lbs/min", "Lbs/h", "Onc/h"};
    const int decimals[] = {2, 4, 1, 2, 4, 1};
    // 1000 mg/s in each unit.
    const char *thousand[] = {"0.06", "3.6000", "3600.0", "0.13", "7.9366", "127.0"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(u[i].cellText, QString::fromLatin1(cellTexts[i]));
        EXPECT_EQ(u[i].decimals, decimals[i]);
        EXPECT_EQ(shown(float(1000.0 * u[i].factor), u[i].decimals), QString::fromLatin1(thousand[i]))
            << i;
    }
    EXPECT_EQ(shown(float(1.0 * u[5].factor), 1), "0.1") << "1 mg/s is 0.12699 ounces an hour";
    EXPECT_EQ(StackUnitTexts(), (QStringList{"m", "cm", "feet", "inch"}));
    EXPECT_DOUBLE_EQ(StackUnitMetres(2), 0.3048);
    EXPECT_DOUBLE_EQ(StackUnitMetres(3), 0.0254);
    EXPECT_DOUBLE_EQ(StackUnitMetres(9), 1.0) << "no such unit: metres";
}

TEST_F(Units, ChoicesOutsideTheirListsFallBackToTheirDefaults)
{
    UnitOptions o;
    o.unitCO = -1;
    o.unitOth = 4;
    o.fuel = -1;
    o.unitTemp = 3;
    o.unitPress = 10;
    o.unitEmessi = 6;
    o.umCamino = -1;
    o.decimals = 2;
    o.refO2[0] = 25.0f;
    o.refO2[1] = -3.0f;
    UnitOptions expected;
    expected.fuel = -1;        // no fuel chosen stays none: no fuel is made up
    expected.refO2[0] = 20.0f; // a reference is limited to 0..20 %
    EXPECT_EQ(NormalizedUnitOptions(o), expected) << "every list choice at its default";

    UnitOptions good;
    good.unitCO = 3;
    good.unitOth = 1;
    good.fuel = 9;
    good.unitTemp = 2;
    good.unitPress = 9;
    good.unitEmessi = 5;
    good.umCamino = 3;
    good.decimals = 1;
    good.refO2[0] = 3.0f;
    good.refO2[1] = 20.0f;
    EXPECT_EQ(NormalizedUnitOptions(good), good);

    o = good;
    o.refO2[0] = 21.0f;
    o.refO2[1] = std::numeric_limits<float>::quiet_NaN();
    const UnitOptions limited = NormalizedUnitOptions(o);
    EXPECT_EQ(limited.refO2[0], 20.0f);
    EXPECT_EQ(limited.refO2[1], 0.0f);
}

TEST_F(Units, ReferenceOxygenFactorAndItsCodes)
{
    struct Case {
        float o2;
        ValueErrorCode o2Code;
        float reference;
        ValueErrorCode codeIn;
        double factor;
        ValueErrorCode codeOut;
    };
    const Case cases[] = {
        {3.0f, 0, 3.0f, 0, 1.0, 0},
        {10.0f, 0, 3.0f, 0, 17.95 / 10.95, 0}, // (20.95 - 3) / (20.95 - 10)
        {19.99f, 0, 3.0f, 0, 17.95 / 0.96, 0},
        {0.0f, 0, 15.0f, 0, 5.95 / 20.95, 0},
        {20.0f, 0, 3.0f, 0, 0.0, 7},  // nothing can be referred at 20 % O2
        {20.9f, 0, 3.0f, 4, 0.0, 4},  // the first code found stays
        {5.0f, 5, 3.0f, 0, 0.0, 13},  // an invalid O2
        {5.0f, 5, 3.0f, 6, 0.0, 13},  // ... whatever the code held
        {5.0f, 0, 21.0f, 0, 0.95 / 15.95, 0}, // a reference above 20 % counts as 20 %
        {5.0f, 0, -1.0f, 0, 20.95 / 15.95, 0}, // below 0 as 0
    };
    for (const Case &c : cases) {
        ValueErrorCode code = c.codeIn;
        const double f = O2RefFactor(code, c.o2, c.o2Code, c.reference);
        // 19.99 as a float is 19.9899998, hence a relative tolerance.
        EXPECT_NEAR(f, c.factor, 1e-6 * std::max(1.0, c.factor)) << c.o2 << " ref " << c.reference;
        EXPECT_EQ(code, c.codeOut) << c.o2 << " ref " << c.reference;
    }
}

TEST_F(Units, CarbonDioxideFromOxygen)
{
    const FuelCoefficients gas = fuelOf(naturalGas()); // CO2max 11.7
    struct Case {
        float o2;
        ValueErrorCode o2Code;
        ValueErrorCode codeIn;
        double co2;
        ValueErrorCode codeOut;
    };
    const Case cases[] = {
        {0.0f, 0, 0, 11.7, 0},
        {3.0f, 0, 0, 17.95 / 20.95 * 11.7, 0}, // 10.025
        {10.0f, 0, 0, 10.95 / 20.95 * 11.7, 0},
        {20.95f, 0, 0, 0.0, 0},
        {21.0f, 0, 0, 0.0, 0},   // above 20.95: no CO2, no error
        {5.0f, 3, 0, 0.0, 13},   // invalid O2
        {5.0f, 3, 5, 0.0, 5},    // the first code stays
    };
    for (const Case &c : cases) {
        ValueErrorCode code = c.codeIn;
        EXPECT_NEAR(CalcCo2FromO2(code, c.o2, c.o2Code, gas), c.co2, 1e-5) << c.o2;
        EXPECT_EQ(code, c.codeOut) << c.o2;
    }
    // Against the published CO2 = CO2max x (21 - O2) / 21 (11.7 x 18 / 21 = 10.03 at 3 % O2):
    // the two agree to the decimal shown.
    ValueErrorCode code = 0;
    EXPECT_EQ(FormatMeasValue(float(CalcCo2FromO2(code, 3.0f, 0, gas)), 0, 1),
              FormatMeasValue(float(11.7 * 18.0 / 21.0), 0, 1));
}

TEST_F(Units, PercentLimits)
{
    EXPECT_EQ(ClampPercent(100.0f), 100.0f);
    EXPECT_EQ(ClampPercent(0.0f), 0.0f);
    EXPECT_EQ(ClampPercent(-0.1f), 0.0f);
    EXPECT_EQ(ClampPercent(100.1f), 100.0f);
    EXPECT_EQ(ClampPercent(42.5f), 42.5f);
}

} // namespace
