#include "evaluation/emissions.h"
#include "tests/evaluation/calculator_fixture.h"

#include <cmath>

// The stack flow by the Pitot-tube method. The reference measure: O2 3 %, CO
// 150 ppm, CO2 from O2 10.0246 %, flue gas 180 °C, draught 0.5 hPa, barometer
// 1000 hPa; a round stack of 0.5 m, 10 % water vapour, Pitot factor 0.84:
//   N2 = 100 - (10.0246 + 3 + 0.015) = 86.9604
//   Md = 0.44 x 10.0246 + 0.32 x 3 + 0.28 x 0.015 + 0.28 x 86.9604 = 29.7239 g/mol
//   Ms = 0.9 x 29.7239 + 0.1 x 18 = 28.5515
//   dp = 0.5 x 10.197162 = 5.09858 mmH2O, P = 1000 x 0.750061 = 750.061 mmHg
//   x = 453 / (750.061 x 28.5515) x 5.09858 = 0.107851, v = 0.84 x 34.97 x 0.328407 = 9.6469 m/s
//   A = 0.25^2 x 3.14 = 0.19625 m2, Qa = 1.89320 m3/s
//   Qn = 0.9 / 453 x 750.061 x 1.89320 x 0.3592 = 1.01338 Nm3/s; mass = Md / 22.41 x Qn = 1.34412 kg/s

