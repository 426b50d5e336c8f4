#pragma once

#include "core/datarow.h"
#include "core/errors.h"
#include "core/params.h"
#include "core/unitoptions.h"
#include "evaluation/sheetcells.h"
#include "evaluation/sheetcolumns.h"
#include "evaluation/valuecodes.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

#include <functional>
#include <memory>

class KeptMeasures;

// The measures sheet: what the measures window shows of one analysis, as
// plain values. Three grids over two arrays:
//   - the measures grid on the measures array: one row per measure (in
//     measure-number order) plus one spare last row that the averages fill,
//     no rows at all when the analysis has no measures; one column per entry
//     of the measure parameter table;
//   - the two analysis grids ("X": the general analysis values, "Ita": the
//     checks, the fuel flow and the power) on the one analysis array: one
//     row per analysis row, one column per entry of the analysis parameter
//     table. Each grid hides and tags "NEVER" the columns the other shows.
// Every cell text comes from the calculator (evaluation/calculator.h), so the
// grids, printing, the CSV export, the averages and the chart read the same
// texts. A row keeps its key (the measure number, "param:250", or the
// analysis's "Group ID") so that a deleted measure is found by its key.
//
// The window's use:
//   reload:  setup = ReadSheetSetup(group, options, true): the analysis, its
//            boiler, the fuels and the numbers of its measures, the
//            parameter tables of the boiler's family, the boiler's fuel;
//            setup.firstRows = a screen or more;
//            fill it in steps (MeasuresSheetBuilder), then settleColumns()
//            in a step of its own. A sheet with a failure replaces nothing:
//            show the failure, keep the old one. The grid and the commands
//            read the measures through measureRow()/measureText(), which
//            read a measure by its number and compute it the first time it
//            is asked for.
//   unit, fuel or reference oxygen changed: build again from the same
//            setup with the new options (the measures as first read).
//   translation: reload the tables (their names), build again.
//   delete:  sheet.removeMeasure(number) after the database row is gone.
//   averages, CSV, chart: evaluation/sheetaverages.h, measurescsv.h,
//            ShownNumber and SheetRow::oleDate.

// The rows of one analysis as read at reload (the measures store's rows).
struct MeasuresSnapshot {
    DataRow group;             // its tabGroups row
    QVector<DataRow> measures; // its tabMeasures rows, ordered by "param:250"
    DataRow boiler;            // the tabGenerators row of its plant and boiler
    QVector<DataRow> fuels;    // every tabFuels row
};

// The analyser type of the boiler ("InstrumentID"; 10 without a row or value).
quint8 BoilerAnalyserType(const DataRow &boiler);
// The boiler's fuel number ("Fuel"; 0 without a row or value). A value
// that is no whole number of 16 bits names no fuel: -1.
qint16 BoilerFuelNumber(const DataRow &boiler);

struct SheetSetup {
    MeasuresSnapshot rows;
    // A large analysis: the numbers of its measures, in order, whose rows
    // the sheet reads from Gas.mdb by their numbers, a few at a time, when
    // their cells are first needed, and keeps (core/measurestore.h; every
    // sheet built from this setup shares them); rows.measures stays empty.
    QVector<qint64> measureNumbers;
    bool readOnDemand = false;
    std::shared_ptr<KeptMeasures> kept;
    // The parameter tables of the analyser family of analyserType (with their
    // spare last entry, which is no column).
    ParamTable measureParams;
    ParamTable groupParams;
    // The window's choices; units.fuel is the fuel the values use.
    UnitOptions units;
    quint8 analyserType = 10;
    // The measures a fill computes (0: every one); the others are computed
    // when they are first asked for (MeasuresSheet::measureRow).
    int firstRows = 0;
};

// The analysis of a Group ID as the measures window shows it: its rows
// through the measures store, the parameter tables of its boiler's analyser
// family (the analyser-type factory loads them; the setup keeps copies) and
// the given choices, with the boiler's fuel. A database error reaches the
// caller. With `onDemand`, only the numbers of the measures are read, their
// rows by their numbers when a sheet first needs them.
SheetSetup ReadSheetSetup(qint64 groupId, const UnitOptions &units, bool onDemand = false);

struct SheetRow {
    // The measure number or the Group ID; 0 for the spare row.
    qint64 key = 0;
    bool spare = false;
    // Its cells and date are there (a row of a sheet filled on demand has
    // only its key and number until it is first asked for).
    bool computed = true;
    // The row number the fill gave it (from 1).
    qint32 number = 0;
    // A measure's date and time ("param:254"), as the analyser's clock
    // read; an invalid date when it has none.
    QDate date;
    QTime time;
    SheetCells cells; // one per array column

    bool hasDate() const { return date.isValid(); }
    // The date as the chart's X value: days from 30 December 1899, the time
    // of day as the fraction; 0 without a date.
    double oleDate() const;
};

class MeasuresSheet;

