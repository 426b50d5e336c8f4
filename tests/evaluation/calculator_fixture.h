#pragma once

#include "evaluation/calculator.h"
#include "tests/evaluation/eval_fixture.h"

// One analysis of a second-family analyser on a natural-gas boiler with a
// round stack, and its first measure:
//   cells: 1 O2, 2 CO, 3 NO, 4 CO %, 5 CH4, 6 CO of the IR cell (stored in %),
//          7 CO2 of the IR cell; no NO2, no CO2 cell (CO2 from O2); NO2 is 5 % of NOx;
//   measure: O2 3 %, CO 150 ppm, NO 100 ppm, CO 0.04 %, CH4 5000 ppm, IR CO 0.0123 %,
//            IR CO2 9.84 %, flue gas 180.0 °C, air 20.0 °C, draught 0.5 hPa,
//            barometer 1000.0 hPa;
//   stack: circular, 0.5 m, 10 % water vapour, Pitot factor 0.84, CO2 from O2;
//   options: ppm, °C, hPa, Kg/h, m, 0 decimals, reference O2 0 % for CO and 3 %
//            for the other gases.
class CalcTest : public EvalTest {
protected:
    static QStringList measureLines()
    {
        return {
            "N.=249,C,-,1,0",        "Meas.=250,R,-,1,0",     "Date=254,R,-,1,0",
            "O2=1,G,%,1.43,0",       "CO=2,G,G,1.25,0",       "CO=2,G,G,1.25,1",
            "CO%=3,G,%,1.25,0",      "NO=5,G,G,1.34,0",       "NO=5,G,G,1.34,2",
            "NO2=6,G,G,2.05,0",      "CxHy=8,G,%,0.716,0",    "CH4=9,G,%,0.716,0",
            "CO2Ir=22,G,%,1.96,0",   "COIr=24,G,G,1.25,0",    "NOx=138,C,G,2.05,0",
            "NOx=138,C,G,2.05,2",    "Tgas=60,D,T,1,0",       "Tamb=61,D,T,1,0",
            "Draugth=80,D,P,1,0",    "Pbar=224,D,P,1,0",      "RH=225,C,%,1,0",
            "Hum=245,C,-,1,0",       "Tint=247,D,T,1,0",      "Vgas=248,D,S,1,0",
            "Aux 1=253,X,-,1,0",     "Aux 2=252,X,-,1,0",     "Amb. probe=222,I,-,1,0",
            "CO2=128,C,%,1,0",       "EoA 1=129,C,-,1,0",     "EoA 2=130,C,%,1,0",
            "Eff. nett=131,C,%,1,0", "Eff. gross=132,C,%,1,0", "Losses=133,C,%,1,0",
            "Losses 2=134,C,%,1,0",  "Eff. cond=152,C,%,1,0", "Tdiff=135,C,T,1,0",
            "CO/CO2 max=136,C,-,1,0", "CO/CO2=137,C,-,1,0",   "Reserved=139,C,-,1,0",
            "Spare=251,C,-,1,0",     "E CO=140,E,-,1,0",      "E COIr%=141,E,-,1,0",
            "E CO%=142,E,-,1,0",     "E NO=143,E,-,1,0",      "E NOx=144,E,-,1,0",
            "E NO2=145,E,-,1,0",     "E SO2=146,E,-,1,0",     "E CH4=147,E,-,1,0",
            "E COIr=148,E,-,1,0",    "E CO2Ir=149,E,-,1,0",   "E HCIr=150,E,-,1,0",
        };
    }

    static DataRow analysisRow(const QList<int> &cells = {1, 2, 5, 3, 9, 24, 22})
    {
        QStringList names{"Group ID", "Perc NO2 into NOx", "Auxdec 1", "Auxeng 1"};
        QVector<QVariant> values{1, 5.0, 1, QStringLiteral("mbar")};
        for (int n = 1; n <= 10; ++n) {
            names << QStringLiteral("Cell code %1").arg(n);
            values << (n <= cells.size() ? QVariant(cells.at(n - 1)) : QVariant(255));
        }
        return DataRow(std::make_shared<const RowColumns>(names), values);
    }

    // The first measure; fields can be replaced.
    static DataRow measureRow(std::initializer_list<Field> changes = {})
    {
        DataRow row = rowOf({{"Group ID", 1},
                             {"param:250", 7},
                             {"param:254", QStringLiteral("2024-03-12T10:15:07")},
                             {"Gas 1", 3.0},
                             {"Gas 2", 150.0},
                             {"Gas 3", 100.0},
                             {"Gas 4", double(0.04f)},
                             {"Gas 5", 5000.0},
                             {"Gas 6", double(0.0123f)},
                             {"Gas 7", double(9.84f)},
                             {"Gas 8", null()},
                             {"Gas 9", null()},
                             {"Gas 10", null()},
                             {"param:60", 1800},
                             {"param:61", 200},
                             {"param:80", 0.5},
                             {"param:224", 10000.0},
                             {"param:225", 453.0},
                             {"param:245", 120.0},
                             {"param:247", 31.0},
                             {"param:248", 12.345},
                             {"param:252", null()},
                             {"param:253", null()},
                             {"param:222", 1}});
        for (const Field &f : changes)
            EXPECT_TRUE(row.setValue(QString::fromUtf8(f.first), f.second)) << f.first;
        return row;
    }

    CalcSetup setup() const
    {
        CalcSetup s;
        s.mode = RowMode::Measure;
        s.table = tableOf(measureLines());
        s.analysis = analysisRow();
        s.fuels = {fuelRow(0, naturalGas())};
        s.units.unitEmessi = 1; // Kg/h
        s.units.refO2[0] = 0.0f;
        s.units.refO2[1] = 3.0f;
        s.analyserType = 12;
        s.stack.shape = 1;
        s.stack.diameter = 0.5f;
        s.stack.co2Source = 1;
        s.stack.bws = 10.0f;
        s.stack.kVel = 0.84f;
        return s;
    }

    // The cell of a code (its first column, or the one with the reference
    // selector) in the row.
    static CellResult cellOf(const CellCalculator &calc, const DataRow &data, quint8 code,
                             qint16 refFlag = 0, qint32 rowNumber = 1)
    {
        const int column = calc.ColumnOf(code, refFlag);
        EXPECT_GE(column, 0) << "no column for " << int(code);
        CellCalculator::Row row = calc.row(data, rowNumber);
        return calc.cell(row, column);
    }
};
