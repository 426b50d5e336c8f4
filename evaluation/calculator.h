#pragma once

#include "core/datarow.h"
#include "core/params.h"
#include "core/unitoptions.h"
#include "evaluation/combustion.h"
#include "evaluation/emissions.h"
#include "evaluation/fuel.h"
#include "evaluation/storedvalues.h"
#include "evaluation/valuecodes.h"
#include "analyser/kelvragen.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

// The one calculator of every value the program computes from an analysis:
// the measures grid and its analysis grids, printing, the CSV export and the
// live window all call it, so the same row gives the same text everywhere.
//
// It takes plain values, never a grid, a window or a database cursor:
//   - the parameter table whose entries are the columns (gMeasParams for
//     measure rows, gGroupParams for the analysis row),
//   - the analysis row (tabGroups: cell configuration, share of NO2 in NOx,
//     auxiliary inputs), the boiler's analyser type and stack data, the rows
//     of tabFuels, and the unit options (UnitOptions::fuel = the chosen
//     fuel's number),
//   - for each computed row, the row itself (a tabMeasures row, or the
//     tabGroups row in analysis mode) and its number.
//
// Use: prepare one CellCalculator per analysis and set of choices (it
// resolves the columns, the cell configuration, the fuel and the options
// once), then for each row take row() and ask cell() for each column; the
// inputs a row shares (O2, temperatures, CO2, the stack flow) are read once
// per row.
//
//     CalcSetup setup;
//     setup.mode = RowMode::Measure;
//     setup.table = gMeasParams;
//     setup.analysis = analysisRow;          // SelectRows on tabGroups
//     setup.fuels = fuelRows;                // SelectRows on tabFuels
//     setup.units = options;                 // units.fuel = the boiler's fuel
//     setup.analyserType = boilerType;       // tabGenerators "InstrumentID"
//     setup.stack = ChimneyData::fromBoilerRow(boilerRow);
//     CellCalculator calc(setup);
//     for (int i = 0; i < measures.size(); ++i) {
//         CellCalculator::Row row = calc.row(measures[i], i + 1);
//         for (int c = 0; c < calc.columnCount(); ++c)
//             array[i][c] = calc.cell(row, c).text;
//     }
//
// The measures window: one calculator for the measures grid (measure mode)
// and one for the analysis grids (analysis mode, the analysis row as the
// computed row); a change of unit, fuel or reference oxygen makes new ones.
// A cell's `column` tells the grid to show its column, to hide it and tag it
// "NEVER", or to leave it; `unit` replaces the caption's unit marker when
// `unitSet`; `referred` makes the caption a referred one.
//
// The live window: it fills a tabMeasures-shaped DataRow from its live
// record (the gases in "Gas 1".."Gas 10" by its analysis row's cell codes,
// the temperatures in tenths of °C in "param:60"/"param:61", the draught in
// hPa in "param:80", the barometric pressure as tenths of hPa in
// "param:224", coded as the analyser stores them), builds its own analysis
// row with "Cell code 1".."Cell code 10" and "Perc NO2 into NOx", gives the
// auxiliary inputs it read from the analyser in `CalcSetup::aux`, and asks
// the same calculator; it ignores `column`. The parameter of a live list
// entry is found with ColumnOf(code, refFlag). Checks of its own (the range
// of the live barometric pressure) stay with the live window.
//
// A calculator and its rows belong to one thread. It keeps the choices of
// the moment it was made (units, fuel, decimal separator): a change of any
// of them calls for a new calculator.

enum class RowMode {
    Measure,  // a tabMeasures row: O2 and the combustion inputs are read
    Analysis, // the tabGroups row: no measure inputs (O2 0, valid)
};

// What a cell asks of its grid column.
enum class ColumnShow {
    Leave,     // keep the column as it is
    Show,      // make it visible
    HideNever, // hide it and tag it "NEVER": the value can never exist here
};

// The measures that may decide a column (show it or hide it, rather than
// leave it) besides the first and the last: none when those two decide it
// as every measure would; else those that hold a value in each of the
// filled fields and, when a coded field is named, an analyser error code in
// it (a stored value between codedLow and codedHigh).
struct ColumnScan {
    bool needed = false;
    QStringList filledFields;
    QString codedField;
    double codedLow = 0;
    double codedHigh = 0;
};