// Computes the rows of a sheet that were not computed by its fill.
class SheetRowSource {
public:
    virtual ~SheetRowSource() = default;
    // Computes the measure at `row` (not yet computed) and, while it is at
    // it, those around it.
    virtual void compute(const MeasuresSheet &sheet, int row) = 0;
    // Columns the fill left open (MeasuresSheet::settleColumns).
    virtual bool hasOpenColumns() const = 0;
    virtual bool settle(MeasuresSheet &sheet) = 0;
    // The source of a copy of the sheet (MeasuresSheet::copyApart).
    virtual std::shared_ptr<SheetRowSource> apart() const = 0;
};

class MeasuresSheet {
public:
    QVector<SheetColumn> measureColumns;
    QVector<SheetColumn> groupXColumns;
    QVector<SheetColumn> groupItaColumns;
    // The measures, then the spare row. In a sheet filled on demand, a row
    // not yet computed has its key and number only: read it through
    // measureRow() or measureText(), which compute it first (once).
    mutable QVector<SheetRow> measureRows;
    QVector<SheetRow> groupRows;
    // What computes the rows the fill left; none when it computed every row.
    std::shared_ptr<SheetRowSource> source;
    // What the texts of its computed cells are made with.
    std::shared_ptr<SheetTexts> texts;

    quint8 analyserType = 10;
    // The choices every cell was computed with, as the calculator took them
    // (each inside its list, the reference oxygen within its limits): what a
    // print-out or an export of the sheet states beside its values.
    UnitOptions units;
    // The analysis could not be read (no analysis row, no boiler row): the
    // error to show; nothing else of the sheet is filled.
    ErrRecord failure;
    // The fill ended before its last measure (the progress hook said stop).
    bool stopped = false;
    // Measures whose stack flow could not be computed (their emission cells
    // show "Calc. Error"); the window may report the first.
    // A sheet filled on demand whose measures could not be read when they
    // were asked for (the first such failure): those measures show no
    // values.
    mutable ErrRecord readFailure;
    // In a sheet filled on demand, of the rows computed so far.
    mutable int flowFailures = 0;
    mutable qint64 firstFlowFailure = 0; // its measure number

    bool failed() const { return failure.Number != 0; }
    // Rows of the measures array, the spare row included (0 without measures).
    int measureArrayRows() const { return int(measureRows.size()); }
    // The measures, without the spare row.
    int measureCount() const;
    // The array row of a measure number; -1 when none.
    int rowOfMeasure(qint64 number) const;
    // Takes a deleted measure out of the array; the other rows and the spare
    // row keep their texts. False when no row has that number.
    bool removeMeasure(qint64 number);
    // The text of the measures array at (row, column); empty outside it.
    QString measureText(int row, int column) const;
    // A row of the measures array, computed first when it is not yet.
    const SheetRow &measureRow(int row) const;
    // Computes every row not yet computed, in order.
    void computeMeasureRows() const;
    // A copy that computes the rows not yet computed in itself, and keeps
    // what it reads for them with itself, not with this sheet: a reader
    // of every measure (a print-out) that gives its memory back when it
    // goes. Its columns are settled as this sheet's are now.
    MeasuresSheet copyApart() const;
    // A fill on demand decides most columns as it begins, from the first and
    // the last measure; a column that other measures may show or hide (a
    // value a few measures hold, an error code a cell stored) waits for
    // settleColumns(), which looks for those measures in the stored values,
    // as a step of its own after the first screen. True when a column then
    // changed. BuildMeasuresSheet settles the columns of the sheet it gives.
    bool hasOpenColumns() const;
    bool settleColumns();
};

// Progress of a measures fill: called before each measure with its row (1 to
// count); returning false stops the fill there.
using SheetProgress = std::function<bool(int row, int count)>;

// The fill in steps, for a window that draws between them: the columns and
// the analysis grids are made at construction, the measures by fill(). A
// fill on demand makes at construction the columns as a fill of every
// measure would leave them (computing the first and the last measure and
// reading the stored values that decide the rest).
class MeasuresSheetBuilder {
public:
    explicit MeasuresSheetBuilder(const SheetSetup &setup);
    ~MeasuresSheetBuilder();
    MeasuresSheetBuilder(const MeasuresSheetBuilder &) = delete;
    MeasuresSheetBuilder &operator=(const MeasuresSheetBuilder &) = delete;

    // The measures of the analysis, and those the fill computes (the setup's
    // first rows; the others on demand).
    int measureCount() const;
    int fillCount() const;
    int measuresDone() const;
    bool done() const;
    // Computes up to `rows` more measures; true once the fill is done.
    bool fill(int rows, const SheetProgress &progress = {});
    // The sheet; call once. Rows not computed yet are empty, and the sheet
    // says `stopped` unless done().
    MeasuresSheet take();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The whole fill at once.
MeasuresSheet BuildMeasuresSheet(const SheetSetup &setup, const SheetProgress &progress = {});

// The sheet of a boiler that has no analysis: the columns of the parameter
// tables with their plain captions (the analysis grids split as always), no
// row in any grid, nothing computed.
MeasuresSheet EmptyMeasuresSheet(const SheetSetup &setup);
