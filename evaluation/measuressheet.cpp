#include "analyser/models.h"
#include "evaluation/measuressheet.h"

#include "core/database.h"
#include "core/instrument.h"
#include "core/measurestore.h"
#include "core/params.h"
#include "core/translate.h"
#include "evaluation/calculator.h"
#include "evaluation/sheetcolumns.h"
#include "evaluation/units.h"
#include "platform/error.h"

#include <algorithm>
#include <utility>
#include <cmath>

quint8 BoilerAnalyserType(const DataRow &boiler)
{
    bool ok = false;
    const int type = boiler.valueOr(QStringLiteral("InstrumentID"), 10).toInt(&ok);
    return ok && type >= 0 && type <= 255 ? quint8(type) : quint8(10);
}

qint16 BoilerFuelNumber(const DataRow &boiler)
{
    const QVariant field = boiler.valueOr(QStringLiteral("Fuel"), 0);
    bool ok = false;
    const double fuel = field.toDouble(&ok);
    // A text, a fraction or a number beyond 16 bits is no fuel number; it is
    // never taken for fuel 0.
    if (!ok || fuel != std::floor(fuel) || fuel < -32768 || fuel > 32767)
        return -1;
    return qint16(fuel);
}

SheetSetup ReadSheetSetup(qint64 groupId, const UnitOptions &units, bool onDemand)
{
    SheetSetup setup;
    const StoredAnalysis stored =
        onDemand ? MeasuresStore::loadWithoutMeasures(gDB, groupId) : MeasuresStore::load(groupId);
    setup.rows.group = stored.group;
    setup.rows.measures = stored.measures;
    setup.readOnDemand = onDemand;
    if (onDemand && stored.group.exists()) {
        setup.measureNumbers = MeasuresStore::measureNumbers(gDB, groupId);
        setup.kept = std::make_shared<KeptMeasures>(groupId);
    }
    setup.rows.boiler = stored.boiler;
    setup.rows.fuels = stored.fuels;
    setup.analyserType = BoilerAnalyserType(stored.boiler);
    // The factory loads the tables of the family; the protocol object itself
    // is the calculator's business.
    CreateInstrumentProtocol(setup.analyserType);
    setup.measureParams = gMeasParams;
    setup.groupParams = gGroupParams;
    setup.units = units;
    setup.units.fuel = BoilerFuelNumber(stored.boiler);
    return setup;
}

