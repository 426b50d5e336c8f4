#pragma once

// The analysis the evaluation benchmarks compute: a second-family analyser
// with ten cells, a natural-gas boiler with a round stack, and any number of
// measures over the whole range of their values.
#include "core/datarow.h"
#include "analyser/kelvragen.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace bench {

// The entries of the "Parameters" section of a parameter file.
inline QStringList parameterEntries(const QString &path)
{
    QFile file(path);
    QStringList entries;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == QLatin1String("[Parameters]");
        else if (inSection && !line.isEmpty() && !line.startsWith(QLatin1Char(';')))
            entries << line;
    }
    return entries;
}

// The analysis row: its cells, and with `withAnalysisValues` its plant and
// boiler, the settings of both auxiliary inputs and the analysis values.
inline DataRow analysisRow(bool withAnalysisValues = false)
{
    QStringList names{"Group ID", "Perc NO2 into NOx"};
    QVector<QVariant> values{1, 3.0};
    const int cells[10] = {1, 2, 5, 6, 7, 3, 15, 22, 24, 9};
    for (int n = 1; n <= 10; ++n) {
        names << QStringLiteral("Cell code %1").arg(n);
        values << cells[n - 1];
    }
    if (withAnalysisValues) {
        names << "Plant ID" << "Boiler ID" << "Aux1_Tipo_ingresso" << "Aux2_Tipo_ingresso"
              << "Aux1_Inizio_scala" << "Aux2_Inizio_scala" << "Aux1_Fondo_scala"
              << "Aux2_Fondo_scala" << "Aux1_um" << "Aux2_um" << "Zero_aux_1" << "Zero_aux_2"
              << "Gain_aux_1" << "Gain_aux_2";
        values << "P1" << "B1" << 2 << 17 << 0.0 << 0.0 << 100.0 << 50.0 << 0 << 10 << 0.0 << 0.0
               << 1.0 << 1.0;
        for (int code = 200; code <= 221; ++code) {
            names << QStringLiteral("param:%1").arg(code);
            values << (code % 3);
        }
        names << "param:151";
        values << 20.0;
    }
    return DataRow(std::make_shared<const RowColumns>(names), values);
}

// Measures over the whole range: O2 0 to 20.9 %, CO 0 to 10,000 ppm, flue
// gas 20 to 400 °C, a few stored error codes.
inline QVector<DataRow> measureRows(int count)
{
    QStringList names{"Group ID", "param:250", "param:254"};
    for (int n = 1; n <= 10; ++n)
        names << QStringLiteral("Gas %1").arg(n);
    for (const char *p : {"param:60", "param:61", "param:80", "param:224", "param:222", "param:223",
                          "param:225", "param:244", "param:245", "param:246", "param:247",
                          "param:248", "param:252", "param:253"})
        names << QString::fromLatin1(p);
    const auto columns = std::make_shared<const RowColumns>(names);
    QVector<DataRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double o2 = (i % 210) * 0.1;
        const double co = (i * 37) % 10001;
        const double gas[10] = {o2, co, 80.0 + i % 50, 3.0 + i % 7, 12, co / 10000.0,
                                (20.95 - o2) / 20.95 * 11.7, 9.5, 0.0123, 5000};
        QVector<QVariant> v{1, i + 1, QStringLiteral("2024-03-12T10:15:07")};
        for (int n = 0; n < 10; ++n)
            v << (i % 97 == 5 && n == 1 ? double(KelvraGen::Compilemeasfloat(0, 5)) : gas[n]);
        v << 200 + (i * 7) % 3801 << 200 << 0.3 + (i % 10) * 0.05 << 10132.0 << 1 << 25.5
          << 453.0 << 220.0 << 120.0 << 310.0 << 31.0 << 12.345 << 8.0 << 12.0;
        rows << DataRow(columns, v);
    }
    return rows;
}

// The natural gas of fuel number 0.
inline DataRow naturalGasRow()
{
    return DataRow(std::make_shared<const RowColumns>(QStringList{
                       "Fuel number", "Fuel name", "Formula type", "Park1", "Park2", "Parkl",
                       "Parco2max", "Parfgj", "Parkgross", "Parknet", "Parh", "Parmh2o",
                       "ParQgross", "ParQnet"}),
                   {0, "Natural gas", 1, 0.66, 0.009, 0.9, 11.7, 0.238, 0.9, 0.0, 19.0, 9.59, 0.0,
                    0.0});
}

} // namespace bench
