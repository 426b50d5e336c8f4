#include "evaluation/calculator.h"
#include "tests/evaluation/calculator_fixture.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <limits>
#include <utility>

namespace {

using Calculator = CalcTest;

struct Expect {
    int code;
    int ref;
    const char *text;
    const char *unit; // nullptr: the marker stays
    ColumnShow column;
    bool referred;
};

void expectCells(const CellCalculator &calc, const DataRow &data, const std::vector<Expect> &cases)
{
    for (const Expect &e : cases) {
        const int column = calc.ColumnOf(quint8(e.code), qint16(e.ref));
        ASSERT_GE(column, 0) << e.code;
        CellCalculator::Row row = calc.row(data, 1);
        const CellResult r = calc.cell(row, column);
        EXPECT_EQ(r.text, QString::fromUtf8(e.text)) << "code " << e.code << " ref " << e.ref;
        if (e.unit) {
            EXPECT_TRUE(r.unitSet) << e.code;
            EXPECT_EQ(r.unit, QString::fromUtf8(e.unit)) << e.code;
        } else {
            EXPECT_FALSE(r.unitSet) << "code " << e.code << " gave the unit " << r.unit.toStdString();
        }
        EXPECT_EQ(int(r.column), int(e.column)) << e.code;
        EXPECT_EQ(r.referred, e.referred) << e.code;
    }
}

constexpr ColumnShow Show = ColumnShow::Show;
constexpr ColumnShow Leave = ColumnShow::Leave;
constexpr ColumnShow Never = ColumnShow::HideNever;

TEST_F(Calculator, EveryKindOfCellOfAMeasure)
{
    const CellCalculator calc(setup());
    const QString date =
        QLocale().toString(QDate(2024, 3, 12), QStringLiteral("M/d/yyyy")) + " 10:15:07";
    expectCells(calc, measureRow(), {
        // Gases by cell, in ppm or %; CO referred to 0 % O2: 150 x 20.95 / 17.95 = 175.07.
        {1, 0, "3.00", "%", Show, false},
        {2, 0, "150", "ppm", Show, false},
        {2, 1, "175", "ppm", Show, true},
        {5, 2, "100", "ppm", Show, true}, // referred to 3 % at 3 %
        {3, 0, "0.04", "%", Show, false},
        {9, 0, "0.50", "%", Show, false},   // stored in ppm, shown in %: 5000 / 10000
        {24, 0, "123", "ppm", Show, false}, // stored in %, shown in ppm: 0.0123 x 10000
        {22, 0, "9.84", "%", Show, false},
        {6, 0, "Not installed", "ppm", Never, false},
        {8, 0, "Not installed", "%", Never, false},
        // Direct values.
        {60, 0, "180.0", "°C", Show, false},
        {61, 0, "20.0", "°C", Show, false},
        {80, 0, "0.50", "hPa", Show, false},
        {224, 0, "1000.00", "hPa", Show, false},
        {247, 0, "31.0", "°C", Show, false}, // a float on the second family
        {248, 0, "12.345", nullptr, Show, false},
        // Raw and information fields.
        {250, 0, "7", nullptr, Show, false},
        {254, 0, date.toUtf8().constData(), nullptr, Show, false},
        {222, 0, "External", nullptr, Leave, false},
        // Calculated: CO2 = 17.95 / 20.95 x 11.7 = 10.0246; k = 0.16713, Parkl 0.9.
        {128, 0, "10.0", "%", Show, false},
        {129, 0, "1.15", nullptr, Show, false},
        {130, 0, "15.0", "%", Show, false},
        // Siegert on O2: qA = (0.66 / 17.95 + 0.009) x 160 = 7.32301, no gain at 180 °C.
        {131, 0, "92.7", "%", Show, false},
        {152, 0, "92.7", "%", Show, false},
        {132, 0, "0.0", "%", Show, false},
        {133, 0, "7.3", "%", Show, false},
        {134, 0, "6.6", "%", Show, false}, // 0.9 x 7.32301
        {135, 0, "160.0", "°C", Show, false},
        // CO 0.015 % / CO2 10.0246 = 0.00149632; x 11.7; x 100.
        {136, 0, "0.018", nullptr, Show, false},
        {137, 0, "0.15", nullptr, Show, false},
        // NOx without an NO2 cell: 100 x 100 / (100 - 5) = 105.26 ppm.
        {138, 0, "105", "ppm", Show, false},
        {138, 2, "105", "ppm", Show, true},
        {139, 0, "No measure", nullptr, Never, false},
        {251, 0, "No measure", nullptr, Never, false},
        {249, 0, "1", nullptr, Show, false},
        {225, 0, "45.3", "%", Show, false},
        {245, 0, "12", nullptr, Show, false},
    });
}

TEST_F(Calculator, EmissionMassFlowsOfAMeasure)
{
    // Qn = 1.01338 Nm3/s (see the stack flow tests); Kg/h = mg/s x 0.0036, 4 decimals.
    const CellCalculator calc(setup());
    expectCells(calc, measureRow(), {
        {140, 0, "0.6840", "Kg/h", Leave, false},  // 150 ppm x 1.25
        {141, 0, "Not installed", "Kg/h", Never, false},
        {142, 0, "1.8241", "Kg/h", Show, false},   // 0.04 % = 400 ppm, x 1.25
        {143, 0, "0.4889", "Kg/h", Leave, false},  // 100 ppm x 1.34
        {144, 0, "0.7872", "Kg/h", Show, false},   // 105.263 ppm x 2.05
        {145, 0, "Not installed", "Kg/h", Never, false},
        {146, 0, "Not installed", "Kg/h", Never, false},
        {147, 0, "22.8011", "Kg/h", Show, false},  // 5000 ppm x 1.25
        {148, 0, "0.5609", "Kg/h", Show, false},   // 0.0123 % = 123 ppm, x 1.25
        {149, 0, "358.9799", "Kg/h", Show, false}, // 9.84 % = 98400 ppm, x 1
        {150, 0, "Not installed", "Kg/h", Never, false},
    });
    // The emission cells mark their headings.
    CellCalculator::Row row = calc.row(measureRow(), 1);
    EXPECT_TRUE(calc.cell(row, calc.ColumnOf(140, 0)).emission);
    EXPECT_FALSE(calc.cell(row, calc.ColumnOf(60, 0)).emission);
}

TEST_F(Calculator, EmissionsOfAnAnalyserWithoutBarometer)
{
    // No barometric pressure stored (the first family never stores one): the standard
    // atmosphere, 1013.25 hPa, gives Qn = 1.02007 Nm3/s; 150 ppm x 1.25 x 0.0036.
    CalcSetup s = setup();
    s.analyserType = 10;
    const CellCalculator calc(s);
    EXPECT_EQ(cellOf(calc, measureRow({{"param:224", null()}}), 140).text, "0.6885");
}

TEST_F(Calculator, EmissionOfTheCarbonMonoxidePercentOfTheInfraredCell)
{
    // Gas 12 is CO in %, like gas 3: 0.04 % = 400 ppm, x 1.25 (1.8241 Kg/h as cell 142).
    CalcSetup s = setup();
    s.analysis = analysisRow({1, 2, 5, 12});
    const CellCalculator calc(s);
    const CellResult r = cellOf(calc, measureRow(), 141);
    EXPECT_EQ(r.text, "1.8241");
    EXPECT_EQ(int(r.column), int(ColumnShow::Leave)) << "cell 141 leaves its column as it is";
    // A gas with an error code shows that code.
    EXPECT_EQ(cellOf(calc, measureRow({{"Gas 4", codedFloat(6)}}), 141).text, "Underrange");
}

TEST_F(Calculator, OptionsOutsideTheirListsUseTheirDefaults)
{
    CalcSetup s = setup();
    s.units.unitCO = 7;
    s.units.unitTemp = -1;
    s.units.umCamino = 9;
    s.units.unitEmessi = 6;
    s.units.refO2[0] = 21.0f; // limited to 20 %
    const CellCalculator calc(s);
    expectCells(calc, measureRow(), {
        {2, 0, "150", "ppm", Show, false},
        {60, 0, "180.0", "°C", Show, false},
        {140, 0, "0.01", "Kg/min", Leave, false}, // 0.68403 kg/h = 0.0114 kg/min
        // 150 x (20.95 - 20) / (20.95 - 3) = 7.94
        {2, 1, "8", "ppm", Show, true},
    });
}

TEST_F(Calculator, UnitsAndDecimalsOfTheOptions)
{
    CalcSetup s = setup();
    s.units.unitCO = 1;    // mg/m3
    s.units.unitOth = 3;   // g/GJ
    s.units.unitTemp = 1;  // °F
    s.units.unitPress = 2; // mmH2O
    s.units.unitEmessi = 2; // g/h
    s.units.decimals = 1;
    const CellCalculator calc(s);
    expectCells(calc, measureRow(), {
        {2, 0, "187.5", "mg/m3", Show, false},  // 150 x 1.25
        {5, 0, "31.9", "g/GJ", Show, false},    // 100 x 1.34 x 0.238 = 31.892
        {1, 0, "3.00", "%", Show, false},       // % cells keep 2 decimals
        {60, 0, "356.0", "°F", Show, false},    // 180 x 9 / 5 + 32
        {80, 0, "5.1", "mmH2O", Show, false},   // 0.5 x 10.197162
        {135, 0, "288.0", "°F", Show, false},   // 356.0 - 68.0
        // NOx as NO2: 105.263 x 2.05 x 0.238 = 51.358.
        {138, 0, "51.4", "g/GJ", Show, false},
        {140, 0, "684.0", "g/h", Leave, false}, // 0.68403 kg/h
    });
}

TEST_F(Calculator, ErrorCodesAndWhichOneIsShown)
{
    const CellCalculator calc(setup());
    struct Case {
        std::initializer_list<Field> changes;
        int code, ref;
        const char *text;
    };
    const Case cases[] = {
        // A stored error code is shown instead of the value.
        {{{"Gas 2", codedFloat(5)}}, 2, 0, "Overrange"},
        // Referral keeps the gas's own error ...
        {{{"Gas 2", codedFloat(5)}, {"Gas 1", 20.0}}, 2, 1, "Overrange"},
        // ... O2 of 20 % gives "--------" ...
        {{{"Gas 1", 20.0}}, 2, 1, "--------"},
        {{{"Gas 1", 20.0}}, 129, 0, "--------"},
        {{{"Gas 1", 20.0}}, 131, 0, "--------"},
        // ... and an invalid O2 always shows itself.
        {{{"Gas 2", codedFloat(5)}, {"Gas 1", codedFloat(2)}}, 2, 1, "O2 Cell Error"},
        {{{"Gas 1", codedFloat(2)}}, 128, 0, "O2 Cell Error"},
        {{{"Gas 1", codedFloat(2)}}, 138, 2, "O2 Cell Error"},
        // An empty gas field: "No measure" for that gas.
        {{{"Gas 2", null()}}, 2, 0, "No measure"},
        // Temperatures with an error code.
        {{{"param:60", codedInt(10)}}, 60, 0, "TC Error"},
        {{{"param:60", codedInt(10)}}, 135, 0, "Calc. Error"},
        {{{"param:60", codedInt(10)}}, 131, 0, "Calc. Error"},
        // NOx with an invalid NO.
        {{{"Gas 3", codedFloat(6)}}, 138, 0, "Calc. Error"},
        // Coded analysis values that carry an error show it.
        {{{"param:225", codedInt(5)}}, 225, 0, "Overrange"},
        {{{"param:225", null()}}, 225, 0, "No measure"},
    };
    for (const Case &c : cases) {
        const DataRow data = measureRow(c.changes);
        EXPECT_EQ(cellOf(calc, data, quint8(c.code), qint16(c.ref)).text, QString::fromUtf8(c.text))
            << "code " << c.code << " ref " << c.ref;
    }
    // The referred flag is set even when the referral fails.
    EXPECT_TRUE(cellOf(calc, measureRow({{"Gas 1", codedFloat(2)}}), 2, 1).referred);
}

TEST_F(Calculator, AnEmptyTemperatureSparesTheValuesThatNeedNone)
{
    const CellCalculator calc(setup());
    const DataRow data = measureRow({{"param:61", null()}});
    expectCells(calc, data, {
        {61, 0, "No measure", nullptr, Leave, false},
        {128, 0, "10.0", "%", Show, false},
        {129, 0, "1.15", nullptr, Show, false},
        {130, 0, "15.0", "%", Show, false},
        {137, 0, "0.15", nullptr, Show, false},
        {138, 0, "105", "ppm", Show, false},
        {249, 0, "1", nullptr, Show, false},
        {131, 0, "No measure", "%", Leave, false},
        {152, 0, "No measure", "%", Leave, false},
        {133, 0, "No measure", "%", Leave, false},
        {135, 0, "No measure", "°C", Leave, false},
    });
}

TEST_F(Calculator, AFormulaTypeThatDoesNotExistShowsAnError)
{
    CalcSetup s = setup();
    FuelSpec odd = naturalGas();
    odd.type = 7;
    s.fuels = {fuelRow(0, odd)};
    const CellCalculator calc(s);
    for (int code : {131, 132, 133, 134, 152})
        EXPECT_EQ(cellOf(calc, measureRow(), quint8(code)).text, "Calc. Error") << code;
}

TEST_F(Calculator, AFuelRowWithAnEmptyCoefficientIsNotUsed)
{
    CalcSetup s = setup();
    DataRow fuel = fuelRow(0, naturalGas());
    fuel.setValue("Parkl", QVariant());
    s.fuels = {fuel};
    const CellCalculator calc(s);
    EXPECT_EQ(cellOf(calc, measureRow(), 129).text, "No measure");
    EXPECT_EQ(cellOf(calc, measureRow(), 128).text, "No measure");
    EXPECT_EQ(cellOf(calc, measureRow(), 2).text, "150") << "ppm needs no fuel";
}

TEST_F(Calculator, AFuelNumberWithoutARowGivesTheMissingFuelRecord)
{
    CalcSetup s = setup();
    s.units.fuel = 4;
    const CellCalculator calc(s);
    // All coefficients 0, Parqgross = Parqnet = 1, and no value is computed
    // from them.
    EXPECT_EQ(cellOf(calc, measureRow(), 129).text, "No measure");
    EXPECT_EQ(cellOf(calc, measureRow(), 130).text, "No measure");
    EXPECT_EQ(calc.fuel().Parqgross, 1.0f);
    EXPECT_FALSE(calc.fuel().usable);

    s.units.fuel = -1; // nothing chosen: no fuel, never the first one
    const CellCalculator none(s);
    EXPECT_EQ(none.units().fuel, -1);
    EXPECT_EQ(cellOf(none, measureRow(), 129).text, "No measure");
}

TEST_F(Calculator, AuxiliaryInputsOfTheSecondFamily)
{
    CalcSetup s = setup();
    AuxConfig in1;
    in1.scaleStart = 0.0f;
    in1.scaleEnd = 100.0f;
    in1.zero = 0.0f;
    in1.gain = 1.0f;
    in1.valid = true;
    AuxConfig in2 = in1;
    in2.scaleStart = -20.0f;
    in2.scaleEnd = 80.0f;
    s.aux[0] = in1;
    s.aux[1] = in2;
    const CellCalculator calc(s);
    struct Case {
        int code;
        double raw;
        const char *text;
    };
    // current = (raw - zero) x gain + 4 mA; value = start + (end - start) x (current - 4) / 16.
    const Case cases[] = {
        {253, 12.0, "75"},         // 16 mA over 0..100
        {253, 0.0, "0"},           // exactly 4 mA
        {253, -0.01, "No measure"}, // 3.99 mA: below the range
        {252, 8.0, "30"},          // 12 mA over -20..80
    };
    for (const Case &c : cases) {
        const DataRow data = measureRow({{c.code == 253 ? "param:253" : "param:252", c.raw}});
        const CellResult r = cellOf(calc, data, quint8(c.code));
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.code << " " << c.raw;
        EXPECT_EQ(int(r.column), int(ColumnShow::Show));
    }
    EXPECT_EQ(cellOf(calc, measureRow(), 253).text, "No measure") << "an empty field";

    // Inputs the analysis keeps no settings for: no value.
    CalcSetup none = setup();
    const CellCalculator unconfigured(none);
    EXPECT_EQ(cellOf(unconfigured, measureRow({{"param:253", 12.0}}), 253).text, "No measure");

    // On the first family the columns never exist.
    CalcSetup first = setup();
    first.analyserType = 10;
    const CellCalculator firstFamily(first);
    const CellResult r = cellOf(firstFamily, measureRow({{"param:253", 12.0}}), 253);
    EXPECT_EQ(r.text, QString());
    EXPECT_EQ(int(r.column), int(ColumnShow::HideNever));
}

TEST_F(Calculator, AuxiliaryInputsReadFromTheAnalysisRow)
{
    const DataRow analysis = rowOf({{"Aux1_Tipo_ingresso", 2},  {"Aux2_Tipo_ingresso", 25},
                                    {"Aux1_Inizio_scala", 0.0}, {"Aux2_Inizio_scala", 1.0},
                                    {"Aux1_Fondo_scala", 50.0}, {"Aux2_Fondo_scala", 2.0},
                                    {"Aux1_um", 0},             {"Aux2_um", 4},
                                    {"Zero_aux_1", 0.5},        {"Zero_aux_2", 0.0},
                                    {"Gain_aux_1", 2.0},        {"Gain_aux_2", 1.0}});
    AuxConfig a, b;
    AuxInputsOfAnalysis(analysis, a, b);
    EXPECT_TRUE(a.valid);
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(a.inputType, 2);
    EXPECT_EQ(b.inputType, 25);
    EXPECT_EQ(a.zero, 0.5f);
    EXPECT_EQ(a.gain, 2.0f);
    EXPECT_EQ(b.scaleEnd, 2.0f);
    EXPECT_EQ(b.unitCode, 4);

    DataRow partial = analysis;
    partial.setValue("Gain_aux_2", QVariant());
    AuxInputsOfAnalysis(partial, a, b);
    EXPECT_FALSE(a.valid) << "one empty field: neither input is configured";
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(a.zero, 0.0f);
}

TEST_F(Calculator, ValuesThatDependOnTheAnalyserType)
{
    CalcSetup s = setup();
    s.table = tableOf({"Taux=223,D,T,1,0", "Tint=247,D,T,1,0", "Vgas=248,D,S,1,0",
                       "Aux 1=253,D,A,1,0", "Tamb=61,D,T,1,0"});
    const DataRow data =
        measureRow({{"param:253", 2.345}, {"param:247", 31.0}, {"param:248", 12.345}});
    const DataRow first = rowOf({{"param:223", 25.5}, {"param:253", 2.345}, {"param:61", 200}});

    s.analyserType = 10; // first family: 223 is a float, "S" and "A" never exist
    const CellCalculator typeTen(s);
    expectCells(typeTen, first, {
        {223, 0, "25.5", "°C", Show, false},
        {253, 0, "2.3", "mbar", Never, false}, // "Auxdec 1" 1 and "Auxeng 1" of the analysis
    });
    expectCells(typeTen, data, {{248, 0, "12.345", nullptr, Never, false}});

    s.analyserType = 14; // first family with "S" and "A"
    const CellCalculator typeFourteen(s);
    expectCells(typeFourteen, first, {{253, 0, "2.3", "mbar", Show, false}});

    s.analyserType = 12; // second family: 247 is a float, 223 an integer in tenths
    const CellCalculator typeTwelve(s);
    expectCells(typeTwelve, data, {{247, 0, "31.0", "°C", Show, false}});
    expectCells(typeTwelve, rowOf({{"param:223", 255}}), {{223, 0, "25.5", "°C", Show, false}});
}

TEST_F(Calculator, TheAnalysisRowAndItsCodedFields)
{
    CalcSetup s = setup();
    s.mode = RowMode::Analysis;
    s.table = tableOf({"Value 1=200,R,-,1,0", "Leak test 1=203,C,-,1,0", "Leak test 2=204,C,-,1,0",
                       "Smoke 1=213,C,-,1,0", "Smoke avg=216,C,-,1,0", "Oil traces=217,C,-,1,0",
                       "Check 1=218,I,-,1,0", "Check 2=219,I,-,1,0", "Check 3=220,I,-,1,0",
                       "Fuel flow=221,I,-,1,0", "Power=151,I,Kw,1,0"});
    const DataRow group = rowOf({{"param:200", double(21.5f)}, {"param:203", 1}, {"param:204", 0},
                                 {"param:213", 4}, {"param:216", 11}, {"param:217", 1},
                                 {"param:218", 2}, {"param:219", null()}, {"param:220", 9},
                                 {"param:221", 12.5}});
    const CellCalculator gas(s);
    expectCells(gas, group, {
        {200, 0, "21.5", nullptr, Show, false},
        {203, 0, "OK", nullptr, Show, false},
        {204, 0, "Failed", nullptr, Show, false},
        {213, 0, "3", nullptr, Show, false},
        {216, 0, "-", nullptr, Show, false},
        {217, 0, "Yes", nullptr, Show, false},
        {218, 0, "Negative", nullptr, Leave, false},
        {219, 0, "-", nullptr, Leave, false}, // empty counts as 0
        {220, 0, "Not checkable", nullptr, Leave, false},
        {221, 0, "12.5", "m^3/h", Leave, false}, // fuel 0: a gas
        {151, 0, "119.875", "Kw", Leave, false}, // 12.5 x 9.59
    });

    s.units.fuel = 2; // a fuel measured by weight
    s.fuels << fuelRow(2, naturalGas());
    const CellCalculator heavy(s);
    expectCells(heavy, group, {{221, 0, "12.5", "Kg/h", Leave, false}});
    expectCells(heavy, rowOf({{"param:221", null()}}), {
        {221, 0, "No measure", "Kg/h", Leave, false},
        {151, 0, "No measure", "Kw", Leave, false},
        {203, 0, "No measure", nullptr, Leave, false},
    });
}

// A value of the analysis row that holds one of the analyser's markers
// shows what it stands for, never the raw number.
TEST_F(Calculator, TheAnalysisRowNeverShowsTheAnalysersMarkers)
{
    CalcSetup s = setup();
    s.mode = RowMode::Analysis;
    s.table = tableOf({"Value 1=200,R,-,1,0", "Fuel flow=221,I,-,1,0", "Power=151,I,Kw,1,0"});
    const CellCalculator calc(s);
    struct Case {
        QVariant stored;
        const char *text;
    };
    const Case cases[] = {
        {codedInt(14), "No measure"}, // -28914
        {codedFloat(14), "No measure"},
        {32767, "No measure"},
        {-32768, "No measure"},
        {codedInt(5), "Overrange"},
        {125, "125"},
        {-28913.5, "-28913.5"},
        {double(21.5f), "21.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const DataRow group = rowOf({{"param:200", c.stored}, {"param:221", c.stored}});
        EXPECT_EQ(cellOf(calc, group, 200).text, c.text);
        EXPECT_EQ(cellOf(calc, group, 221).text, c.text);
        if (QString::fromLatin1(c.text).startsWith(QLatin1String("No"))) {
            EXPECT_EQ(cellOf(calc, group, 151).text, "No measure");
        }
    }
    // A measure's own raw values are shown as stored.
    CalcSetup m = setup();
    m.table = tableOf({"Meas.=250,R,-,1,0"});
    const CellCalculator measures(m);
    EXPECT_EQ(cellOf(measures, rowOf({{"param:250", 32767}}), 250).text, "32767");
}

// A stored number that none of the analyser's fields can carry (from the
// magnitude of its error markers up, 2^96, or not finite; a hand-edited or
// foreign database) is no measure in every kind of cell, and in what is
// computed from it; the markers themselves keep their texts and a large
// value the field does carry stays a number.
TEST_F(Calculator, ANumberNoFieldCanCarryIsNoMeasureInEveryKindOfCell)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        QVariant stored;
        bool carried;
    } values[] = {
        {"1e30", 1e30, false},
        {"-1e30", -1e30, false},
        {"2^97", std::ldexp(1.0, 97), false},
        {"beyond a float", 1e300, false},
        {"infinite", inf, false},
        {"minus infinite", -inf, false},
        {"below the markers", 1e28, true},
    };
    CalcSetup second = setup();
    second.units.decimals = 1;
    AuxConfig input; // 4 to 20 mA over 0 to 100
    input.scaleEnd = 100.0f;
    input.gain = 1.0f;
    input.valid = true;
    second.aux[0] = input;
    CalcSetup first = second;
    first.analyserType = 14;
    first.table = tableOf({"Tgas=223,D,T,1,0", "Aux 1=253,D,A,1,0", "Vgas=248,D,S,1,0"});
    const CellCalculator secondFamily(second);
    const CellCalculator firstFamily(first);
    CalcSetup group = setup();
    group.mode = RowMode::Analysis;
    group.table = tableOf({"Value 1=200,R,-,1,0", "Fuel flow=221,I,-,1,0", "Power=151,I,Kw,1,0"});
    const CellCalculator analysis(group);
    for (const auto &v : values) {
        SCOPED_TRACE(v.name);
        auto expectCell = [&](const CellCalculator &calc, const DataRow &row, quint8 code,
                              qint16 ref = 0) {
            const QString text = cellOf(calc, row, code, ref).text;
            if (v.carried) {
                EXPECT_NE(text.toStdString(), "No measure") << int(code);
            } else {
                EXPECT_EQ(text.toStdString(), "No measure") << int(code);
            }
        };
        // A gas, and what rests on it.
        const DataRow co = measureRow({{"Gas 2", v.stored}});
        for (const auto &[code, ref] : {std::pair{2, 0}, {2, 1}, {140, 0}})
            expectCell(secondFamily, co, quint8(code), qint16(ref));
        // O2, on which the referred values rest: no measure, or the O2
        // limit of a large O2.
        if (!v.carried) {
            EXPECT_EQ(cellOf(secondFamily, measureRow({{"Gas 1", v.stored}}), 1).text,
                      "No measure");
        }
        // A pressure, a speed, an auxiliary input.
        expectCell(secondFamily, measureRow({{"param:80", v.stored}}), 80);
        expectCell(secondFamily, measureRow({{"param:248", v.stored}}), 248);
        expectCell(secondFamily, measureRow({{"param:253", v.stored}}), 253);
        expectCell(secondFamily, measureRow({{"param:250", v.stored}}), 250);
        // The first family's float temperature and auxiliary value.
        const DataRow firstValues = rowOf({{"param:223", v.stored}, {"param:253", v.stored}});
        expectCell(firstFamily, firstValues, 223);
        expectCell(firstFamily, firstValues, 253);
        // The analysis row's value, fuel flow and the power made of it.
        const DataRow values200 = rowOf({{"param:200", v.stored}, {"param:221", v.stored}});
        for (quint8 code : {200, 221})
            expectCell(analysis, values200, code);
        if (!v.carried) {
            EXPECT_EQ(cellOf(analysis, values200, 151).text, "No measure");
        }
    }
    // The analyser's marker in a coded field keeps its text.
    EXPECT_EQ(cellOf(secondFamily, measureRow({{"Gas 2", codedFloat(3)}}), 2).text, "Probe Error");
    EXPECT_EQ(cellOf(firstFamily, rowOf({{"param:223", codedFloat(5)}}), 223).text.toStdString(),
              "Overrange");
}