namespace {

class StackFlow : public CalcTest {
protected:
    FlowReadings readings(float t = 180.0f, float draught = 0.5f, float pressure = 1000.0f)
    {
        FlowReadings r;
        r.o2 = StoredValue{3.0f, 0, true};
        r.co = StoredValue{150.0f, 0, true};
        r.co2 = StoredValue{float(17.95 / 20.95 * double(11.7f)), 0, true};
        r.flueTemp = StoredValue{t, 0, true};
        r.draught = StoredValue{draught, 0, true};
        r.pressure = StoredValue{pressure, 0, true};
        return r;
    }
    ChimneyData stack() const { return setup().stack; }
};

TEST_F(StackFlow, VelocityNormalFlowAndMassFlow)
{
    const FlowReadings r = readings();
    struct Case {
        int selector;
        double value;
    };
    for (const Case &c : {Case{0, 9.64685}, Case{1, 1.01338}, Case{2, 1.34412}}) {
        const FlowResult f = EmissionFlow(r, stack(), 0, c.selector);
        ASSERT_TRUE(f.value.has_value()) << c.selector;
        EXPECT_NEAR(*f.value, c.value, 2e-5 * c.value) << c.selector;
        EXPECT_EQ(f.code, 0);
    }
    EXPECT_FALSE(EmissionFlow(r, stack(), 0, 3).value.has_value()) << "no such selector";
    EXPECT_EQ(EmissionFlow(r, stack(), 0, 3).code, 0);
}

TEST_F(StackFlow, CompositionOfTheFlueGas)
{
    // O2 21 %, no CO2, no CO, dry: N2 = 79, Md = 0.32 x 21 + 0.28 x 79 = 28.84 g/mol,
    // seen through the mass flow: mass / Qn = Md / 22.41.
    FlowReadings r = readings();
    r.o2 = StoredValue{21.0f, 0, true};
    r.co = StoredValue{0.0f, 0, true};
    r.co2 = StoredValue{0.0f, 0, true};
    ChimneyData dry = stack();
    dry.bws = 0.0f;
    const float qn = *EmissionFlow(r, dry, 0, 1).value;
    const float mass = *EmissionFlow(r, dry, 0, 2).value;
    EXPECT_NEAR(mass / qn, 28.84 / 22.41, 1e-6);

    // Gases that cannot be read count as 0 and do not stop the flow.
    r.o2 = StoredValue{0.0f, 2, true};
    r.co = StoredValue{0.0f, 15, true};
    EXPECT_TRUE(EmissionFlow(r, dry, 0, 1).value.has_value());

    // All water vapour: no dry flow.
    ChimneyData wet = stack();
    wet.bws = 100.0f;
    EXPECT_EQ(*EmissionFlow(readings(), wet, 0, 1).value, 0.0f);
}

TEST_F(StackFlow, StackSectionByShapeAndUnit)
{
    // Qn is proportional to the section: compare with the reference 0.19625 m2.
    const double reference = 1.01338 / 0.19625;
    struct Case {
        quint8 shape;
        float length, width, diameter;
        int unit;
        double section;
    };
    const Case cases[] = {
        {1, 0, 0, 2.0f, 0, 3.14},            // (2 / 2)^2 x 3.14
        {0, 2.0f, 3.0f, 0, 0, 6.0},          // 2 x 3
        {1, 0, 0, 50.0f, 1, 0.19625},        // 50 cm
        {1, 0, 0, 1.0f, 2, 0.0729268},       // 1 foot = 0.3048 m
        {0, 10.0f, 20.0f, 0, 3, 0.129032},   // 0.254 x 0.508 m
        {1, 0, 0, 0.5f, 7, 0.19625},         // no such unit: metres
    };
    for (const Case &c : cases) {
        ChimneyData s = stack();
        s.shape = c.shape;
        s.length = c.length;
        s.width = c.width;
        s.diameter = c.diameter;
        const FlowResult f = EmissionFlow(readings(), s, c.unit, 1);
        ASSERT_TRUE(f.value.has_value()) << int(c.shape) << " " << c.unit;
        EXPECT_NEAR(*f.value, reference * c.section, 3e-5 * reference * c.section)
            << int(c.shape) << " " << c.unit;
    }
}

TEST_F(StackFlow, WhatStopsTheFlow)
{
    struct Case {
        const char *what;
        FlowReadings r;
        ChimneyData s;
        ValueErrorCode code;
        bool failed;
    };
    auto withStack = [&](void (*change)(ChimneyData &)) {
        ChimneyData s = stack();
        change(s);
        return s;
    };
    FlowReadings tempCoded = readings();
    tempCoded.flueTemp = StoredValue{0.0f, 5, true};
    FlowReadings draughtCoded = readings();
    draughtCoded.draught = StoredValue{0.0f, 3, true};
    FlowReadings pressureCoded = readings();
    pressureCoded.pressure = StoredValue{0.0f, 4, true};
    FlowReadings tempEmpty = readings();
    tempEmpty.flueTemp = StoredValue{};
    FlowReadings draughtEmpty = readings();
    draughtEmpty.draught = StoredValue{};
    const Case cases[] = {
        {"flue gas Overrange", tempCoded, stack(), 5, false},
        {"draught Probe Error", draughtCoded, stack(), 3, false},
        {"pressure Rj Error", pressureCoded, stack(), 4, false},
        {"empty temperature", tempEmpty, stack(), 1, true},
        {"empty draught", draughtEmpty, stack(), 1, true},
        {"pressure 0", readings(180, 0.5f, 0.0f), stack(), 1, true},
        {"temperature -273", readings(-273.0f), stack(), 1, true},
        {"negative draught", readings(180, -0.1f), stack(), 1, true},
        {"negative pressure", readings(180, 0.5f, -5.0f), stack(), 1, true},
        {"no Pitot factor", readings(), withStack([](ChimneyData &s) { s.kVel = 0; }), 1, false},
        {"no section", readings(), withStack([](ChimneyData &s) { s.diameter = 0; }), 1, false},
        {"negative side", readings(),
         withStack([](ChimneyData &s) { s.shape = 0; s.length = 2; s.width = -1; }), 1, false},
        {"water above 100 %", readings(), withStack([](ChimneyData &s) { s.bws = 120; }), 1, false},
        {"negative water", readings(), withStack([](ChimneyData &s) { s.bws = -5; }), 1, false},
    };
    for (const Case &c : cases) {
        const FlowResult f = EmissionFlow(c.r, c.s, 0, 1);
        EXPECT_FALSE(f.value.has_value()) << c.what;
        EXPECT_EQ(f.code, c.code) << c.what;
        EXPECT_EQ(f.failed, c.failed) << c.what;
    }
    // A draught of exactly 0 is a standing flue: no flow, no error.
    EXPECT_EQ(*EmissionFlow(readings(180, 0.0f), stack(), 0, 1).value, 0.0f);
}

TEST_F(StackFlow, WithoutABarometerTheStandardAtmosphere)
{
    FlowReadings none = readings();
    none.pressure = StoredValue{};
    const FlowResult f = EmissionFlow(none, stack(), 0, 1);
    ASSERT_TRUE(f.value.has_value());
    EXPECT_EQ(*f.value, *EmissionFlow(readings(180, 0.5f, 1013.25f), stack(), 0, 1).value);
    EXPECT_NEAR(*f.value, 1.02007, 2e-5); // Qn grows with the square root of P
}

TEST_F(StackFlow, StoredMeasureAndLiveRecordGiveTheSameFlow)
{
    // The barometer is stored as a coded integer in tenths of hPa: 10130 is 1013.0 hPa.
    const DataRow stored = measureRow({{"param:224", 10130.0}});
    ValueErrorCode code = -1;
    const auto fromRow =
        calcvaloriEmessi(analysisRow(), stored, 1, stack(), 0, fuelOf(naturalGas()), code);
    ASSERT_TRUE(fromRow.has_value());
    EXPECT_EQ(code, 0);
    FlowReadings live = readings(180.0f, 0.5f, 1013.0f);
    EXPECT_FLOAT_EQ(*fromRow, *EmissionFlow(live, stack(), 0, 1).value);

    // An error code in the stored barometer stops it with that code.
    code = 0;
    EXPECT_FALSE(calcvaloriEmessi(analysisRow(), measureRow({{"param:224", codedInt(5)}}), 1,
                                  stack(), 0, fuelOf(naturalGas()), code));
    EXPECT_EQ(code, 5);
}

TEST_F(StackFlow, TheCarbonDioxideSourceOfTheStack)
{
    // Source 0: gas 15; 2: gas 22 (the IR cell, 9.84 %); other: from O2 (10.0246 %).
    // A higher CO2 makes the gas heavier and the flow slower.
    auto qnWith = [&](quint8 source) {
        ChimneyData s = stack();
        s.co2Source = source;
        ValueErrorCode code = 0;
        return *calcvaloriEmessi(analysisRow(), measureRow(), 1, s, 0, fuelOf(naturalGas()), code);
    };
    const float fromO2 = qnWith(1);
    const float ir = qnWith(2);
    const float noCell = qnWith(0); // no gas 15 cell: counts as 0
    EXPECT_NEAR(fromO2, 1.01338, 2e-5);
    EXPECT_GT(ir, fromO2);
    EXPECT_GT(noCell, ir);
}

TEST_F(StackFlow, EmissionCellsWhenTheFlowCannotBeComputed)
{
    const CellCalculator calc(setup());
    struct Case {
        std::initializer_list<Field> changes;
        const char *text;
        bool failed;
    };
    const Case cases[] = {
        {{{"param:60", codedInt(10)}}, "TC Error", false},
        {{{"param:80", -0.2}}, "Calc. Error", true},
        {{{"param:80", null()}}, "Calc. Error", true},
        {{{"param:224", 0.0}}, "Calc. Error", true},
        {{{"param:60", -2730}}, "Calc. Error", true},
    };
    for (const Case &c : cases) {
        const CellResult r = cellOf(calc, measureRow(c.changes), 140);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text));
        EXPECT_EQ(r.flowFailed, c.failed) << c.text;
        EXPECT_EQ(r.unit, "Kg/h");
        EXPECT_EQ(int(r.column), int(ColumnShow::Leave));
    }
}

TEST_F(StackFlow, AnErrorOfOneMeasureStaysInItsRow)
{
    const CellCalculator calc(setup());
    const QVector<DataRow> rows = {
        measureRow(),
        measureRow({{"param:80", -0.2}, {"Gas 1", codedFloat(2)}}),
        measureRow(),
    };
    QStringList texts;
    for (int i = 0; i < rows.size(); ++i) {
        CellCalculator::Row row = calc.row(rows[i], i + 1);
        for (quint8 code : {140, 131, 2})
            texts << calc.cell(row, calc.ColumnOf(code, code == 2 ? 1 : 0)).text;
    }
    EXPECT_EQ(texts, (QStringList{"0.6840", "92.7", "175", "Calc. Error", "O2 Cell Error",
                                  "O2 Cell Error", "0.6840", "92.7", "175"}));
}

} // namespace
