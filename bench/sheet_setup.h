#pragma once

// The measures sheet setup the benchmarks of the measures window use: the
// analysis of analysis_rows.h with `count` measures, on the parameter files
// of the build's program folder.
#include "bench/analysis_rows.h"
#include "core/appstate.h"
#include "core/params.h"
#include "evaluation/measuressheet.h"

#include <QDir>

#include <cstdio>

namespace bench {

inline bool readParameterTable(const QString &file, ParamTable &table)
{
    const QString path = QDir(CINDRAL_BUILD_APP_DIR).filePath(file);
    if (ParseParamEntries(parameterEntries(path), false, table))
        return true;
    std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
    return false;
}

// Also sets what the calculator reads from the process: the decimal point
// and the pressure factors. False (with a message) when a parameter file
// cannot be read.
inline bool sheetSetup(int count, const QString &measFile, const QString &groupFile,
                       SheetSetup &setup)
{
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();
    if (!readParameterTable(measFile, setup.measureParams)
        || !readParameterTable(groupFile, setup.groupParams))
        return false;
    setup.rows.group = analysisRow(true);
    setup.rows.measures = measureRows(count);
    setup.rows.fuels = {naturalGasRow()};
    setup.rows.boiler = DataRow(std::make_shared<const RowColumns>(QStringList{
                                    "Plant ID", "Boiler ID", "InstrumentID", "Fuel", "Tipo_Camino",
                                    "Diametro_Camino", "Co2_to_use", "bws", "K_Vel"}),
                                {"P1", "B1", 12, 0, 1, 0.5, 1, 10.0, 0.84});
    setup.analyserType = BoilerAnalyserType(setup.rows.boiler);
    setup.units.fuel = BoilerFuelNumber(setup.rows.boiler);
    setup.units.unitEmessi = 1;
    setup.units.refO2[1] = 3.0f;
    return true;
}

} // namespace bench
