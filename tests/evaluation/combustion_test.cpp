#include "evaluation/combustion.h"
#include "evaluation/units.h"
#include "evaluation/valuetext.h"
#include "tests/evaluation/eval_fixture.h"

#include <limits>

// Expected values are worked out from the formulas with the inputs shown;
// the texts are what a cell shows (FormatMeasValue, one decimal for the
// efficiencies and losses).

namespace {

using Combustion = EvalTest;

StoredValue valid(float v)
{
    return StoredValue{v, 0, true};
}
StoredValue coded(ValueErrorCode code)
{
    return StoredValue{0.0f, code, true};
}
StoredValue notStored()
{
    return StoredValue{};
}

// Valid readings of one measure: O2, the temperatures, CO in ppm and CO2.
CombustionInputs measure(float o2, float tgas, float tamb, float co2, float coPpm = 0.0f)
{
    return MakeCombustionInputs(valid(o2), valid(tgas), valid(tamb), valid(coPpm), coded(15),
                                valid(co2), FuelCoefficients());
}

QString text(const CalcValue &v, quint8 decimals)
{
    return FormatMeasValue(v.value, v.code, decimals);
}

// The five efficiency cells 131, 152, 132, 133, 134 as shown.
struct Five {
    const char *e131, *e152, *e132, *l133, *l134;
};

void expectFive(const Efficiencies &e, const Five &x, const char *what)
{
    const char *const want[5] = {x.e131, x.e152, x.e132, x.l133, x.l134};
    const quint8 codes[5] = {131, 152, 132, 133, 134};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FormatMeasValue(e.valueOf(codes[i]), e.code, 1), QString::fromUtf8(want[i]))
            << what << ", code " << int(codes[i]);
}

TEST_F(Combustion, InputsOfAMeasure)
{
    const FuelCoefficients gas = fuelOf(naturalGas());
    // No CO2 cell: CO2 from O2 with CO2max; CO ppm valid: CO % = ppm / 10000.
    CombustionInputs in = MakeCombustionInputs(valid(3.0f), valid(150.0f), valid(20.0f),
                                               valid(50.0f), coded(15), coded(15), gas);
    EXPECT_NEAR(in.co2, 17.95 / 20.95 * 11.7, 1e-5);
    EXPECT_EQ(in.co2Code, 0);
    EXPECT_FLOAT_EQ(in.coPercent, 0.005f);
    EXPECT_FLOAT_EQ(in.dT, 130.0f);
    EXPECT_FALSE(in.temperatureFlag);

    // CO ppm overrange: the CO % cell stands in, with its own code.
    in = MakeCombustionInputs(valid(3.0f), valid(150.0f), coded(10), coded(5), valid(0.5f),
                              valid(9.0f), gas);
    EXPECT_FLOAT_EQ(in.coPercent, 0.5f);
    EXPECT_EQ(in.coCode, 0);
    EXPECT_TRUE(in.temperatureFlag) << "an ambient temperature with an error code";
    EXPECT_EQ(in.dT, 0.0f);
    EXPECT_FALSE(in.temperatureMissing);

    // Invalid O2 and no CO2 cell: the computed CO2 carries 13.
    in = MakeCombustionInputs(coded(13), notStored(), valid(20.0f), valid(0.0f), coded(15),
                              coded(15), gas);
    EXPECT_EQ(in.co2Code, 13);
    EXPECT_TRUE(in.temperatureMissing) << "an empty flue-gas temperature";
    EXPECT_EQ(in.tgasCode, 14);
}