double SheetRow::oleDate() const
{
    if (!date.isValid())
        return 0.0;
    const double day = double(QDate(1899, 12, 30).daysTo(date));
    return day + (time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
}

int MeasuresSheet::measureCount() const
{
    return measureRows.isEmpty() ? 0 : int(measureRows.size()) - 1;
}

int MeasuresSheet::rowOfMeasure(qint64 number) const
{
    for (int r = 0; r < measureRows.size(); ++r)
        if (!measureRows.at(r).spare && measureRows.at(r).key == number)
            return r;
    return -1;
}

bool MeasuresSheet::removeMeasure(qint64 number)
{
    const int row = rowOfMeasure(number);
    if (row < 0)
        return false;
    measureRows.remove(row);
    return true;
}

QString MeasuresSheet::measureText(int row, int column) const
{
    if (row < 0 || row >= measureRows.size())
        return QString();
    return measureRow(row).cells.text(column);
}

const SheetRow &MeasuresSheet::measureRow(int row) const
{
    if (!measureRows.at(row).computed && source)
        source->compute(*this, row);
    return measureRows.at(row);
}

bool MeasuresSheet::hasOpenColumns() const
{
    return source && source->hasOpenColumns();
}

bool MeasuresSheet::settleColumns()
{
    return source && source->settle(*this);
}

void MeasuresSheet::computeMeasureRows() const
{
    if (!source)
        return;
    for (int r = 0; r < measureRows.size(); ++r)
        if (!measureRows.at(r).computed)
            source->compute(*this, r);
}

MeasuresSheet MeasuresSheet::copyApart() const
{
    MeasuresSheet copy(*this);
    if (source)
        copy.source = source->apart();
    return copy;
}

namespace {

// The date and time a measure keeps: a date-time value, or the database's
// ISO text "yyyy-MM-ddTHH:mm:ss". Read as the wall-clock time it names,
// without the time zone, which the analyser does not know.
void readMeasureDate(const QVariant &field, SheetRow &row)
{
    switch (field.typeId()) {
    case QMetaType::QDateTime:
        row.date = field.toDateTime().date();
        row.time = field.toDateTime().time();
        break;
    case QMetaType::QDate: row.date = field.toDate(); break;
    case QMetaType::QString: {
        const QString text = field.toString();
        row.date = QDate::fromString(text.left(10), Qt::ISODate);
        if (text.size() > 11)
            row.time = QTime::fromString(text.mid(11), Qt::ISODate);
        break;
    }
    default: break;
    }
    if (!row.date.isValid())
        row.time = QTime();
}

SheetCell cellOf(const CellResult &r)
{
    SheetCell c;
    c.text = r.text;
    c.value = r.value;
    c.code = r.code;
    c.decimals = r.decimals;
    c.numeric = r.numeric;
    return c;
}

// What a computed cell does to its column: the tag is emptied, then the
// calculator may hide the column for good or show it.
void applyShow(SheetColumn &column, ColumnShow show)
{
    column.never = false;
    switch (show) {
    case ColumnShow::HideNever:
        column.visible = false;
        column.never = true;
        break;
    case ColumnShow::Show: column.visible = true; break;
    case ColumnShow::Leave: break;
    }
}

// The heading of a computed column: its base caption with the unit the
// value has and the reference mark.
QString headingOf(const QString &base, const CellResult &r, const QString &refText)
{
    QString caption = base;
    if (r.unitSet)
        caption += QStringLiteral(" [") + r.unit + QLatin1Char(']');
    if (r.referred)
        caption += QLatin1Char(' ') + refText;
    return caption;
}

// The calculator of one array: its rows, its table, the window's choices.
CalcSetup calcSetupOf(const SheetSetup &s, RowMode mode, const ParamTable &table)
{
    CalcSetup calc;
    calc.mode = mode;
    calc.table = table;
    calc.analysis = s.rows.group;
    calc.fuels = s.rows.fuels;
    calc.units = s.units;
    calc.analyserType = s.analyserType;
    calc.stack = ChimneyData::fromBoilerRow(s.rows.boiler);
    return calc;
}

// The two analysis grids share one array and split its columns.
void splitAnalysisGrids(MeasuresSheet &sheet)
{
    for (int c = 0; c < sheet.groupXColumns.size(); ++c) {
        const bool ita = IsChecksGridCode(sheet.groupXColumns.at(c).code);
        SheetColumn &hidden = ita ? sheet.groupXColumns[c] : sheet.groupItaColumns[c];
        hidden.never = true;
        hidden.visible = false;
    }
}

// A computed measure: its cells (each also handed to `each` with its
// column) and, for a measure computed on demand, its date; a stack flow that
// could not be computed is counted.
template <typename Each>
void computeMeasure(const CellCalculator &calc, const MeasuresSheet &sheet, int index,
                    const DataRow &data, Each &&each)
{
    SheetRow &out = sheet.measureRows[index];
    CellCalculator::Row row = calc.row(data, out.number);
    const int columns = int(sheet.measureColumns.size());
    if (!out.computed) {
        readMeasureDate(data.value(QStringLiteral("param:254")), out);
        out.computed = true;
    }
    // The cells' texts are made when they are read, with the row's date.
    out.cells = SheetCells(columns);
    out.cells.setTexts(sheet.texts, out.date, out.time);
    bool flowFailed = false;
    for (int c = 0; c < columns; ++c) {
        const CellResult cell = calc.cell(row, c);
        out.cells.set(c, cellOf(cell));
        flowFailed = flowFailed || cell.flowFailed;
        each(c, cell);
    }
    if (flowFailed && (sheet.flowFailures++ == 0 || out.key < sheet.firstFlowFailure))
        sheet.firstFlowFailure = out.key;
}

void noEffect(int, const CellResult &)
{
}

// The measures of a sheet filled on demand: read from Gas.mdb by their
// numbers a block at a time (the block of the row asked for) and kept, each
// computed once.
class OnDemandRows : public SheetRowSource {
public:
    OnDemandRows(std::shared_ptr<KeptMeasures> kept, std::shared_ptr<const CellCalculator> calc)
        : kept_(std::move(kept)), groupId_(kept_->groupId()), calc_(std::move(calc))
    {
    }

    Database &db() { return gDB; }

    void compute(const MeasuresSheet &sheet, int row) override
    {
        const QVector<int> rows = blockOf(sheet, row);
        QVector<DataRow> data;
        try {
            data = read(sheet, rows);
        } catch (const platform::Error &) {
            // The rows are shown without their values, and the failure is
            // kept for the window to show; they are not read again.
            if (sheet.readFailure.Number == 0)
                sheet.readFailure =
                    GetErrorInfo(std::current_exception(), QStringLiteral("Private Sub calcgridvaluesmeas()"));
            data = QVector<DataRow>(rows.size());
        }
        for (int i = 0; i < rows.size(); ++i)
            computeMeasure(*calc_, sheet, rows.at(i), data.at(i), noEffect);
    }

    // The stored row of one measure (no row when it is no longer there).
    DataRow rowOf(const MeasuresSheet &sheet, int row)
    {
        return read(sheet, {row}).first();
    }

    // Columns that the first and the last measure leave, for settle(): the
    // measures that may decide them are looked for then.
    void leaveOpen(qint64 groupId, const QVector<int> &open, const MeasuresStore::Filter &deciding)
    {
        open_ = open;
        deciding_ = deciding;
        groupId_ = groupId;
    }
    bool hasOpenColumns() const override { return !open_.isEmpty(); }

    std::shared_ptr<SheetRowSource> apart() const override
    {
        auto copy = std::make_shared<OnDemandRows>(KeptMeasures::lentFrom(kept_), calc_);
        copy->columns_ = columns_;
        return copy;
    }

    bool settle(MeasuresSheet &sheet) override
    {
        if (open_.isEmpty())
            return false;
        const QVector<int> open = std::exchange(open_, {});
        QVector<ColumnShow> decided(open.size(), ColumnShow::Leave);
        int left = int(open.size());
        MeasuresStore::findMeasure(db(), groupId_, deciding_, [&](const DataRow &data) {
            CellCalculator::Row row = calc_->row(data, 0);
            for (int i = 0; i < open.size(); ++i) {
                if (decided.at(i) != ColumnShow::Leave)
                    continue;
                decided[i] = calc_->columnShow(row, open.at(i));
                if (decided.at(i) != ColumnShow::Leave)
                    --left;
            }
            return left == 0;
        });
        // The last measure that does not leave the column decides; a column
        // that no measure shows or hides stays as it was made.
        bool changed = false;
        for (int i = 0; i < open.size(); ++i) {
            SheetColumn &column = sheet.measureColumns[open.at(i)];
            const bool visible = decided.at(i) != ColumnShow::HideNever;
            changed = changed || column.visible != visible;
            column.visible = visible;
        }
        return changed;
    }

private:
    static constexpr int kBlock = 64;

    // The rows not yet computed of the block of `row`.
    static QVector<int> blockOf(const MeasuresSheet &sheet, int row)
    {
        const int first = row - row % kBlock;
        const int end = std::min(first + kBlock, int(sheet.measureRows.size()));
        QVector<int> rows;
        for (int r = first; r < end; ++r) {
            const SheetRow &m = sheet.measureRows.at(r);
            if (!m.computed && !m.spare)
                rows.append(r);
        }
        return rows;
    }

    // The stored rows of the given sheet rows (in measure-number order),
    // every one with the same column set so that the calculator finds the
    // fields of each in the same places.
    QVector<DataRow> read(const MeasuresSheet &sheet, const QVector<int> &rows)
    {
        QVector<qint64> numbers;
        numbers.reserve(rows.size());
        for (int r : rows)
            numbers.append(sheet.measureRows.at(r).key);
        QVector<DataRow> out = kept_->rows(numbers);
        for (DataRow &row : out)
            if (row.exists())
                row = sameColumns(row);
        return out;
    }

    DataRow sameColumns(const DataRow &row)
    {
        if (!columns_)
            columns_ = row.columns();
        else if (row.columns() != columns_ && row.columns()->names() == columns_->names())
            return DataRow(columns_, row.values());
        return row;
    }

    std::shared_ptr<KeptMeasures> kept_;
    qint64 groupId_;
    std::shared_ptr<const CellCalculator> calc_;
    RowColumnsPtr columns_;
    QVector<int> open_;
    MeasuresStore::Filter deciding_;
};

} // namespace

struct MeasuresSheetBuilder::State {
    SheetSetup setup;
    MeasuresSheet sheet;
    std::shared_ptr<CellCalculator> measures;
    std::shared_ptr<OnDemandRows> onDemand; // the rows are read on demand
    bool compute = false;
    int next = 0;      // measures done
    int fillCount = 0; // measures the fill computes
    QString refText;
    QVector<QString> baseCaptions; // the measures grid's captions as made

    void fillGroups();
    void fillMeasure(int index);
    void applyCell(int index, SheetColumn &column, const CellResult &cell);
    void decideColumns();
};

MeasuresSheetBuilder::MeasuresSheetBuilder(const SheetSetup &setup)
    : d(std::make_unique<State>())
{
    d->setup = setup;
    MeasuresSheet &sheet = d->sheet;
    sheet.analyserType = setup.analyserType;
    sheet.units = NormalizedUnitOptions(setup.units);
    sheet.texts = std::make_shared<SheetTexts>();
    const MeasuresSnapshot &rows = setup.rows;
    // The analysis's analyser type is read through its boiler row; without
    // the analysis row or the boiler row there is nothing to show.
    if (!rows.group.exists() || !rows.boiler.exists()) {
        sheet.failure.Number = kErrDatabase;
        sheet.failure.Description = QStringLiteral("No current record.");
        sheet.failure.Source = QStringLiteral("Database");
        sheet.failure.Procedure = QStringLiteral("Private Property Get GetInstIDFromDB()");
        return;
    }

    d->refText = T(QStringLiteral("ref"), QStringLiteral("REF."));
    const AuxCaptions aux = isSecondFamily(setup.analyserType)
                                ? AuxCaptions::ofAnalysis(rows.group)
                                : AuxCaptions();

    d->measures = std::make_unique<CellCalculator>(
        calcSetupOf(setup, RowMode::Measure, setup.measureParams));
    sheet.measureColumns = MakeSheetColumns(setup.measureParams, aux);
    for (const SheetColumn &c : sheet.measureColumns)
        d->baseCaptions.append(c.caption);

    const int groupColumns = SheetColumnCount(setup.groupParams);
    sheet.groupXColumns = MakeSheetColumns(setup.groupParams, aux);
    sheet.groupItaColumns = sheet.groupXColumns;
    splitAnalysisGrids(sheet);

    const int measureColumns = int(sheet.measureColumns.size());
    if (setup.readOnDemand && setup.kept && !setup.measureNumbers.isEmpty()) {
        sheet.measureRows.reserve(setup.measureNumbers.size() + 1);
        for (int i = 0; i < setup.measureNumbers.size(); ++i) {
            SheetRow row;
            row.key = setup.measureNumbers.at(i);
            row.number = i + 1;
            row.computed = false;
            sheet.measureRows.append(row);
        }
        SheetRow spare;
        spare.spare = true;
        spare.cells = SheetCells(measureColumns);
        sheet.measureRows.append(spare);
    } else if (!rows.measures.isEmpty()) {
        sheet.measureRows.reserve(rows.measures.size() + 1);
        for (const DataRow &m : rows.measures) {
            SheetRow row;
            row.key = m.value(QStringLiteral("param:250")).toLongLong();
            row.number = int(sheet.measureRows.size()) + 1;
            readMeasureDate(m.value(QStringLiteral("param:254")), row);
            row.cells = SheetCells(measureColumns);
            sheet.measureRows.append(row);
        }
        SheetRow spare;
        spare.spare = true;
        spare.cells = SheetCells(measureColumns);
        sheet.measureRows.append(spare);
    }
    SheetRow group;
    group.key = rows.group.value(QStringLiteral("Group ID")).toLongLong();
    group.cells = SheetCells(groupColumns);
    group.cells.setTexts(sheet.texts, QDate(), QTime());
    sheet.groupRows.append(group);

    // An analyser type without a protocol model decodes nothing: the arrays
    // stay empty and the captions plain.
    d->compute = findKelvraModel(setup.analyserType) != nullptr;
    const int count = measureCount();
    d->fillCount = setup.firstRows > 0 ? std::min(setup.firstRows, count) : count;
    if (!d->compute) {
        for (SheetRow &row : sheet.measureRows) {
            row.computed = true;
            row.cells = SheetCells(measureColumns);
        }
        return;
    }
    d->fillGroups();
    if (setup.readOnDemand && setup.kept && count > 0) {
        d->onDemand = std::make_shared<OnDemandRows>(setup.kept, d->measures);
        sheet.source = d->onDemand;
        d->decideColumns();
    }
}

MeasuresSheetBuilder::~MeasuresSheetBuilder() = default;

void MeasuresSheetBuilder::State::fillGroups()
{
    const CellCalculator groups(calcSetupOf(setup, RowMode::Analysis, setup.groupParams));
    for (int r = 0; r < sheet.groupRows.size(); ++r) {
        CellCalculator::Row row = groups.row(setup.rows.group, r + 1);
        SheetRow &out = sheet.groupRows[r];
        // The general grid first, then the checks grid, each on its columns.
        for (QVector<SheetColumn> *grid : {&sheet.groupXColumns, &sheet.groupItaColumns}) {
            const bool checksGrid = grid == &sheet.groupItaColumns;
            for (SheetColumn &column : *grid) {
                if (IsChecksGridCode(column.code) != checksGrid)
                    continue; // the other grid's column
                const CellResult cell = groups.cell(row, column.index);
                applyShow(column, cell.column);
                out.cells.set(column.index, cellOf(cell));
                column.caption = headingOf(ParamNameOf(column.code, setup.groupParams), cell, refText);
                column.referred = column.referred || cell.referred;
                column.emission = column.emission || cell.emission;
            }
        }
    }
}

void MeasuresSheetBuilder::State::fillMeasure(int index)
{
    if (onDemand) {
        // Its columns were decided when the fill began.
        if (!sheet.measureRows.at(index).computed)
            onDemand->compute(sheet, index);
        return;
    }
    computeMeasure(*measures, sheet, index, setup.rows.measures.at(index),
                   [this, index](int c, const CellResult &cell) {
                       applyCell(index, sheet.measureColumns[c], cell);
                   });
}

// What the cells of a measure do to the columns: each shows, hides or
// leaves its column; the headings follow the first measure.
void MeasuresSheetBuilder::State::applyCell(int index, SheetColumn &column, const CellResult &cell)
{
    applyShow(column, cell.column);
    if (index == 0) {
        const QString base = IsAuxInputCode(column.code)
                                 ? baseCaptions.at(column.index)
                                 : ParamNameOf(column.code, setup.measureParams);
        column.caption = headingOf(base, cell, refText);
        column.referred = column.referred || cell.referred;
    }
    column.emission = column.emission || cell.emission;
}

// The columns of a sheet filled on demand, as a fill of every measure in
// order leaves them, without computing every measure. Each cell shows its
// column, hides it for good or leaves it: the first measure gives the
// headings, the last one the "NEVER" tag, and the last measure that does
// not leave a column decides whether it is shown. For most columns the
// first and the last measure tell all that; for the others the calculator
// names the stored values of the measures that may decide them, which are
// looked at from the last. The emission mark comes with the first measure
// whose stack flow can be computed.
void MeasuresSheetBuilder::State::decideColumns()
{
    const int count = int(sheet.measureRows.size()) - 1;
    // What the last measure computed did to each column.
    QVector<ColumnShow> lastShow(sheet.measureColumns.size(), ColumnShow::Leave);
    auto apply = [&](int index) {
        return [this, index, &lastShow](int c, const CellResult &cell) {
            applyCell(index, sheet.measureColumns[c], cell);
            lastShow[c] = cell.column;
        };
    };
    computeMeasure(*measures, sheet, 0, onDemand->rowOf(sheet, 0), apply(0));
    if (count > 1)
        computeMeasure(*measures, sheet, count - 1, onDemand->rowOf(sheet, count - 1),
                       apply(count - 1));
    if (count <= 2)
        return;
    const qint64 groupId = sheet.groupRows.first().key;
    bool anyFlow = false;
    bool flowLookedFor = false;
    auto anyValidFlow = [&] {
        if (!flowLookedFor) {
            flowLookedFor = true;
            MeasuresStore::Filter withFlow;
            withFlow.anyOf = {{CellCalculator::flowFields(), QString(), 0, 0}};
            anyFlow = MeasuresStore::findMeasure(onDemand->db(), groupId, withFlow,
                                                 [this](const DataRow &data) {
                                                     CellCalculator::Row row = measures->row(data, 0);
                                                     return measures->flowValid(row);
                                                 });
        }
        return anyFlow;
    };
    // The columns the last measure leaves, and the measures that may decide
    // them, all looked for in one pass from the last.
    QVector<int> open;
    MeasuresStore::Filter deciding;
    deciding.fromLast = true;
    for (SheetColumn &column : sheet.measureColumns) {
        if (!column.emission && measures->emissionOnValidFlow(column.index))
            column.emission = anyValidFlow();
        const ColumnScan scan = measures->columnScan(column.index);
        if (!scan.needed || lastShow.at(column.index) != ColumnShow::Leave)
            continue;
        open.append(column.index);
        deciding.anyOf.append({scan.filledFields, scan.codedField, scan.codedLow, scan.codedHigh});
    }
    onDemand->leaveOpen(groupId, open, deciding);
}

int MeasuresSheetBuilder::measureCount() const
{
    if (d->sheet.failed())
        return 0;
    return d->setup.readOnDemand && d->setup.kept ? int(d->setup.measureNumbers.size())
                                                  : int(d->setup.rows.measures.size());
}

int MeasuresSheetBuilder::fillCount() const
{
    return d->fillCount;
}

int MeasuresSheetBuilder::measuresDone() const
{
    return d->next;
}

bool MeasuresSheetBuilder::done() const
{
    return d->sheet.stopped || !d->compute || d->next >= d->fillCount;
}

bool MeasuresSheetBuilder::fill(int rows, const SheetProgress &progress)
{
    const int count = d->fillCount;
    for (int n = 0; n < rows && !done(); ++n) {
        if (progress && !progress(d->next + 1, count)) {
            d->sheet.stopped = true;
            break;
        }
        d->fillMeasure(d->next);
        ++d->next;
    }
    return done();
}

MeasuresSheet MeasuresSheetBuilder::take()
{
    if (!done())
        d->sheet.stopped = true;
    return std::move(d->sheet);
}

MeasuresSheet EmptyMeasuresSheet(const SheetSetup &setup)
{
    MeasuresSheet sheet;
    sheet.analyserType = setup.analyserType;
    sheet.units = NormalizedUnitOptions(setup.units);
    sheet.measureColumns = MakeSheetColumns(setup.measureParams, AuxCaptions());
    sheet.groupXColumns = MakeSheetColumns(setup.groupParams, AuxCaptions());
    sheet.groupItaColumns = sheet.groupXColumns;
    splitAnalysisGrids(sheet);
    return sheet;
}

MeasuresSheet BuildMeasuresSheet(const SheetSetup &setup, const SheetProgress &progress)
{
    MeasuresSheetBuilder builder(setup);
    builder.fill(builder.fillCount(), progress);
    MeasuresSheet sheet = builder.take();
    sheet.settleColumns();
    return sheet;
}
