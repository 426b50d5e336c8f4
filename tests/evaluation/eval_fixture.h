#pragma once

#include "core/appstate.h"
#include "core/datarow.h"
#include "core/params.h"
#include "evaluation/fuel.h"
#include "analyser/kelvragen.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// Tests of the evaluation: the user's decimal separator is a point and the
// pressure factor table is filled; both come back as they were.
class EvalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldSep_ = gDecimalSep;
        for (int i = 0; i < 10; ++i)
            oldFactors_[i] = gPressureFactors[i];
        gDecimalSep = QStringLiteral(".");
        FillPressureFactors();
    }
    void TearDown() override
    {
        gDecimalSep = oldSep_;
        for (int i = 0; i < 10; ++i)
            gPressureFactors[i] = oldFactors_[i];
    }

private:
    QString oldSep_;
    float oldFactors_[10];
};

using Field = std::pair<const char *, QVariant>;

// One row with the given fields.
inline DataRow rowOf(std::initializer_list<Field> fields)
{
    QStringList names;
    QVector<QVariant> values;
    for (const Field &f : fields) {
        names << QString::fromUtf8(f.first);
        values << f.second;
    }
    return DataRow(std::make_shared<const RowColumns>(names), values);
}

// A Null field.
inline QVariant null()
{
    return QVariant();
}

// Stored forms of an analyser error code.
inline double codedFloat(qint32 code)
{
    return double(KelvraGen::Compilemeasfloat(0.0f, code));
}
inline double codedInt(qint32 code)
{
    return double(KelvraGen::Compilemeasint(0.0f, 1.0f, code));
}

// A fuel with the coefficients given (every other 0, Parqgross = Parqnet 1).
struct FuelSpec {
    qint16 type = 1;
    float park1 = 0, park2 = 0, parkl = 1, co2max = 0, parfgj = 0, parkgross = 0,
          parknet = 0, parh = 0, parmh2o = 0, qgross = 0, qnet = 0;
};

inline FuelCoefficients fuelOf(const FuelSpec &s)
{
    FuelCoefficients f;
    f.FormulaType = s.type;
    f.Park1 = s.park1;
    f.Park2 = s.park2;
    f.Parkl = s.parkl;
    f.Parco2max = s.co2max;
    f.Parfgj = s.parfgj;
    f.Parkgross = s.parkgross;
    f.Parknet = s.parknet;
    f.Parh = s.parh;
    f.Parmh2o = s.parmh2o;
    f.Parqgross = s.qgross;
    f.Parqnet = s.qnet;
    return f;
}

// The tabFuels row of a fuel.
inline DataRow fuelRow(int number, const FuelSpec &s)
{
    return rowOf({{"Fuel number", number}, {"Fuel name", QStringLiteral("Fuel %1").arg(number)},
                  {"Formula type", s.type}, {"Park1", double(s.park1)}, {"Park2", double(s.park2)},
                  {"Parkl", double(s.parkl)}, {"Parco2max", double(s.co2max)},
                  {"Parfgj", double(s.parfgj)}, {"Parkgross", double(s.parkgross)},
                  {"Parknet", double(s.parknet)}, {"Parh", double(s.parh)},
                  {"Parmh2o", double(s.parmh2o)}, {"ParQgross", double(s.qgross)},
                  {"ParQnet", double(s.qnet)}});
}

// Natural gas as the fuel reference note recommends (Siegert on O2).
inline FuelSpec naturalGas()
{
    FuelSpec s;
    s.type = 1;
    s.park1 = 0.66f;
    s.park2 = 0.009f;
    s.parkl = 0.90f;
    s.co2max = 11.7f;
    s.parfgj = 0.238f;
    s.parkgross = 0.90f;
    s.parh = 19.0f;
    s.parmh2o = 9.59f;
    return s;
}

// A parameter table from lines of a parameter file ("CO=2,G,G,1.25,1").
inline ParamTable tableOf(const QStringList &lines)
{
    ParamTable table;
    EXPECT_TRUE(ParseParamEntries(lines, false, table));
    return table;
}