TEST_F(Combustion, AirIndexAndExcessAirAcrossTheOxygenRange)
{
    FuelSpec plain = naturalGas();
    plain.parkl = 1.0f; // the plain lambda = 20.95 / (20.95 - O2)
    const FuelCoefficients f = fuelOf(plain);
    struct Case {
        float o2;
        const char *air;
        const char *excess;
    };
    const Case cases[] = {
        {0.0f, "1.00", "0.0"},       // k = 0
        {3.0f, "1.17", "16.7"},      // k = 20.95 / 17.95 - 1 = 0.16713
        {10.0f, "1.91", "91.3"},     // k = 20.95 / 10.95 - 1 = 0.91324
        {15.0f, "3.52", "252.1"},    // k = 20.95 / 5.95 - 1 = 2.52101
        {19.99f, "21.82", "2082.3"}, // k = 20.95 / 0.96 - 1 = 20.8229
        {20.0f, "--------", "--------"},
        {20.9f, "--------", "--------"},
        {19.999998f, "--------", "--------"}, // shown as 20
    };
    for (const Case &c : cases) {
        const CombustionInputs in = measure(c.o2, 150.0f, 20.0f, 9.0f);
        EXPECT_EQ(text(AirIndex(in, f), 2), QString::fromLatin1(c.air)) << c.o2;
        EXPECT_EQ(text(ExcessAir(in, f), 1), QString::fromLatin1(c.excess)) << c.o2;
    }
    // The published lambda = 21 / (21 - O2) agrees to the decimals shown up to
    // about 10 % O2 (1.17 and 16.7 at 3 %, 1.91 at 10 %).
    EXPECT_EQ(FormatMeasValue(float(21.0 / 18.0), 0, 2), "1.17");
    EXPECT_EQ(FormatMeasValue(float(21.0 / 11.0), 0, 2), "1.91");
    EXPECT_EQ(FormatMeasValue(float((21.0 / 18.0 - 1) * 100), 0, 1), "16.7");

    // Parkl scales the excess: 0.16713 x 0.9 = 0.15042.
    const FuelCoefficients gas = fuelOf(naturalGas());
    EXPECT_EQ(text(AirIndex(measure(3.0f, 150, 20, 9), gas), 2), "1.15");
    EXPECT_EQ(text(ExcessAir(measure(3.0f, 150, 20, 9), gas), 1), "15.0");

    CombustionInputs bad = measure(3.0f, 150, 20, 9);
    bad.o2Code = 2;
    EXPECT_EQ(text(AirIndex(bad, gas), 2), "O2 Cell Error");
    FuelCoefficients broken = gas;
    broken.usable = false;
    EXPECT_EQ(text(ExcessAir(measure(3.0f, 150, 20, 9), broken), 1), "No measure");
}

TEST_F(Combustion, SiegertOnOxygen)
{
    // Formula type 1, natural gas: Park1 0.66, Park2 0.009, Parkgross 0.90,
    // Parfgj 0.238, Parh 19. qA = (0.66 / (20.95 - O2) + 0.009) x dT,
    // E = 100 - qA, EG = E + G; 133 qA, 134 0.9 x qA, 132 0.
    const FuelCoefficients f = fuelOf(naturalGas());
    struct Case {
        float o2, tgas, tamb;
        Five want;
    };
    const Case cases[] = {
        // No temperature difference, no loss; at 20 °C H = 19 - 2.5536 = 16.4464,
        // F = 21 / 18 x (2.0837 - 0.039734) = 2.38463, G = 0.238 x 16.4464 x 2.38463 = 9.334.
        {3.0f, 20, 20, {"100.0", "109.3", "0.0", "0.0", "0.0"}},
        // qA = (0.66 / 17.95 + 0.009) x 130 = 5.94994; G = 0 above the dew point
        {3.0f, 150, 20, {"94.1", "94.1", "0.0", "5.9", "5.4"}},
        // qA = (0.66 / 20.95 + 0.009) x 180 = 7.29064
        {0.0f, 200, 20, {"92.7", "92.7", "0.0", "7.3", "6.6"}},
        // qA = 0.0457688 x 380 = 17.3921; 0.9 x 17.3921 = 15.653
        {3.0f, 400, 20, {"82.6", "82.6", "0.0", "17.4", "15.7"}},
        // qA = (0.66 / 10.95 + 0.009) x 40 = 2.77096
        {10.0f, 60, 20, {"97.2", "97.2", "0.0", "2.8", "2.5"}},
        // qA = (0.66 / 5.95 + 0.009) x 80 = 9.59395
        {15.0f, 100, 20, {"90.4", "90.4", "0.0", "9.6", "8.6"}},
        // At 45 °C: H = 19 - 10.6293 = 8.3707, F = 21 / 18 x (2.0837 - 0.0894015) = 2.32668,
        // G = 0.238 x 8.3707 x 2.32668 = 4.6353; qA = 0.0457688 x 25 = 1.14422;
        // EG = 98.8558 + 4.6353 = 103.491 (the gain lifts it above 100).
        {3.0f, 45, 20, {"98.9", "103.5", "0.0", "1.1", "1.0"}},
    };
    for (const Case &c : cases)
        expectFive(ComputeEfficiencies(measure(c.o2, c.tgas, c.tamb, 9.0f), f), c.want, "type 1");

    // Published Siegert loss (A2 / (21 - O2) + B) x dT = 5.937 at 3 % O2 and 130 K:
    // the same 5.9 as the 20.95 form.
    EXPECT_EQ(FormatMeasValue(float((0.66 / 18.0 + 0.009) * 130.0), 0, 1), "5.9");
}

