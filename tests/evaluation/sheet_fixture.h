#pragma once

#include "evaluation/measuressheet.h"
#include "tests/evaluation/eval_fixture.h"

#include <QStringList>

#include <ostream>

// Texts in test messages as they read.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A small analysis of each analyser family for the measures sheet.
//
// Second family (type 12), cells 1 O2 and 2 CO (no NO2), natural gas (fuel
// 0), a round stack of 0.5 m, 10 % water vapour, Pitot factor 0.84, CO2 from
// O2; auxiliary input 1 measures CO in ppm on a 0..100 scale (zero 0, gain
// 1), input 2 has type 25 and unit 20. Three measures:
//   7: O2 3 %, CO 150 ppm, flue gas 180.0 °C, draught 0.5 hPa, barometer
//      1000.0 hPa, aux 1 raw 8 (12 mA: 50)
//   8: O2 4 %, CO "Overrange" (code 5), flue gas 190.0 °C, draught 0.5 hPa
//   9: O2 5.5 %, CO, flue gas and draught empty
// Options: ppm, °C, hPa, Kg/h, 0 decimals, reference O2 0 % for CO.
class SheetTest : public EvalTest {
protected:
    static QStringList secondFamilyMeasures()
    {
        return {"N.=249,C,-,1,0",    "Meas.=250,R,-,1,0",  "Date=254,R,-,1,0",
                "O2=1,G,%,1.43,0",   "CO=2,G,G,1.25,0",    "CO=2,G,G,1.25,1",
                "NO2=6,G,G,2.05,0",  "Tgas=60,D,T,1,0",    "Draugth=80,D,P,1,0",
                "Aux 1=253,X,-,1,0", "Aux 2=252,X,-,1,0",  "CO2=128,C,%,1,0",
                "E CO=140,E,-,1,0",  "Reserved=139,C,-,1,0"};
    }
    static QStringList groupLines()
    {
        return {"Value 1=200,R,-,1,0", "Leak test 1=203,C,-,1,0", "Smoke 1=213,C,-,1,0",
                "Oil traces=217,C,-,1,0", "Check 1=218,I,-,1,0", "Fuel flow=221,I,-,1,0",
                "Power=151,I,Kw,1,0"};
    }

    static DataRow groupRow(std::initializer_list<Field> changes = {})
    {
        DataRow row = rowOf({{"Group ID", 12},
                             {"Plant ID", QStringLiteral("P1")},
                             {"Boiler ID", QStringLiteral("B1")},
                             {"Cell code 1", 1},
                             {"Cell code 2", 2},
                             {"Cell code 3", 255},
                             {"Perc NO2 into NOx", 5.0},
                             {"Aux1_Tipo_ingresso", 2.0},
                             {"Aux2_Tipo_ingresso", 25.0},
                             {"Aux1_Inizio_scala", 0.0},
                             {"Aux2_Inizio_scala", 0.0},
                             {"Aux1_Fondo_scala", 100.0},
                             {"Aux2_Fondo_scala", 100.0},
                             {"Aux1_um", 0.0},
                             {"Aux2_um", 20.0},
                             {"Zero_aux_1", 0.0},
                             {"Zero_aux_2", 0.0},
                             {"Gain_aux_1", 1.0},
                             {"Gain_aux_2", 1.0},
                             {"Auxdec 1", 1},
                             {"Auxeng 1", QStringLiteral("mbar")},
                             {"param:200", QStringLiteral("12.5")},
                             {"param:203", 1},
                             {"param:213", 4},
                             {"param:217", 0},
                             {"param:218", 1},
                             {"param:221", 12.5}});
        for (const Field &f : changes)
            EXPECT_TRUE(row.setValue(QString::fromUtf8(f.first), f.second)) << f.first;
        return row;
    }

    static DataRow measure(int number, QVariant o2, QVariant co, QVariant flueGas, QVariant draught,
                           QVariant aux1 = QVariant())
    {
        return rowOf({{"Group ID", 12},
                      {"param:250", number},
                      {"param:254", QStringLiteral("2024-03-12T10:15:0%1").arg(number)},
                      {"Gas 1", o2},
                      {"Gas 2", co},
                      {"param:60", flueGas},
                      {"param:80", draught},
                      {"param:224", 10000.0},
                      {"param:253", aux1},
                      {"param:252", QVariant()}});
    }

    static QVector<DataRow> threeMeasures()
    {
        return {measure(7, 3.0, 150.0, 1800, 0.5, 8.0), measure(8, 4.0, codedFloat(5), 1900, 0.5),
                measure(9, 5.5, null(), null(), null())};
    }

    static DataRow boilerRow(int type = 12, int fuel = 0)
    {
        return rowOf({{"Plant ID", QStringLiteral("P1")},
                      {"Boiler ID", QStringLiteral("B1")},
                      {"InstrumentID", type},
                      {"Fuel", fuel},
                      {"Lunghezza_Camino", 0.0},
                      {"Larghezza_Camino", 0.0},
                      {"Diametro_Camino", 0.5},
                      {"Tipo_Camino", 1},
                      {"Co2_to_use", 1},
                      {"bws", 10.0},
                      {"K_Vel", 0.84}});
    }

    static SheetSetup secondFamily()
    {
        SheetSetup s;
        s.rows.group = groupRow();
        s.rows.measures = threeMeasures();
        s.rows.boiler = boilerRow();
        s.rows.fuels = {fuelRow(0, naturalGas())};
        s.measureParams = tableOf(secondFamilyMeasures());
        s.groupParams = tableOf(groupLines());
        s.units.unitEmessi = 1; // Kg/h
        s.analyserType = BoilerAnalyserType(s.rows.boiler);
        s.units.fuel = BoilerFuelNumber(s.rows.boiler);
        return s;
    }
};

inline QStringList captions(const QVector<SheetColumn> &columns)
{
    QStringList out;
    for (const SheetColumn &c : columns)
        out << c.caption;
    return out;
}

// The texts of one array column, row by row.
inline QStringList columnTexts(const QVector<SheetRow> &rows, int column)
{
    QStringList out;
    for (const SheetRow &r : rows)
        out << r.cells.value(column).text;
    return out;
}