TEST_F(Calculator, TheUnitMarkerStaysForValuesWithoutAUnit)
{
    const CellCalculator calc(setup());
    struct Case {
        int code;
        const char *unit;
    };
    for (const Case &c : {Case{2, "ppm"}, Case{129, "@@##@@"}, Case{136, "@@##@@"},
                          Case{250, "@@##@@"}, Case{140, "Kg/h"}}) {
        QString unit = kUnitMarker;
        ColumnShow show = ColumnShow::Leave;
        bool referred = true;
        quint8 decimals = 9;
        const int column = calc.ColumnOf(quint8(c.code), 0);
        calcgridvalue(calc, measureRow(), quint8(c.code), unit, column, show, referred, decimals, 3);
        EXPECT_EQ(unit, QString::fromLatin1(c.unit)) << c.code;
        EXPECT_FALSE(referred) << c.code;
    }
    // The thin entry point gives the text, the decimals and the column's fate.
    QString unit = kUnitMarker;
    ColumnShow show = ColumnShow::Leave;
    bool referred = false;
    quint8 decimals = 0;
    EXPECT_EQ(calcgridvalue(calc, measureRow(), 2, unit, calc.ColumnOf(2, 1), show, referred,
                            decimals, 3),
              "175");
    EXPECT_TRUE(referred);
    EXPECT_EQ(int(show), int(ColumnShow::Show));
    EXPECT_EQ(calcgridvalue(calc, measureRow(), 249, unit, calc.ColumnOf(249, 0), show, referred,
                            decimals, 3),
              "3");
    EXPECT_EQ(calcgridvalue(calc, measureRow(), 131, unit, calc.ColumnOf(131, 0), show, referred,
                            decimals, 3),
              "92.7");
    EXPECT_EQ(decimals, 1);
}

TEST_F(Calculator, AKindThatDoesNotExistGivesAnEmptyCell)
{
    CalcSetup s = setup();
    s.table = tableOf({"Odd=2,Q,G,1,0", "Other=60,D,Z,1,0", "Value 4=205,C,-,1,0"});
    const CellCalculator calc(s);
    for (int column = 0; column < calc.columnCount(); ++column) {
        CellCalculator::Row row = calc.row(measureRow(), 1);
        const CellResult r = calc.cell(row, column);
        EXPECT_EQ(r.text, QString()) << column;
        EXPECT_FALSE(r.unitSet) << column;
        EXPECT_EQ(int(r.column), int(ColumnShow::Leave)) << column;
    }
    EXPECT_EQ(calc.columnCount(), 3) << "the spare entry is no column";
}

} // namespace