TEST_F(Combustion, SiegertOnCarbonDioxide)
{
    // Formula type 0, town gas: Park1 0.35, Park2 0.011, Parkgross 11 (latent share),
    // Parfgj 0.222, Parh 21.8. qA = (0.011 x CO2 + 0.35) x dT / CO2,
    // X = 11 + qA - G, E = 100 - X, EG = 11 + E; 131 = 152 EG, 132 E, 133 100 - EG, 134 100 - E.
    FuelSpec town;
    town.type = 0;
    town.park1 = 0.35f;
    town.park2 = 0.011f;
    town.parkl = 0.91f;
    town.co2max = 11.4f;
    town.parfgj = 0.222f;
    town.parkgross = 11.0f;
    town.parh = 21.8f;
    const FuelCoefficients f = fuelOf(town);
    struct Case {
        float o2, co2, tgas;
        Five want;
    };
    const Case cases[] = {
        // qA = 0.438 x 130 / 8 = 7.1175; X = 18.1175; E = 81.8825; EG = 92.8825
        {5.0f, 8.0f, 150, {"92.9", "92.9", "81.9", "7.1", "18.1"}},
        // qA = 0.4545 x 40 / 9.5 = 1.91368; X = 12.9137; E = 87.0863; EG = 98.0863
        {3.0f, 9.5f, 60, {"98.1", "98.1", "87.1", "1.9", "12.9"}},
        // At 45 °C with 5 % O2: G = 0.222 x 11.1707 x 2.61752 = 6.4912; qA = 1.36875;
        // X = 5.87755; E = 94.1225; EG = 105.1225: the net loss 100 - EG is below 0,
        // shown as 0.0; the gross loss is 100 - E = 5.9.
        {5.0f, 8.0f, 45, {"105.1", "105.1", "94.1", "0.0", "5.9"}},
    };
    for (const Case &c : cases)
        expectFive(ComputeEfficiencies(measure(c.o2, c.tgas, 20.0f, c.co2), f), c.want, "type 0");

    // CO2 of 0, or a CO2 with an error: no efficiency.
    expectFive(ComputeEfficiencies(measure(5.0f, 150, 20, 0.0f), f),
               {"Calc. Error", "Calc. Error", "Calc. Error", "Calc. Error", "Calc. Error"}, "CO2 0");
    CombustionInputs co2Bad = measure(5.0f, 150, 20, 8.0f);
    co2Bad.co2Code = 5;
    EXPECT_EQ(ComputeEfficiencies(co2Bad, f).code, 1);
}

