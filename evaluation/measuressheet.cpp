#include "analyser/models.h"
#include "evaluation/measuressheet.h"

#include "core/instrument.h"
#include "core/measurestore.h"
#include "core/params.h"
#include "core/translate.h"
#include "evaluation/calculator.h"
#include "evaluation/sheetcolumns.h"
#include "evaluation/units.h"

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

SheetSetup ReadSheetSetup(qint64 groupId, const UnitOptions &units)
{
    const StoredAnalysis stored = MeasuresStore::load(groupId);
    SheetSetup setup;
    setup.rows.group = stored.group;
    setup.rows.measures = stored.measures;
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
    const QVector<SheetCell> &cells = measureRows.at(row).cells;
    return column >= 0 && column < cells.size() ? cells.at(column).text : QString();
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

} // namespace

struct MeasuresSheetBuilder::State {
    SheetSetup setup;
    MeasuresSheet sheet;
    std::unique_ptr<CellCalculator> measures;
    bool compute = false;
    int next = 0; // measures done
    QString refText;
    QVector<QString> baseCaptions; // the measures grid's captions as made

    void fillGroups();
    void fillMeasure(int index);
};

MeasuresSheetBuilder::MeasuresSheetBuilder(const SheetSetup &setup)
    : d(std::make_unique<State>())
{
    d->setup = setup;
    MeasuresSheet &sheet = d->sheet;
    sheet.analyserType = setup.analyserType;
    sheet.units = NormalizedUnitOptions(setup.units);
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
    if (!rows.measures.isEmpty()) {
        sheet.measureRows.reserve(rows.measures.size() + 1);
        for (const DataRow &m : rows.measures) {
            SheetRow row;
            row.key = m.value(QStringLiteral("param:250")).toLongLong();
            readMeasureDate(m.value(QStringLiteral("param:254")), row);
            row.cells = QVector<SheetCell>(measureColumns);
            sheet.measureRows.append(row);
        }
        SheetRow spare;
        spare.spare = true;
        spare.cells = QVector<SheetCell>(measureColumns);
        sheet.measureRows.append(spare);
    }
    SheetRow group;
    group.key = rows.group.value(QStringLiteral("Group ID")).toLongLong();
    group.cells = QVector<SheetCell>(groupColumns);
    sheet.groupRows.append(group);

    // An analyser type without a protocol model decodes nothing: the arrays
    // stay empty and the captions plain.
    d->compute = findKelvraModel(setup.analyserType) != nullptr;
    if (d->compute)
        d->fillGroups();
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
                out.cells[column.index] = cellOf(cell);
                column.caption = headingOf(ParamNameOf(column.code, setup.groupParams), cell, refText);
                column.referred = column.referred || cell.referred;
                column.emission = column.emission || cell.emission;
            }
        }
    }
}

void MeasuresSheetBuilder::State::fillMeasure(int index)
{
    CellCalculator::Row row = measures->row(setup.rows.measures.at(index), index + 1);
    SheetRow &out = sheet.measureRows[index];
    bool flowFailed = false;
    for (SheetColumn &column : sheet.measureColumns) {
        const CellResult cell = measures->cell(row, column.index);
        applyShow(column, cell.column);
        out.cells[column.index] = cellOf(cell);
        // The headings follow the first measure.
        if (index == 0) {
            const QString base = IsAuxInputCode(column.code)
                                     ? baseCaptions.at(column.index)
                                     : ParamNameOf(column.code, setup.measureParams);
            column.caption = headingOf(base, cell, refText);
            column.referred = column.referred || cell.referred;
        }
        column.emission = column.emission || cell.emission;
        flowFailed = flowFailed || cell.flowFailed;
    }
    if (flowFailed && sheet.flowFailures++ == 0)
        sheet.firstFlowFailure = out.key;
}

int MeasuresSheetBuilder::measureCount() const
{
    return d->sheet.failed() ? 0 : int(d->setup.rows.measures.size());
}

int MeasuresSheetBuilder::measuresDone() const
{
    return d->next;
}

bool MeasuresSheetBuilder::done() const
{
    return d->sheet.stopped || !d->compute || d->next >= measureCount();
}

bool MeasuresSheetBuilder::fill(int rows, const SheetProgress &progress)
{
    const int count = measureCount();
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
    builder.fill(builder.measureCount(), progress);
    return builder.take();
}
