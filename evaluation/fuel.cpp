/*
 * Reads fuel rows into coefficient records and marks a record as unusable instead of reporting an
 * error. A lookup by number always returns a record, so callers must check usable before
 * computing.
 */
#include "evaluation/fuel.h"

FuelCoefficients MissingFuel()
{
    FuelCoefficients f;
    f.usable = false;
    return f;
}

FuelCoefficients FuelCoefficientsOfRow(const DataRow &row)
{
    FuelCoefficients f;
    bool usable = true;
    // One bad field marks the whole record, yet reading goes on: that coefficient becomes 0 and
    // the others keep their values.
    auto read = [&](const char *name) {
        const QVariant v = row.value(QString::fromLatin1(name));
        bool ok = false;
        const double d = v.isValid() ? v.toDouble(&ok) : 0.0;
        if (!ok)
            usable = false;
        return float(d);
    };
    f.Parco2max = read("Parco2max");
    f.Parfgj = read("Parfgj");
    f.FormulaType = qint16(read("Formula type"));
    f.Parh = read("Parh");
    f.Park1 = read("Park1");
    f.Park2 = read("Park2");
    f.Parkgross = read("Parkgross");
    f.Parkl = read("Parkl");
    f.Parknet = read("Parknet");
    f.Parmh2o = read("Parmh2o");
    f.Parqgross = read("Parqgross");
    f.Parqnet = read("Parqnet");
    f.usable = usable;
    return f;
}

FuelCoefficients ReadFuelCoefficients(const QVector<DataRow> &fuels, qint16 fuelNumber)
{
    for (const DataRow &row : fuels) {
        bool ok = false;
        const int number = row.value(QStringLiteral("Fuel number")).toInt(&ok);
        // A row whose number cannot be read is skipped, so it never matches fuel 0.
        if (ok && number == fuelNumber)
            return FuelCoefficientsOfRow(row);
    }
    return MissingFuel();
}