TEST_F(Combustion, CondensingWithTheDewPoint)
{
    // Formula type 2, natural gas condensing: Park1 0.0315, Park2 0.009, Parkgross 0.90,
    // Parknet 0, Parh 7.7. a = 90.01 / CO2, b = 91.01 / CO2 + 1.693, x = (b - a) / b,
    // Td = 2258 / (6.0754 - log10 x) - 273; gain below the dew point;
    // qA = (0.0315 x 20.94 / (20.94 - O2) + 0.009) x dT; E = 90 - qA; EG = E / 0.9;
    // both + gain. 131 = 152 E, 132 EG, 133 qA, 134 qA / 0.9.
    FuelSpec cond;
    cond.type = 2;
    cond.park1 = 0.0315f;
    cond.park2 = 0.009f;
    cond.parkl = 0.9f;
    cond.co2max = 11.7f;
    cond.parfgj = 0.238f;
    cond.parkgross = 0.9f;
    cond.parh = 7.7f;
    const FuelCoefficients f = fuelOf(cond);
    struct Case {
        float co2, tgas;
        Five want;
    };
    const Case cases[] = {
        // CO2 9.6: a = 9.37604, b = 11.1733, x = 0.160835, Td = 55.72 °C.
        // At 120 °C, above it: no gain; qA = (0.0315 x 1.20069 + 0.009) x 100 = 4.68217;
        // E = 85.3178, EG = 94.7976.
        {9.6f, 120, {"85.3", "85.3", "94.8", "4.7", "5.2"}},
        // At 40 °C, below it: e = 17.08085 x 40 / 274.175 = 2.49196,
        // gain = (9.37604 / (0.006 e^2.49196 - 1) + 11.1733) x 7.7 x 0.833 = 6.82564;
        // qA = 0.936433; E = 89.0636 + 6.8256 = 95.8892; EG = 98.9595 + 6.8256 = 105.785.
        {9.6f, 40, {"95.9", "95.9", "105.8", "0.9", "1.0"}},
        // CO2 25 puts the dew point at 71.0 °C, above a 70 °C flue gas: the gain takes
        // t = 59 (e = 3.43741): gain = 5.81637; qA = (0.0378211 + 0.009) x 50 = 2.34106;
        // E = 87.6589 + 5.8164 = 93.4753; EG = 97.3988 + 5.8164 = 103.215.
        {25.0f, 70, {"93.5", "93.5", "103.2", "2.3", "2.6"}},
    };
    for (const Case &c : cases)
        expectFive(ComputeEfficiencies(measure(3.5f, c.tgas, 20.0f, c.co2), f), c.want, "type 2");

    // A CO2 of 0 and a Parkgross of 0 are divisions by zero: "No measure".
    EXPECT_EQ(ComputeEfficiencies(measure(3.5f, 120, 20, 0.0f), f).code, 14);
    FuelSpec noGross = cond;
    noGross.parkgross = 0.0f;
    EXPECT_EQ(ComputeEfficiencies(measure(3.5f, 120, 20, 9.6f), fuelOf(noGross)).code, 14);
}

TEST_F(Combustion, GrossAndNetWithHydrogenMoistureAndCarbonMonoxide)
{
    // Formula type 3, natural gas gross/net: Park1 32, Parkgross 0.34, Parknet 0.38,
    // Parh 25.1, Parmh2o 0, Parqgross 55.5, Parqnet 50. W = 9 x 25.1 = 225.9,
    // Q = 2.1 Tgas - 4.2 Tamb, Lco = 32 x CO% / (CO% + CO2),
    // Egross = 100 - ((Q + 2488) W / 55.5 / 1000 + 0.34 dT / CO2 + Lco),
    // Enet = 100 - ((Q + 210) W / 50 / 1000 + 0.38 dT / CO2 + 55.5 Lco / 50).
    FuelSpec gn;
    gn.type = 3;
    gn.park1 = 32.0f;
    gn.parkgross = 0.34f;
    gn.parknet = 0.38f;
    gn.parh = 25.1f;
    gn.qgross = 55.5f;
    gn.qnet = 50.0f;
    gn.co2max = 11.7f;
    const FuelCoefficients f = fuelOf(gn);
    // CO2 9, CO 50 ppm, 150 / 20 °C: Q = 231, Lco = 0.0177679;
    // Egross = 100 - (11.0674 + 4.91111 + 0.01777) = 84.0041;
    // Enet = 100 - (1.99244 + 5.48889 + 0.01972) = 92.4989; loss 7.5011.
    expectFive(ComputeEfficiencies(measure(3.5f, 150, 20, 9.0f, 50.0f), f),
               {"92.5", "92.5", "84.0", "7.5", "0.0"}, "type 3");

    // CO 10,000 ppm (1 %): Lco = 32 x 1 / (1 + 9) = 3.2; Egross = 100 - (11.0674 + 4.91111
    // + 3.2) = 80.8218; Enet = 100 - (1.99244 + 5.48889 + 55.5 x 3.2 / 50) = 88.9667.
    expectFive(ComputeEfficiencies(measure(3.5f, 150, 20, 9.0f, 10000.0f), f),
               {"89.0", "89.0", "80.8", "11.0", "0.0"}, "type 3, CO 1 %");

    // The CO % cell stands in for an invalid CO ppm cell, and its CO counts:
    // Lco = 32 x 0.5 / 9.5 = 1.68421; Egross 82.3376, Enet 90.6492.
    const CombustionInputs viaPercent =
        MakeCombustionInputs(valid(3.5f), valid(150.0f), valid(20.0f), coded(5), valid(0.5f),
                             valid(9.0f), f);
    expectFive(ComputeEfficiencies(viaPercent, f), {"90.6", "90.6", "82.3", "9.4", "0.0"},
               "CO from the % cell");

    // Both efficiencies are limited to 0..100: with W = 0 and no CO loss,
    // Enet = 100 - Parknet x 100 / 10 and Egross = 100 - Parkgross x 100 / 10.
    struct Limit {
        float k;
        const char *shown;
    };
    for (const Limit &l : {Limit{0.77f, "92.3"}, Limit{-0.4f, "100.0"}, Limit{10.2f, "0.0"}}) {
        FuelSpec s = gn;
        s.park1 = 0.0f;
        s.parh = 0.0f;
        s.parknet = l.k;
        s.parkgross = l.k;
        const Efficiencies e = ComputeEfficiencies(measure(3.5f, 120, 20, 10.0f), fuelOf(s));
        EXPECT_EQ(FormatMeasValue(e.eff131, e.code, 1), QString::fromLatin1(l.shown)) << l.k;
        EXPECT_EQ(FormatMeasValue(e.eff132, e.code, 1), QString::fromLatin1(l.shown)) << l.k;
    }

    // Zero heating values are divisions by zero; an invalid CO, a CO2 of 0: impossible.
    FuelSpec s = gn;
    s.qgross = 0.0f;
    EXPECT_EQ(ComputeEfficiencies(measure(3.5f, 150, 20, 9.0f), fuelOf(s)).code, 14);
    s = gn;
    s.qnet = 0.0f;
    EXPECT_EQ(ComputeEfficiencies(measure(3.5f, 150, 20, 9.0f), fuelOf(s)).code, 14);
    CombustionInputs coBad = measure(3.5f, 150, 20, 9.0f);
    coBad.coCode = 6;
    EXPECT_EQ(ComputeEfficiencies(coBad, f).code, 1);
    EXPECT_EQ(ComputeEfficiencies(measure(3.5f, 150, 20, 0.0f), f).code, 1);
}

