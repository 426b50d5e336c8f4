#pragma once

#include "core/datarow.h"

#include <QVector>

// The coefficients of one fuel: one row of tabFuels. Their meaning is given
// by the efficiency formulas that use them (combustion.h).
struct FuelCoefficients {
    float Park1 = 0;
    float Park2 = 0;
    float Parkl = 0;
    float Parco2max = 0;
    float Parfgj = 0;
    float Parkgross = 0;
    float Parknet = 0;
    float Parh = 0;
    float Parmh2o = 0;
    float Parqgross = 1;
    float Parqnet = 1;
    qint16 FormulaType = 0; // 0 to 3: the efficiency model
    // False when the fuel's row holds an empty (Null) or non-numeric
    // coefficient: every value that needs the fuel then fails ("No measure")
    // instead of computing with a made-up number.
    bool usable = true;
};

// The record of a fuel number that has no row: every coefficient 0 and
// formula type 0, except Parqgross and Parqnet, which are 1; not usable, so
// that no value is computed from coefficients no fuel has.
FuelCoefficients MissingFuel();

// The coefficients of the first row of tabFuels rows whose "Fuel number" is
// the number; MissingFuel() when there is none.
FuelCoefficients ReadFuelCoefficients(const QVector<DataRow> &fuels, qint16 fuelNumber);
// The coefficients of one tabFuels row.
FuelCoefficients FuelCoefficientsOfRow(const DataRow &row);