struct CalcSetup {
    RowMode mode = RowMode::Measure;
    // The columns: the table's entries in order (a trailing spare entry,
    // code 0 without a kind, is no column).
    ParamTable table;
    DataRow analysis;
    QVector<DataRow> fuels;
    UnitOptions units;
    // The analyser type of the analysis (its boiler's "InstrumentID"): 12
    // and 13 are the second family (auxiliary inputs), 10 and 11 have no
    // "S" and "A" values.
    quint8 analyserType = 10;
    ChimneyData stack;
    // The auxiliary inputs; none: read from the analysis row.
    std::optional<AuxConfig> aux[2];
};

struct CellResult {
    QString text;
    ValueErrorCode code = valuecode::Valid; // the code shown instead of a number
    float value = 0;        // the number before rounding (numeric cells, code 0)
    bool numeric = false;   // the text is a value with `decimals` decimals or a code's text
    quint8 decimals = 0;
    QString unit;           // the value's unit when unitSet
    bool unitSet = false;
    bool referred = false;  // referred to a reference oxygen
    ColumnShow column = ColumnShow::Leave;
    bool emission = false;  // an emission mass flow (its heading is magenta)
    // The stack flow of the measure could not be computed (a division by
    // zero, the root of a negative draught ...): the cell shows "Calc. Error".
    // The calculator records nothing; a window that reports such failures
    // does it from here.
    bool flowFailed = false;
};

class CellCalculator {
public:
    explicit CellCalculator(const CalcSetup &setup);
    ~CellCalculator();
    CellCalculator(const CellCalculator &) = delete;
    CellCalculator &operator=(const CellCalculator &) = delete;

    int columnCount() const;
    quint8 codeOf(int column) const;
    // The column of the first entry with the code and reference selector;
    // -1 when there is none.
    int ColumnOf(quint8 code, qint16 refFlag) const;
    // The options as the calculator uses them (every choice in its list).
    const UnitOptions &units() const;
    const FuelCoefficients &fuel() const;

    // The inputs of one row, read on first use and shared by its cells.
    class Row;
    Row row(const DataRow &data, qint32 rowNumber) const;
    CellResult cell(Row &row, int column) const;
    // A cell whose code is given apart from its column: the code's first
    // entry decides the kind, the column's entry the reference selector.
    CellResult cell(Row &row, int column, quint8 code) const;

    // What the grid needs to know of a column without computing its cells
    // in every row: the measures that may decide it, what a row's cell does
    // to it (its `column`, without its text), and whether a computable
    // stack flow gives its cells the emission mark.
    ColumnScan columnScan(int column) const;
    ColumnShow columnShow(Row &row, int column) const;
    bool emissionOnValidFlow(int column) const;
    // Whether the stack flow of a row can be computed, and the fields a row
    // needs for it (a row without a value in one of them has none).
    bool flowValid(Row &row) const;
    static QStringList flowFields();

    // How many cells every calculator of the process has computed so far:
    // what a window's scrolling or painting must not add to.
    static quint64 cellsComputed();

    struct Context;

private:
    std::unique_ptr<Context> d;
};

class CellCalculator::Row {
public:
    ~Row();
    Row(Row &&) noexcept;
    Row &operator=(Row &&) noexcept;

    struct State; // the row's inputs, private to the calculator

private:
    friend class CellCalculator;
    explicit Row(std::unique_ptr<State> state);
    std::unique_ptr<State> s;
};

// The measures window's cell computation with its arguments as plain
// values: the calculator stands for the window (its lists, the fuels and the
// parameter table); the row, the parameter code, the unit text (in: the
// caller's marker; out: the value's unit where it has one), the grid column
// (in: its position, out: what to do with it), the referred flag, the number
// of decimals and the row number. Returns the cell text.
QString calcgridvalue(const CellCalculator &calc, const DataRow &row, quint8 code, QString &unit,
                      int column, ColumnShow &columnShow, bool &referred, quint8 &decimals,
                      qint32 rowNumber);

// The marker a caller hands over as the unit text.
inline const QString kUnitMarker = QStringLiteral("@@##@@");