TEST_F(Combustion, EfficiencyCodesAndTheirPrecedence)
{
    const FuelCoefficients gas = fuelOf(naturalGas());
    auto codeOf = [&](CombustionInputs in, const FuelCoefficients &f) {
        return ComputeEfficiencies(in, f).code;
    };
    CombustionInputs in = measure(3.0f, 150, 20, 9);
    EXPECT_EQ(codeOf(in, gas), 0);

    in = measure(20.0f, 150, 20, 9);
    EXPECT_EQ(codeOf(in, gas), 7) << "O2 of 20 %";
    in.o2Code = 13;
    EXPECT_EQ(codeOf(in, gas), 13) << "an invalid O2 comes before its level";

    in = measure(3.0f, 150, 20, 9);
    in.tgasCode = 10;
    in.temperatureFlag = true;
    EXPECT_EQ(codeOf(in, gas), 1) << "a flue-gas temperature with an error";

    in = MakeCombustionInputs(coded(13), notStored(), valid(20.0f), valid(0.0f), coded(15),
                              valid(9.0f), gas);
    EXPECT_EQ(codeOf(in, gas), 14) << "an empty temperature comes first";

    FuelCoefficients unknown = gas;
    unknown.FormulaType = 4;
    EXPECT_EQ(codeOf(measure(3.0f, 150, 20, 9), unknown), 1) << "no such formula type";
    unknown.FormulaType = -1;
    EXPECT_EQ(codeOf(measure(3.0f, 150, 20, 9), unknown), 1);
}

TEST_F(Combustion, EfficienciesStayWithinWhatIsPhysical)
{
    const FuelCoefficients gas = fuelOf(naturalGas());
    // 19.9 % O2 at 400 °C: qA = (0.66 / 1.05 + 0.009) x 380 = 242.277, so
    // E = -142.3: shown as 0.0, the losses as 100.0 and 90.0.
    expectFive(ComputeEfficiencies(measure(19.9f, 400, 20, 1.0f), gas),
               {"0.0", "0.0", "0.0", "100.0", "90.0"}, "beyond every loss");
    // A flue gas colder than the air: qA = 0.0457688 x -5 = -0.228844, so
    // E = 100.229 is shown as 100.0 and the losses as 0.0; the gain G = 9.8515 lets
    // the condensing efficiency reach 100 + G = 109.9 (not 110.1).
    expectFive(ComputeEfficiencies(measure(3.0f, 15, 20, 9.0f), gas),
               {"100.0", "109.9", "0.0", "0.0", "0.0"}, "colder than the air");
}

