/*
 * Checks how a SheetSetup (the rows of one analysis with its parameter tables, units and analyser
 * type) becomes a MeasuresSheet with measure rows, their columns and two analysis grids. Many
 * tests take the fixture's secondFamily(), change a part of it and build the sheet at once with
 * BuildMeasuresSheet; one also fills it in steps with MeasuresSheetBuilder. The setup holds the
 * analyser type and the fuel number apart from the boiler row, so a test that gives the boiler
 * another type or fuel must derive them again. Columns are addressed by position, in the order of
 * the parameter table, so a change to that table shifts the indices used here.
 */
#include "evaluation/measuressheet.h"
#include "evaluation/sheetcolumns.h"
#include "tests/evaluation/sheet_fixture.h"

#include <QDate>
#include <QLocale>

namespace {

using MeasuresSheetTest = SheetTest;

QString dateText(int second)
{
    // Takes a single digit only, because the 0 before it is fixed.
    return QLocale().toString(QDate(2024, 3, 12), QStringLiteral("M/d/yyyy"))
           + QStringLiteral(" 10:15:0%1").arg(second);
}

// What one column must show. The texts are bare pointers, so the strings behind them must live as
// long as the struct is used.
struct ColumnExpect {
    const char *caption;
    bool never;
    bool visible;
    bool referred;
    std::vector<const char *> texts; // the three measures, then the spare row
};

void expectColumns(const MeasuresSheet &sheet, const std::vector<ColumnExpect> &cases)
{
    // ASSERT_EQ needs a function returning void and leaves only this helper, not the calling test.
    // It stands first because at(i) below relies on equal counts.
    ASSERT_EQ(sheet.measureColumns.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const ColumnExpect &e = cases[i];
        const SheetColumn &c = sheet.measureColumns.at(int(i));
        EXPECT_EQ(c.caption, QString::fromUtf8(e.caption)) << "column " << i;
        EXPECT_EQ(c.index, int(i));
        EXPECT_EQ(c.never, e.never) << e.caption;
        EXPECT_EQ(c.tag(), e.never ? QStringLiteral("NEVER") : QString()) << e.caption;
        EXPECT_EQ(c.visible, e.visible) << e.caption;
        EXPECT_EQ(c.referred, e.referred) << e.caption;
        QStringList texts;
        for (const char *t : e.texts)
            texts << QString::fromUtf8(t);
        EXPECT_EQ(columnTexts(sheet.measureRows, int(i)), texts) << e.caption;
    }
}

TEST_F(MeasuresSheetTest, ASecondFamilyAnalysisWithErrorsAndMissingCells)
{
    const MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    ASSERT_FALSE(sheet.failed());
    EXPECT_FALSE(sheet.stopped);
    // Three measures and the spare row that later takes the averages: measureArrayRows counts the
    // spare row, measureCount does not.
    ASSERT_EQ(sheet.measureArrayRows(), 4);
    EXPECT_EQ(sheet.measureCount(), 3);
    // Named variables, because the expectations below keep their c_str() pointers; a temporary
    // string would be gone before the comparison.
    const std::string d7 = dateText(7).toStdString(), d8 = dateText(8).toStdString(),
                      d9 = dateText(9).toStdString();
    // CO referred to 0 % O2 at 3 % O2: 150 x 20.95 / 17.95 = 175.07.
    // CO2 from O2 with 11.7 % at most: 11.7 x (20.95 - O2) / 20.95.
    // Auxiliary input 1: 12 mA on 0..100 is 50.
    expectColumns(sheet, {
        {"N.", false, true, false, {"1", "2", "3", ""}},
        {"Meas.", false, true, false, {"7", "8", "9", ""}},
        {"Date", false, true, false, {d7.c_str(), d8.c_str(), d9.c_str(), ""}},
        {"O2 [%]", false, true, false, {"3.00", "4.00", "5.50", ""}},
        {"CO [ppm]", false, true, false, {"150", "Overrange", "No measure", ""}},
        {"CO [ppm] REF.", false, true, true, {"175", "Overrange", "No measure", ""}},
        {"NO2 [ppm]", true, false, false, {"Not installed", "Not installed", "Not installed", ""}},
        {"Tgas [°C]", false, true, false, {"180.0", "190.0", "No measure", ""}},
        {"Draugth [hPa]", false, true, false, {"0.50", "0.50", "No measure", ""}},
        {"[Aux 1] - CO - ppm", false, true, false, {"50", "No measure", "No measure", ""}},
        {"[Aux 2] - Unknown - Unknown", false, true, false,
         {"No measure", "No measure", "No measure", ""}},
        {"CO2 [%]", false, true, false, {"10.0", "9.5", "8.6", ""}},
        {"E CO [Kg/h]", false, true, false, {"0.6840", "Overrange", "Calc. Error", ""}},
        {"Reserved", true, false, false, {"No measure", "No measure", "No measure", ""}},
    });
    // Column 12 is the emission of CO, with code 140 in its field name. Column 4 shows the same
    // gas but is a plain reading, so it is not flagged.
    const SheetColumn &emission = sheet.measureColumns.at(12);
    EXPECT_TRUE(emission.emission);
    EXPECT_EQ(emission.dataField, "param:140");
    EXPECT_FALSE(sheet.measureColumns.at(4).emission);
    // Without a draught the stack flow of measure 9 cannot be computed.
    EXPECT_EQ(sheet.flowFailures, 1);
    // This is the number of the measure, 9, not its row, 2. Measure 8 does not count: its flow can
    // be computed and its emission stops at the Overrange of CO. Measure 9 lacks CO as well, yet
    // its emission cell shows the failed flow.
    EXPECT_EQ(sheet.firstFlowFailure, 9);

    // Rows keep their measure number and date; the spare row is last.
    QList<qint64> keys;
    for (const SheetRow &r : sheet.measureRows)
        keys << r.key;
    // The key 0 belongs to the spare row, which stands for no measure.
    EXPECT_EQ(keys, (QList<qint64>{7, 8, 9, 0}));
    EXPECT_TRUE(sheet.measureRows.last().spare);
    EXPECT_EQ(sheet.measureRows.at(0).date, QDate(2024, 3, 12));
    EXPECT_EQ(sheet.measureRows.at(0).time, QTime(10, 15, 7));
    // 12 March 2024 is day 45363 of the chart's dates; 10:15:07 is 36907 s.
    EXPECT_DOUBLE_EQ(sheet.measureRows.at(0).oleDate(), 45363.0 + 36907.0 / 86400.0);
    // A row without a date gives 0.0 as its chart date, so hasDate() must be asked before that
    // number is used.
    EXPECT_FALSE(sheet.measureRows.last().hasDate());
    EXPECT_EQ(sheet.measureRows.last().oleDate(), 0.0);
    // Numbers stay next to their texts.
    const SheetCell &o2 = sheet.measureRows.at(2).cells.at(3);
    EXPECT_FLOAT_EQ(o2.value, 5.5f);
    EXPECT_EQ(o2.decimals, 2);
    // The analyser's error code stays in the cell beside its text "Overrange", so later steps need
    // not read the text.
    EXPECT_EQ(sheet.measureRows.at(1).cells.at(4).code, 5);
}

TEST_F(MeasuresSheetTest, TheTwoAnalysisGridsSplitTheAnalysisValues)
{
    const MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    ASSERT_EQ(sheet.groupRows.size(), 1);
    EXPECT_EQ(sheet.groupRows.first().key, 12);
    EXPECT_EQ(columnTexts(sheet.groupRows, 0).first(), "12.5");
    // Fuel flow 12.5 m3/h of natural gas (9.59 kW per m3/h): 119.875 kW.
    const QStringList texts{"12.5", "OK", "3", "No", "Positive", "12.5", "119.875"};
    for (int c = 0; c < texts.size(); ++c)
        EXPECT_EQ(sheet.groupRows.first().cells.at(c).text, texts.at(c)) << c;

    // Both column lists describe the same seven cells of the one analysis row. They differ in
    // flags and captions: only the second adds units, as in "Power [Kw]".
    EXPECT_EQ(captions(sheet.groupXColumns),
              (QStringList{"Value 1", "Leak test 1", "Smoke 1", "Oil traces", "Check 1",
                           "Fuel flow", "Power"}));
    EXPECT_EQ(captions(sheet.groupItaColumns),
              (QStringList{"Value 1", "Leak test 1", "Smoke 1", "Oil traces", "Check 1",
                           "Fuel flow [m^3/h]", "Power [Kw]"}));
    for (int c = 0; c < 7; ++c) {
        // Positions 0 to 3 belong to the first grid and 4 to 6 to the second. Each column is
        // visible in exactly one grid and marked never in the other, so no value is lost or shown
        // twice.
        const bool checks = c >= 4;
        EXPECT_EQ(sheet.groupXColumns.at(c).never, checks) << c;
        EXPECT_EQ(sheet.groupXColumns.at(c).visible, !checks) << c;
        EXPECT_EQ(sheet.groupItaColumns.at(c).never, !checks) << c;
        EXPECT_EQ(sheet.groupItaColumns.at(c).visible, checks) << c;
    }
}

TEST_F(MeasuresSheetTest, OtherUnitsGiveOtherTextsAndCaptions)
{
    SheetSetup setup = secondFamily();
    setup.units.unitCO = 1;   // mg/m3
    setup.units.unitTemp = 1; // °F
    setup.units.unitPress = 2; // mmH2O
    // Gives CO one decimal, 187.5, where the fixture's own units show 150 without any. O2 is not
    // affected and stays at 3.00.
    setup.units.decimals = 1;
    setup.units.unitEmessi = 2; // g/h
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    // The referred CO is 187.5 x 20.95 / 17.95 = 218.84, shown as 218.8. The emission is 190.0074
    // mg/s x 3600 s = 684.03 g, shown as 684.0.
    struct Case {
        int column;
        const char *caption;
        const char *first;
    };
    // CO 150 ppm x 1.25 = 187.5 mg/m3; 180 °C = 356 °F; 0.5 hPa = 5.1 mmH2O;
    // 190.0074 mg/s of CO = 684.0 g/h.
    for (const Case &c : std::vector<Case>{{3, "O2 [%]", "3.00"},
                                           {4, "CO [mg/m3]", "187.5"},
                                           {5, "CO [mg/m3] REF.", "218.8"},
                                           {7, "Tgas [°F]", "356.0"},
                                           {8, "Draugth [mmH2O]", "5.1"},
                                           {12, "E CO [g/h]", "684.0"}}) {
        EXPECT_EQ(sheet.measureColumns.at(c.column).caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(sheet.measureRows.first().cells.at(c.column).text, QString::fromUtf8(c.first))
            << c.caption;
    }
}

TEST_F(MeasuresSheetTest, AFirstFamilyAnalyserHidesWhatItCannotMeasure)
{
    SheetSetup setup = secondFamily();
    setup.rows.boiler = boilerRow(10);
    // Has to follow the new boiler row; otherwise the setup would keep the type that
    // secondFamily() put there.
    setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
    // The number after the equals sign names the stored field, so Aux 1 reads param:253 and Aux 2
    // reads param:252. The order of the lines gives the column positions used below.
    setup.measureParams = tableOf({"Meas.=250,R,-,1,0", "O2=1,G,%,1.43,0", "Aux 1=253,D,A,1,0",
                                   "Aux 2=252,D,A,1,0", "Vgas=248,D,S,1,0"});
    setup.rows.measures = {rowOf({{"param:250", 1}, {"Gas 1", 3.0}, {"param:253", 2.5},
                                  {"param:252", 1.0}, {"param:248", 12.345}})};
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    ASSERT_FALSE(sheet.failed());
    // The auxiliary values keep their display names, with the analysis's
    // unit and decimals for input 1; on type 10 they can never exist.
    EXPECT_EQ(captions(sheet.measureColumns),
              (QStringList{"Meas.", "O2 [%]", "Aux 1 [mbar]", "Aux 2 []", "Vgas"}));
    // Columns marked never are filled all the same. Input 1 is written with one decimal, while
    // input 2 gets three.
    EXPECT_EQ(columnTexts(sheet.measureRows, 2), (QStringList{"2.5", ""}));
    EXPECT_EQ(columnTexts(sheet.measureRows, 3), (QStringList{"1.000", ""}));
    EXPECT_EQ(columnTexts(sheet.measureRows, 4), (QStringList{"12.345", ""}));
    for (int c : {2, 3, 4})
        EXPECT_TRUE(sheet.measureColumns.at(c).never) << c;
    EXPECT_FALSE(sheet.measureColumns.at(1).never);
}

TEST_F(MeasuresSheetTest, AuxiliaryInputCaptionsOfTheSecondFamily)
{
    struct Case {
        const char *field;
        QVariant value;
        const char *aux1;
        const char *aux2;
    };
    // Each case changes one field of the analysis. Type 17 and unit 14 are still known, unit 15 is
    // not. A Null among the settings of input 2 turns the captions of both inputs into "No Meas".
    for (const Case &c : std::vector<Case>{
             {"Aux1_Tipo_ingresso", 2.0, "[Aux 1] - CO - ppm", "[Aux 2] - Unknown - Unknown"},
             {"Aux1_Tipo_ingresso", 17.0, "[Aux 1] - Press - ppm", "[Aux 2] - Unknown - Unknown"},
             {"Aux1_um", 14.0, "[Aux 1] - CO - Speed", "[Aux 2] - Unknown - Unknown"},
             {"Aux1_um", 15.0, "[Aux 1] - CO - Unknown", "[Aux 2] - Unknown - Unknown"},
             {"Gain_aux_2", QVariant(), "[Aux 1] - No Meas", "[Aux 2] - No Meas"}}) {
        SheetSetup setup = secondFamily();
        setup.rows.group = groupRow({{c.field, c.value}});
        // Captions are made also for an analysis without measures.
        setup.rows.measures.clear();
        const MeasuresSheet sheet = BuildMeasuresSheet(setup);
        EXPECT_EQ(sheet.measureColumns.at(9).caption, QString::fromUtf8(c.aux1)) << c.field;
        EXPECT_EQ(sheet.measureColumns.at(10).caption, QString::fromUtf8(c.aux2)) << c.field;
    }
}

TEST_F(MeasuresSheetTest, AnAnalysisWithoutMeasuresHasNoRowsAndPlainCaptions)
{
    SheetSetup setup = secondFamily();
    setup.rows.measures.clear();
    int calls = 0;
    // The callback counts its calls and returns true, so it can never be the reason for a stopped
    // fill.
    const MeasuresSheet sheet = BuildMeasuresSheet(setup, [&](int, int) { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
    // Without measures there is not even a spare row, so code that takes the last row must check
    // for an empty list first.
    EXPECT_EQ(sheet.measureArrayRows(), 0);
    EXPECT_EQ(sheet.measureCount(), 0);
    // The captions lack both the unit and "REF.", so the measured and the referred CO columns read
    // alike here.
    EXPECT_EQ(captions(sheet.measureColumns).mid(3, 3),
              (QStringList{"O2", "CO", "CO"}));
    // The analysis grids are filled all the same.
    EXPECT_EQ(sheet.groupRows.first().cells.at(1).text, "OK");
}

TEST_F(MeasuresSheetTest, AnAnalyserTypeWithoutModelComputesNothing)
{
    SheetSetup setup = secondFamily();
    // A stored 0 is not a Null, so the default type 10 does not step in.
    setup.rows.boiler = boilerRow(0);
    setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    ASSERT_FALSE(sheet.failed());
    // The rows exist, spare row included, but their cells stay empty; not even "No measure" is
    // written.
    ASSERT_EQ(sheet.measureArrayRows(), 4);
    for (const SheetRow &r : sheet.measureRows)
        for (const SheetCell &c : r.cells)
            EXPECT_TRUE(c.text.isEmpty());
    EXPECT_EQ(captions(sheet.measureColumns).mid(3, 4), (QStringList{"O2", "CO", "CO", "NO2"}));
    // With the fixture's own analyser NO2 is marked never, as its cell is not installed. That mark
    // is not made here.
    EXPECT_FALSE(sheet.measureColumns.at(6).never);
    EXPECT_TRUE(sheet.groupRows.first().cells.at(1).text.isEmpty());
    // The two analysis grids still show their own columns.
    EXPECT_TRUE(sheet.groupXColumns.at(4).never);
    EXPECT_TRUE(sheet.groupItaColumns.at(0).never);
}

TEST_F(MeasuresSheetTest, AFuelThatNoLongerExistsStillOpensTheAnalysis)
{
    SheetSetup setup = secondFamily();
    setup.rows.boiler = boilerRow(12, 7);
    // Read again from the changed row, so that the setup asks for fuel 7 and not for the fixture's
    // fuel.
    setup.units.fuel = BoilerFuelNumber(setup.rows.boiler);
    const MeasuresSheet sheet = BuildMeasuresSheet(setup);
    ASSERT_FALSE(sheet.failed());
    EXPECT_EQ(sheet.measureCount(), 3);
    // Gas values need no fuel; CO2 from O2 needs one and is not made up.
    EXPECT_EQ(columnTexts(sheet.measureRows, 4).first(), "150");
    // CO2 is calculated from O2 and the fuel's highest CO2, so without a fuel there is nothing to
    // scale, although O2 itself was measured.
    EXPECT_EQ(columnTexts(sheet.measureRows, 11).first(), "No measure");
}

TEST_F(MeasuresSheetTest, WithoutTheAnalysisOrItsBoilerRowNothingIsShown)
{
    // Pass 0 takes away the analysis row and pass 1 the boiler row; both must end in the same
    // failure.
    for (int missing = 0; missing < 2; ++missing) {
        SheetSetup setup = secondFamily();
        if (missing == 0)
            setup.rows.group = DataRow();
        else
            setup.rows.boiler = DataRow();
        int calls = 0;
        const MeasuresSheet sheet = BuildMeasuresSheet(setup, [&](int, int) { return ++calls > 0; });
        EXPECT_TRUE(sheet.failed()) << missing;
        EXPECT_EQ(sheet.failure.Description, "No current record.");
        EXPECT_EQ(sheet.failure.Procedure, "Private Property Get GetInstIDFromDB()");
        // A failed sheet has no columns and no rows, so a caller must ask failed() before it takes
        // one by index.
        EXPECT_TRUE(sheet.measureColumns.isEmpty());
        EXPECT_TRUE(sheet.measureRows.isEmpty());
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(MeasuresSheetTest, TheBoilersTypeAndFuelWithTheirDefaults)
{
    // A missing row and a Null field count alike and give type 10. A missing row likewise gives
    // fuel 0, which is a real fuel number and not a mark for "none".
    EXPECT_EQ(BoilerAnalyserType(DataRow()), 10);
    EXPECT_EQ(BoilerAnalyserType(rowOf({{"InstrumentID", null()}})), 10);
    EXPECT_EQ(BoilerAnalyserType(rowOf({{"InstrumentID", 13}})), 13);
    EXPECT_EQ(BoilerFuelNumber(DataRow()), 0);
    EXPECT_EQ(BoilerFuelNumber(rowOf({{"Fuel", 3}})), 3);
}

TEST_F(MeasuresSheetTest, TheFillReportsEachMeasureAndStopsWhenAsked)
{
    std::vector<std::pair<int, int>> calls;
    // The row number runs from 1 to the count of measures. The spare row is neither counted nor
    // reported.
    const MeasuresSheet all = BuildMeasuresSheet(secondFamily(), [&](int row, int count) {
        calls.emplace_back(row, count);
        return true;
    });
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_FALSE(all.stopped);

    // The callback agrees to row 1 and refuses row 2. CO of measure 7 is there, while row 2, which
    // would read "Overrange", and all rows after it stay empty. The sheet keeps its four rows.
    const MeasuresSheet stopped =
        BuildMeasuresSheet(secondFamily(), [](int row, int) { return row < 2; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(columnTexts(stopped.measureRows, 4), (QStringList{"150", "", "", ""}));

    // In steps, with the same result as at once.
    MeasuresSheetBuilder builder(secondFamily());
    EXPECT_EQ(builder.measureCount(), 3);
    // fill returns true once all measures are done. Two of three give false; the next call asks
    // for more than are left and ends at the third.
    EXPECT_FALSE(builder.fill(2));
    EXPECT_EQ(builder.measuresDone(), 2);
    EXPECT_TRUE(builder.fill(5));
    const MeasuresSheet steps = builder.take();
    // Filling in parts is not a stop: the flag stays false because the last step reached the end.
    EXPECT_FALSE(steps.stopped);
    // Neither the texts nor the captions may depend on how the fill was divided, so every column
    // is compared with the sheet filled at once.
    for (int c = 0; c < steps.measureColumns.size(); ++c) {
        EXPECT_EQ(columnTexts(steps.measureRows, c), columnTexts(all.measureRows, c)) << c;
        EXPECT_EQ(steps.measureColumns.at(c).caption, all.measureColumns.at(c).caption);
    }
}

TEST_F(MeasuresSheetTest, ADeletedMeasureIsFoundByItsNumber)
{
    MeasuresSheet sheet = BuildMeasuresSheet(secondFamily());
    // Stands for an average in the spare row, which is row 3 now and row 2 after the deletion; the
    // text has to move along with its row.
    sheet.measureRows.last().cells.set(3, SheetCell{QStringLiteral("4.17")});
    EXPECT_EQ(sheet.rowOfMeasure(8), 1);
    // The measure is found by its number, not by its position. Once it is gone the same call finds
    // nothing, changes nothing and returns false.
    EXPECT_TRUE(sheet.removeMeasure(8));
    EXPECT_FALSE(sheet.removeMeasure(8));
    // The spare row carries key 0, so a bare comparison of keys would match it and delete the
    // averages.
    EXPECT_FALSE(sheet.removeMeasure(0)); // the spare row has no number
    EXPECT_EQ(columnTexts(sheet.measureRows, 1), (QStringList{"7", "9", ""}));
    // The others keep their texts, the spare row its average.
    EXPECT_EQ(columnTexts(sheet.measureRows, 0), (QStringList{"1", "3", ""}));
    EXPECT_EQ(sheet.measureText(2, 3), "4.17");
    // Measure 9 was in row 2 before. A row index taken before a deletion is no longer valid after
    // it.
    EXPECT_EQ(sheet.rowOfMeasure(9), 1);
}

// The input types end at 17 and the units at 14, so 18 and 15 are the first numbers beyond each
// table.
TEST(SheetColumns, AuxiliaryInputNamesBeyondTheirTablesAreUnknown)
{
    EXPECT_EQ(AuxInputTypeName(0), "No Gas");
    EXPECT_EQ(AuxInputTypeName(17), "Press");
    EXPECT_EQ(AuxInputTypeName(18), "Unknown");
    EXPECT_EQ(AuxInputTypeName(255), "Unknown");
    EXPECT_EQ(AuxInputUnitName(8), QString::fromUtf8("C°"));
    EXPECT_EQ(AuxInputUnitName(15), "Unknown");
    // A negative unit is outside the table too and must not be used as an index.
    EXPECT_EQ(AuxInputUnitName(-1), "Unknown");
}

} // namespace

// The values that need a fuel are computed with the fuel whose number the
// boiler names, whatever its place in a fuel table with gaps; a number that
// names no fuel (gone, negative, a text) gives "No measure", never the
// values of another fuel.
TEST_F(MeasuresSheetTest, TheBoilersFuelByItsNumberInAFuelTableWithGaps)
{
    // Fuels 3 and 7 differ from fuel 0 in both the highest CO2 and Parkl, so a value taken from
    // the wrong fuel shows in the CO2 column and in the air index.
    FuelSpec three = naturalGas();
    three.co2max = 15.5f;
    three.parkl = 1.0f;
    FuelSpec seven = naturalGas();
    seven.co2max = 20.0f;
    seven.parkl = 1.2f;
    struct Case {
        const char *what;
        QVariant fuel; // the boiler's "Fuel"
        // A stored value that is no whole number becomes -1: 2.5 is not rounded to a neighbouring
        // fuel. A negative whole number such as -3 is kept as it is.
        qint16 number; // the fuel the sheet is computed with
        const char *co2, *airIndex;
    };
    // O2 3 %: CO2 = CO2max x 17.95 / 20.95; air index = 0.16713 x Parkl + 1.
    const Case cases[] = {
        {"no fuel stored: fuel 0", null(), 0, "10.0", "1.15"},
        {"fuel 3, the second row", 3, 3, "13.3", "1.17"},
        {"fuel 7, the last row", 7, 7, "17.1", "1.20"},
        {"fuel 5: no such row", 5, 5, "No measure", "No measure"},
        {"a negative number", -3, -3, "No measure", "No measure"},
        {"a text", QStringLiteral("abc"), -1, "No measure", "No measure"},
        {"a fraction", 2.5, -1, "No measure", "No measure"},
    };
    for (const Case &c : cases) {
        // Names the case in the message of every check below, which would otherwise look the same
        // for all seven.
        SCOPED_TRACE(c.what);
        SheetSetup setup;
        // Cells O2, CO, NO, NO2; the second measure has no NO2 value.
        setup.rows.group = rowOf({{"Group ID", 12}, {"Plant ID", QStringLiteral("P1")},
                                  {"Boiler ID", QStringLiteral("B1")}, {"Cell code 1", 1},
                                  {"Cell code 2", 2}, {"Cell code 3", 5}, {"Cell code 4", 6},
                                  {"Perc NO2 into NOx", 5.0}});
        // The size is read before the row is added, so the two measures get the numbers 7 and 8.
        for (const QVariant &no2 : {QVariant(5.0), null()})
            setup.rows.measures << rowOf({{"Group ID", 12},
                                          {"param:250", int(setup.rows.measures.size()) + 7},
                                          {"Gas 1", 3.0}, {"Gas 2", 150.0}, {"Gas 3", 100.0},
                                          {"Gas 4", no2}});
        setup.rows.boiler = rowOf({{"Plant ID", QStringLiteral("P1")},
                                   {"Boiler ID", QStringLiteral("B1")},
                                   {"InstrumentID", 12}, {"Fuel", c.fuel}});
        // Fuel 3 lies at position 1 and fuel 7 at position 2 of three rows, so a lookup by
        // position would find neither.
        setup.rows.fuels = {fuelRow(0, naturalGas()), fuelRow(3, three), fuelRow(7, seven)};
        // The order sets the columns checked below: 1 is NOx, 2 is CO2 and 3 is the air index.
        setup.measureParams = tableOf({"Meas.=250,R,-,1,0", "NOx=138,C,G,2.05,0",
                                       "CO2=128,C,%,1,0", "Air index=129,C,-,1,0"});
        setup.groupParams = tableOf(groupLines());
        setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
        setup.units.fuel = BoilerFuelNumber(setup.rows.boiler);
        const MeasuresSheet sheet = BuildMeasuresSheet(setup);
        ASSERT_FALSE(sheet.failed());
        // The number is kept even when no fuel has it; it does not fall back to fuel 0.
        EXPECT_EQ(sheet.units.fuel, c.number);
        // Both measures have 3 % O2 and so show the same text. Fuel 3 gives 15.5 x 17.95 / 20.95 =
        // 13.28, shown as 13.3; fuel 7 gives 20 x 17.95 / 20.95 = 17.14, shown as 17.1.
        EXPECT_EQ(columnTexts(sheet.measureRows, 2), (QStringList{c.co2, c.co2, ""}));
        EXPECT_EQ(columnTexts(sheet.measureRows, 3), (QStringList{c.airIndex, c.airIndex, ""}));
        // NOx needs no fuel: NO + NO2, and without a measure of NO2 none.
        EXPECT_EQ(columnTexts(sheet.measureRows, 1), (QStringList{"105", "No measure", ""}));
    }
}