TEST_F(Combustion, TemperatureDifferenceOfTheShownTemperatures)
{
    struct Case {
        int unit;
        const char *text;
    };
    // 150.04 and 20.06 °C: 150.0 - 20.1 = 129.9; in °F 302.1 - 68.1 = 234.0;
    // in K 423.2 - 293.2 = 130.0.
    for (const Case &c : {Case{0, "129.9"}, Case{1, "234.0"}, Case{2, "130.0"}}) {
        const CalcValue v = TemperatureDifference(measure(3, 150.04f, 20.06f, 9), c.unit);
        EXPECT_EQ(text(v, 1), QString::fromLatin1(c.text)) << c.unit;
    }
    CombustionInputs bad = measure(3, 150, 20, 9);
    bad.tambCode = 4;
    bad.temperatureFlag = true;
    EXPECT_EQ(text(TemperatureDifference(bad, 0), 1), "Calc. Error");
    bad.temperatureMissing = true;
    EXPECT_EQ(text(TemperatureDifference(bad, 0), 1), "No measure");
}

TEST_F(Combustion, CarbonMonoxideToDioxideRatios)
{
    const FuelCoefficients gas = fuelOf(naturalGas());
    // CO 200 ppm = 0.02 %, CO2 10 %: r = 0.002; x 11.7 = 0.0234; x 100 = 0.2.
    const CombustionInputs in = measure(3, 150, 20, 10.0f, 200.0f);
    EXPECT_EQ(text(CoCo2RatioMax(in, gas), 3), "0.023");
    EXPECT_EQ(text(CoCo2RatioPercent(in), 2), "0.20");
    // Across the CO range: 0 ppm gives 0; 10,000 ppm (1 %) gives r = 0.1.
    EXPECT_EQ(text(CoCo2RatioMax(measure(3, 150, 20, 10.0f, 0.0f), gas), 3), "0.000");
    EXPECT_EQ(text(CoCo2RatioMax(measure(3, 150, 20, 10.0f, 10000.0f), gas), 3), "1.170");
    EXPECT_EQ(text(CoCo2RatioPercent(measure(3, 150, 20, 10.0f, 10000.0f)), 2), "10.00");
    EXPECT_EQ(text(CoCo2RatioPercent(measure(3, 150, 20, 0.0f, 200.0f)), 2), "Calc. Error");
    CombustionInputs coBad = in;
    coBad.coCode = 5;
    EXPECT_EQ(text(CoCo2RatioMax(coBad, gas), 3), "Calc. Error");
}

TEST_F(Combustion, NitrogenOxidesFromNoAndNo2)
{
    struct Case {
        StoredValue no, no2;
        float share;
        const char *text;
    };
    const Case cases[] = {
        {valid(100), coded(15), 3.0f, "103"},  // 100 x 100 / 97 = 103.09
        {valid(100), coded(15), 0.0f, "100"},
        {valid(100), coded(15), 100.0f, "Calc. Error"}, // the whole NOx as NO2: impossible
        {valid(100), coded(15), -5.0f, "Calc. Error"},
        {coded(5), coded(15), 3.0f, "Calc. Error"},
        {coded(15), coded(15), 3.0f, "Calc. Error"}, // no NO cell either
        {valid(100), valid(5), 3.0f, "105"},
        {valid(100), coded(6), 3.0f, "Calc. Error"}, // an NO2 cell underrange
        {valid(100), notStored(), 3.0f, "No measure"}, // an empty NO2 field
        {valid(100), coded(14), 3.0f, "No measure"},
        {notStored(), valid(5), 3.0f, "No measure"}, // an empty NO field
        {notStored(), coded(15), 3.0f, "No measure"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(NoxPpm(c.no, c.no2, c.share), 0), QString::fromLatin1(c.text)) << c.share;
}

} // namespace
