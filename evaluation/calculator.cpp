/*
 * Turns the stored fields of a measure or analysis row into the text, unit, decimals and column
 * visibility of grid cells. The constructor resolves the setup once into a Context; row() binds a
 * data row to it, and cell() picks the column's Plan, runs the function of its kind and then makes
 * the text of numeric results. Combustion inputs, stack flow and efficiencies are computed at
 * first use and kept in the row's state, so the cells of a row share them. A Row points into its
 * calculator and must not outlive it. Const calls fill unlocked caches, so a calculator serves one
 * thread at a time.
 */
#include "analyser/models.h"
#include "evaluation/calculator.h"

#include "evaluation/numbertext.h"
#include "evaluation/units.h"
#include "evaluation/valuetext.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Counts the cells of all calculators in the process. Relaxed order is enough, because no other
// data is published through the count.
std::atomic<quint64> g_cellsComputed{0};

// The order of Kind and SubKind is that of the letter tables in kindOf and subKindOf, which cast a
// table index to the enum. A new entry goes into both places, before None.
enum class Kind : quint8 { G, X, R, I, D, C, E, None };
enum class SubKind : quint8 { T, P, PI, S, A, None };
enum class GasUnitField : quint8 { Percent, Gas, Other };

// One column as the calculator runs it: the code's definition (its first
// entry) with the reference selector of the column's own entry.
struct Plan {
    quint8 code = 0;
    Kind kind = Kind::None;
    SubKind sub = SubKind::None;
    GasUnitField gasUnit = GasUnitField::Other;
    float factor = 0;
    // 0 leaves the value unreferred, 1 and 2 select refO2[0] and refO2[1], and any other selector
    // makes refer() fail.
    qint16 refFlag = 0;
};

// The match is exact, case included. A kind that is not found gives None, for which cell() leaves
// the text null.
Kind kindOf(const QString &kind)
{
    static const char *const letters[] = {"G", "X", "R", "I", "D", "C", "E"};
    for (int i = 0; i < 7; ++i)
        if (kind == QLatin1String(letters[i]))
            return Kind(i);
    return Kind::None;
}

SubKind subKindOf(const QString &unit)
{
    static const char *const names[] = {"T", "P", "PI", "S", "A"};
    for (int i = 0; i < 5; ++i)
        if (unit == QLatin1String(names[i]))
            return SubKind(i);
    return SubKind::None;
}

// The unit text of a definition is read in two ways: this one counts for gas cells, subKindOf for
// the direct ones.
GasUnitField gasUnitOf(const QString &unit)
{
    if (unit == QLatin1String("%"))
        return GasUnitField::Percent;
    if (unit == QLatin1String("G"))
        return GasUnitField::Gas;
    return GasUnitField::Other;
}

// Where the calculator's fields are in the rows of one result.
struct Layout {
    // The key of the cached layout: layoutOf compares it to recognise rows with the same columns.
    RowColumnsPtr columns;
    // gas[0] is the index of "Gas 1", and param is indexed by the code itself. An index outside
    // the row reads as an empty field in State::at.
    int gas[10];
    int param[256];
};

const QString &percentText()
{
    static const QString text = QStringLiteral("%");
    return text;
}

} // namespace

// What stays the same from row to row. After construction only the two mutable caches change, and
// they do so inside const calls.
struct CellCalculator::Context {
    RowMode mode = RowMode::Measure;
    ParamTable table;
    int columns = 0;
    QVector<Plan> plans;
    UnitOptions units;
    FuelCoefficients fuel;
    ChimneyData stack;
    quint8 analyserType = 10;
    CellConfig cells;
    quint8 cellOfGas[256]; // the first cell of each gas code, 0 for none
    float no2Share = 3.0f;
    float noxFactor = 0;
    // Index 0 belongs to code 253 and index 1 to code 252, here and in the decimals and units
    // below.
    AuxConfig aux[2];
    quint8 auxDecimals[2] = {3, 3};
    QString auxUnit[2];
    // Texts of the coded fields, translated once.
    QString yesNo[2];
    QString leak[3];
    QString check[4];
    QString probe[3];
    QString errors[17]; // the texts of the codes 0 to 15 and of any other
    DateTimeText dates;

    const QString &errorText(ValueErrorCode code) const
    {
        // Codes outside 0 to 15 share the last slot, so 16 and 200 read the same and no code
        // indexes past the array.
        return errors[code >= 0 && code <= 15 ? code : 16];
    }

    // One layout for each set of columns met so far. They are held by pointer, so the address a
    // row keeps stays valid when the vector grows.
    mutable std::vector<std::shared_ptr<const Layout>> layouts;

    // The last value text of each column: a column often shows the same
    // value row after row (the ambient temperature, the barometer), whose
    // text is then shared instead of made again.
    struct LastText {
        // The bits are compared instead of the number, which keeps 0.0 and -0.0 apart.
        quint32 bits = 0;
        ValueErrorCode code = -1;
        quint8 decimals = 0;
        QString text;
    };
    mutable std::vector<LastText> lastTexts;
    QString valueText(int column, float value, ValueErrorCode code, quint8 decimals) const;

    Plan planOf(int column, quint8 code) const;
    const Layout *layoutOf(const RowColumnsPtr &columns) const;
};

// One data row together with what its cells have already worked out. The optionals are never
// renewed, so the data, the context and o2 must stay unchanged once a cell has been asked for.
struct CellCalculator::Row::State {
    const Context *ctx = nullptr;
    DataRow data;
    qint32 number = 0;
    const Layout *layout = nullptr;
    StoredValue o2;
    std::optional<CombustionInputs> combustion;
    std::optional<FlowResult> flow;
    std::optional<Efficiencies> efficiencies;

    // The field as stored: it may be a Null of the field's type, which every
    // reader takes as empty.
    const QVariant &at(int index) const
    {
        // Gives a reference something to refer to when the index is outside the row.
        static const QVariant none;
        return index >= 0 && index < data.values().size() ? data.values()[index] : none;
    }
    const QVariant &field(int code) const
    {
        return at(code >= 0 && code < 256 && layout ? layout->param[code] : -1);
    }
    // Sorts out two kinds of absence: a gas without a cell is NotInstalled, while an installed one
    // whose field holds no usable number is NoMeasure. Both come back with stored set, so callers
    // look at the code alone.
    StoredValue gas(quint8 code) const
    {
        StoredValue v;
        // Cells count from 1, the layout from 0.
        const int n = ctx->cellOfGas[code];
        if (n == 0) {
            v.code = valuecode::NotInstalled;
        } else {
            v = DecodeStoredFloat(at(layout ? layout->gas[n - 1] : -1));
            if (!v.stored)
                v = StoredValue{0.0f, valuecode::NoMeasure, false};
        }
        v.stored = true;
        return v;
    }
    // Built once for the row, on the first calculated cell that needs it. Outside Measure mode the
    // inputs keep their defaults and no field is read.
    const CombustionInputs &inputs()
    {
        if (!combustion) {
            if (ctx->mode == RowMode::Measure) {
                combustion = MakeCombustionInputs(o2, DecodeStoredInt(field(60), 10.0f),
                                                  DecodeStoredInt(field(61), 10.0f), gas(2), gas(3),
                                                  gas(15), ctx->fuel);
            } else {
                combustion = CombustionInputs();
            }
        }
        return *combustion;
    }
    // The outcome is kept even when it is an error, so a row without a valid flow does not repeat
    // the computation for each emission column.
    const FlowResult &normalFlow()
    {
        if (!flow) {
            const FlowReadings r = MakeFlowReadings([this](quint8 g) { return gas(g); },
                                                    [this](int code) { return field(code); },
                                                    ctx->stack, ctx->fuel);
            flow = EmissionFlow(r, ctx->stack, ctx->units.umCamino, 1);
        }
        return *flow;
    }
};

// The kind, unit and factor come from the entry that FindParamIndex gives for the code, the
// selector from the column itself. Two columns of one gas with selectors 0 and 2 thus share a
// definition and differ only in the oxygen reference.
Plan CellCalculator::Context::planOf(int column, quint8 code) const
{
    Plan p;
    p.code = code;
    const ParamDef &def = table.at(FindParamIndex(code, table));
    // The lookup result is used as an index in any case, so the entry is checked here. A code that
    // the table lacks keeps kind None and factor 0.
    if (def.Number == code) {
        p.kind = kindOf(def.Kind);
        p.sub = subKindOf(def.Unit);
        p.gasUnit = gasUnitOf(def.Unit);
        p.factor = def.Factor;
    }
    // A column outside the table, such as -1, leaves the value unreferred.
    if (column >= 0 && column < table.size())
        p.refFlag = table.at(column).RefFlag;
    return p;
}

// The 10 gas names and 256 parameter names are looked up once for a set of columns. Later rows
// with the same set only pay for the short search through the cached layouts.
const Layout *CellCalculator::Context::layoutOf(const RowColumnsPtr &columns) const
{
    if (!columns)
        return nullptr;
    for (const auto &l : layouts)
        if (l->columns == columns)
            return l.get();
    auto l = std::make_shared<Layout>();
    l->columns = columns;
    for (int n = 0; n < 10; ++n)
        l->gas[n] = columns->indexOf(QStringLiteral("Gas %1").arg(n + 1));
    for (int code = 0; code < 256; ++code)
        l->param[code] = columns->indexOf(QStringLiteral("param:%1").arg(code));
    layouts.push_back(l);
    return l.get();
}

// Errors take their prepared text and never touch the cache. A column outside the cache is
// formatted directly, which gives the same text without sharing it.
QString CellCalculator::Context::valueText(int column, float value, ValueErrorCode code,
                                          quint8 decimals) const
{
    if (code != valuecode::Valid)
        return errorText(code);
    if (column < 0 || column >= int(lastTexts.size()))
        return FormatMeasValue(value, code, decimals);
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    LastText &last = lastTexts[size_t(column)];
    // Decimals belong to the comparison because a unit conversion can change them from one row to
    // the next. The parameter code does not: the text depends only on value, error code and
    // decimals.
    if (last.code != code || last.decimals != decimals || (code == valuecode::Valid && last.bits != bits)) {
        last.bits = bits;
        last.code = code;
        last.decimals = decimals;
        last.text = FormatMeasValue(value, code, decimals);
    }
    return last.text;
}

// ---- construction --------------------------------------------------------

CellCalculator::CellCalculator(const CalcSetup &setup)
    : d(std::make_unique<Context>())
{
    // The order of the steps below counts: the plans read the table, and the fuel is chosen by the
    // normalized unit options.
    d->mode = setup.mode;
    d->table = setup.table;
    // planOf indexes the table without asking whether it is empty, so there is at least one entry.
    // The added one is no column, as columns is taken from the setup's table.
    if (d->table.isEmpty())
        d->table.append(ParamDef());
    d->columns = int(setup.table.size());
    if (d->columns > 0) {
        // A last entry with number 0 and no kind is not counted: a table of 12 entries that ends
        // in one has 11 columns.
        const ParamDef &last = setup.table.last();
        if (last.Number == 0 && last.Kind.isEmpty())
            --d->columns; // the spare entry
    }
    d->plans.reserve(d->columns);
    d->lastTexts.resize(size_t(d->columns));
    for (int c = 0; c < d->columns; ++c)
        d->plans.append(d->planOf(c, d->table.at(c).Number));

    d->units = NormalizedUnitOptions(setup.units);
    d->fuel = ReadFuelCoefficients(setup.fuels, d->units.fuel);
    d->stack = setup.stack;
    d->analyserType = setup.analyserType;
    d->cells = CellConfig::fromAnalysisRow(setup.analysis);
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int gas = 0; gas < 256; ++gas)
        d->cellOfGas[gas] = quint8(d->cells.cellOf(quint8(gas)));

    bool ok = false;
    const double share = setup.analysis.value(QStringLiteral("Perc NO2 into NOx")).toDouble(&ok);
    // The default of 3 is for a missing or non-numeric field; a stored 0 stays 0.
    d->no2Share = ok ? float(share) : 3.0f;
    // NOx is expressed as NO2: the factor of the NO2 entry, or the NOx
    // entry's own when the table has no NO2.
    const int no2 = ParamIndexOf(6, d->table);
    const int nox = ParamIndexOf(138, d->table);
    d->noxFactor = no2 >= 0 ? d->table.at(no2).Factor : (nox >= 0 ? d->table.at(nox).Factor : 0.0f);

    AuxInputsOfAnalysis(setup.analysis, d->aux[0], d->aux[1]);
    for (int k = 0; k < 2; ++k) {
        // Settings given with the setup win over those of the analysis row, separately for each
        // input, so they are applied second.
        if (setup.aux[k])
            d->aux[k] = *setup.aux[k];
        const double dec =
            setup.analysis.value(QStringLiteral("Auxdec %1").arg(k + 1)).toDouble(&ok);
        // Only 0 to 9 are accepted and a fraction is cut off: 2.7 gives 2 decimals, while 12 or an
        // empty field gives 3.
        d->auxDecimals[k] = ok && dec >= 0 && dec <= 9 ? quint8(dec) : quint8(3);
        d->auxUnit[k] = setup.analysis.valueOr(QStringLiteral("Auxeng %1").arg(k + 1), QString())
                            .toString();
    }

    // The texts are fixed from here on, so a change of language shows only in a calculator made
    // afterwards.
    d->yesNo[0] = YesNoText(0);
    d->yesNo[1] = YesNoText(1);
    for (int i = 0; i < 3; ++i)
        d->leak[i] = LeakTestText(quint8(i));
    for (int i = 0; i < 4; ++i)
        d->check[i] = CheckResultText(i);
    for (int i = 0; i < 3; ++i)
        d->probe[i] = AmbientProbeText(i);
    for (int i = 0; i < 17; ++i)
        d->errors[i] = InstrumentErrorText(i);
}

// Defined here, where Context is a complete type, as destroying the unique_ptr requires.
CellCalculator::~CellCalculator() = default;

quint64 CellCalculator::cellsComputed()
{
    return g_cellsComputed.load(std::memory_order_relaxed);
}

int CellCalculator::columnCount() const
{
    return d->columns;
}

quint8 CellCalculator::codeOf(int column) const
{
    return column >= 0 && column < d->columns ? d->plans.at(column).code : quint8(0);
}

// The same code can fill several columns that differ in their reference selector, so both must
// match. The first match wins; -1 means none.
int CellCalculator::ColumnOf(quint8 code, qint16 refFlag) const
{
    for (int c = 0; c < d->columns; ++c)
        if (d->table.at(c).Number == code && d->table.at(c).RefFlag == refFlag)
            return c;
    return -1;
}

const UnitOptions &CellCalculator::units() const
{
    return d->units;
}

const FuelCoefficients &CellCalculator::fuel() const
{
    return d->fuel;
}

CellCalculator::Row::Row(std::unique_ptr<State> state)
    : s(std::move(state))
{
}
CellCalculator::Row::~Row() = default;
// A row that has been moved from holds no state, and cell() would dereference null. It can only be
// destroyed or assigned to again.
CellCalculator::Row::Row(Row &&) noexcept = default;
CellCalculator::Row &CellCalculator::Row::operator=(Row &&) noexcept = default;

CellCalculator::Row CellCalculator::row(const DataRow &data, qint32 rowNumber) const
{
    auto s = std::make_unique<Row::State>();
    s->ctx = d.get();
    s->data = data;
    s->number = rowNumber;
    // The context and the layout come before gas(1), which finds the oxygen field through both.
    s->layout = d->layoutOf(data.columns());
    if (d->mode == RowMode::Measure)
        s->o2 = s->gas(1);
    else
        s->o2 = StoredValue{0.0f, valuecode::Valid, true};
    return Row(std::move(s));
}

// ---- the cell kinds ------------------------------------------------------

namespace {

using State = CellCalculator::Row::State;
using Ctx = CellCalculator::Context;

// Leaves the text null and marks the result numeric, which is how cell() knows that it must supply
// the text of the code.
void showCode(CellResult &r, ValueErrorCode code)
{
    r.code = code;
    r.numeric = true;
}

// A value with its code; its text is made by CellCalculator::cell.
void showValue(CellResult &r, float value, ValueErrorCode code)
{
    if (code == valuecode::Valid && !std::isfinite(value))
        code = valuecode::NoMeasure; // never a number that is none
    r.value = value;
    r.code = code;
    r.numeric = true;
}

// The flag tells an empty unit that was set from no unit at all; calcgridvalue overwrites the
// caller's unit only in the first case.
void setUnit(CellResult &r, const QString &unit)
{
    r.unit = unit;
    r.unitSet = true;
}

// Refers a value to the reference oxygen of the selector (1: CO, 2: the
// other gases). False when the selector names no reference (a failure).
bool refer(const Ctx &c, const State &s, qint16 refFlag, float &value, ValueErrorCode &code,
           CellResult &r)
{
    if (refFlag != 1 && refFlag != 2)
        return false;
    // Computed in double and rounded to float once. Selector 1 reads refO2[0], selector 2
    // refO2[1].
    value = float(double(value) * O2RefFactor(code, s.o2.value, s.o2.code,
                                              c.units.refO2[refFlag - 1]));
    r.referred = true;
    return true;
}

// A gas unit that is computed with the fuel cannot use an unusable fuel.
bool gasUnitNeedsFuel(int unit)
{
    return unit == 2 || unit == 3;
}

// Scaling, unit, oxygen reference and final scaling follow in this order, and the error code
// travels beside the value all the way. An error does not stop the steps, since they also supply
// the unit and the decimals.
void gasCell(const Ctx &c, State &s, const Plan &p, CellResult &r)
{
    const StoredValue v = s.gas(p.code);
    float value = v.value;
    ValueErrorCode code = v.code;
    // Scaled up before the conversion, so the unit and the reference work on the larger number:
    // 0.05 becomes 500.
    if (p.code == 24)
        value = float(double(value) * 10000.0);
    // Only an uninstalled gas hides its column; one that is installed but has no reading still
    // shows it.
    r.column = code == valuecode::NotInstalled ? ColumnShow::HideNever : ColumnShow::Show;
    if (p.gasUnit == GasUnitField::Percent) {
        r.decimals = p.code == 25 ? 3 : 2;
        setUnit(r, percentText());
    } else if (p.gasUnit == GasUnitField::Gas) {
        const int unit = p.code == 2 ? c.units.unitCO : c.units.unitOth;
        if (gasUnitNeedsFuel(unit) && !c.fuel.usable)
            setFirstError(code, valuecode::NoMeasure);
        // Runs even when the fuel is unusable, because it also fills the decimals and the unit of
        // the cell.
        value = ConvertGasUnit(value, p.factor, unit, c.fuel, c.units.decimals, r.decimals, r.unit);
        r.unitSet = true;
    }
    if (p.refFlag != 0 && !refer(c, s, p.refFlag, value, code, r))
        return showCode(r, valuecode::NoMeasure);
    // These two codes are scaled down only at the end, after conversion and reference: 500 becomes
    // 0.05.
    if (p.code == 8 || p.code == 9)
        value = float(double(value) / 10000.0);
    showValue(r, value, code);
}

// Reads the stored value, turns it into a loop current and maps that onto the scale of the input.
// Analysers outside the second family have no such cell, so their column is hidden before the
// field is read.
void auxInputCell(const Ctx &c, State &s, const Plan &p, CellResult &r)
{
    if (!isSecondFamily(c.analyserType)) {
        r.column = ColumnShow::HideNever;
        return;
    }
    r.column = ColumnShow::Show;
    // The input's stored reading, a coded float: one the field cannot carry
    // is no measure, an analyser's marker shows its error.
    const StoredValue stored = DecodeStoredFloat(s.field(p.code));
    if (!stored.stored)
        return showCode(r, valuecode::NoMeasure);
    if (stored.code != valuecode::Valid)
        return showCode(r, stored.code);
    const double raw = stored.value;
    double value = raw;
    double current = 0.0;
    if (p.code == 253 || p.code == 252) {
        const AuxConfig &aux = c.aux[p.code == 253 ? 0 : 1];
        if (!aux.valid) // the analysis keeps no settings for its inputs
            return showCode(r, valuecode::NoMeasure);
        // 4 to 20 mA over the input's scale.
        current = (raw - aux.zero) * aux.gain + 4.0;
        value = aux.scaleStart + double(aux.scaleEnd - aux.scaleStart) * (current - 4.0) / 16.0;
    }
    // A current below 4 mA lies under the live zero of the loop and is no reading; exactly 4 gives
    // the start of the scale.
    if (current < 4.0)
        return showCode(r, valuecode::NoMeasure);
    showValue(r, float(value), valuecode::Valid);
}

// A value of the analysis row that holds one of the analyser's markers
// instead of a value: a coded 16-bit integer or a coded float that carries
// an error code, or an end of the 16-bit range, which the analyser leaves in
// a value it did not measure ("No measure"). The code in `code`.
bool analyserMarker(const QVariant &field, ValueErrorCode &code)
{
    double d = 0;
    if (!FieldNumber(field, d) || !std::isfinite(d))
        return false;
    // A whole number within 16 bits is read as a coded integer only. Others, such as 21.5 or
    // 40000, are tried as a coded float below.
    if (d == std::floor(d) && d >= -32768.0 && d <= 32767.0) {
        // Both ends of the range are settled before decoding: 32767 and -32768 give NoMeasure
        // whatever Getmeasint would make of them.
        if (d == 32767.0 || d == -32768.0) {
            code = valuecode::NoMeasure;
            return true;
        }
        ValueErrorCode c = valuecode::Valid;
        KelvraGen::Getmeasint(qint16(d), 1.0f, c);
        if (c != valuecode::Valid) {
            code = c;
            return true;
        }
        return false;
    }
    ValueErrorCode c = valuecode::Valid;
    KelvraGen::Getmeasfloat(float(d), c);
    if (c == valuecode::Valid)
        return false;
    code = c;
    return true;
}

// A stored number that no value of the analyser can be (beyond what its
// coded fields carry, CodedFloatCarries): shown as no measure.
bool beyondStoredValues(const QVariant &field)
{
    double d = 0;
    // A field that holds text is no number and so not beyond the range; it goes on to be shown as
    // text.
    return FieldNumber(field, d) && !CodedFloatCarries(d);
}

void rawCell(const Ctx &c, const State &s, const Plan &p, CellResult &r)
{
    const QVariant &v = s.field(p.code);
    // An empty field leaves the column's visibility undecided, so one row without a value does not
    // show or hide the column.
    if (v.isNull())
        return showCode(r, valuecode::NoMeasure);
    r.column = ColumnShow::Show;
    ValueErrorCode marker = valuecode::Valid;
    // Markers are looked for in the analysis row only. In a measure a number that happens to look
    // like one is shown as stored.
    if (c.mode == RowMode::Analysis && analyserMarker(v, marker))
        return showCode(r, marker);
    if (beyondStoredValues(v))
        return showCode(r, valuecode::NoMeasure);
    r.text = FieldText(v, &c.dates);
}

void infoCell(const Ctx &c, const State &s, const Plan &p, CellResult &r)
{
    const QVariant &v = s.field(p.code);
    double x = 0;
    switch (p.code) {
    case 218:
    case 219:
    case 220:
        if (!FieldNumber(v, x))
            x = 0.0; // empty counts as 0
        // Values other than 0, 1 and 2 take the last text: 1 gives check[1], 1.5 and 7 give
        // check[3].
        r.text = x >= 0 && x <= 2 && x == std::floor(x) ? c.check[int(x)] : c.check[3];
        return;
    case 222:
        if (!FieldNumber(v, x))
            x = 2.0; // empty: "Unknown"
        r.text = x >= 0 && x <= 2 && x == std::floor(x) ? c.probe[int(x)] : QString();
        return;
    case 221:
        // Set before the tests below, so a cell that shows an error still has its unit.
        setUnit(r, c.units.fuel == 0 || c.units.fuel == 1 ? QStringLiteral("m^3/h")
                                                          : QStringLiteral("Kg/h"));
        if (v.isNull())
            return showCode(r, valuecode::NoMeasure);
        // Tested before the range, so the analyser's own error is shown where it left one, and
        // plain NoMeasure otherwise.
        if (ValueErrorCode marker = valuecode::Valid; analyserMarker(v, marker))
            return showCode(r, marker);
        if (beyondStoredValues(v))
            return showCode(r, valuecode::NoMeasure);
        r.text = FieldText(v, &c.dates);
        return;
    // Has no use for a stored field of its own: the value is field 221 times fuel.Parmh2o. A flow
    // of 2.5 and a factor of 10 give 25. An error marker in 221 is passed on as this cell's error.
    case 151: {
        setUnit(r, QStringLiteral("Kw"));
        double fuelFlow = 0;
        ValueErrorCode marker = valuecode::Valid;
        if (analyserMarker(s.field(221), marker))
            return showCode(r, marker);
        if (!FieldNumber(s.field(221), fuelFlow) || !CodedFloatCarries(fuelFlow) || !c.fuel.usable)
            return showCode(r, valuecode::NoMeasure);
        r.text = GeneralText(float(fuelFlow * c.fuel.Parmh2o));
        return;
    }
    default: return;
    }
}

// Shows a stored value after decoding and unit conversion. The sub-kind decides the conversion,
// and the code together with the analyser family decides whether the field is a coded integer or a
// coded float; the wrong decoder would give a wrong number.
void directCell(const Ctx &c, State &s, const Plan &p, CellResult &r)
{
    const bool second = isSecondFamily(c.analyserType);
    const QVariant &field = s.field(p.code);
    StoredValue v;
    switch (p.sub) {
    case SubKind::T: {
        // One temperature code is stored as a float: 247 in the second family, 223 in the others.
        // The rest are coded integers.
        const bool single = second ? p.code == 247 : p.code == 223;
        v = single ? DecodeStoredFloat(field) : DecodeStoredInt(field, 10.0f);
        if (!v.stored)
            return showCode(r, valuecode::NoMeasure);
        const float value = ConvertTempUnit(v.value, c.units.unitTemp, r.decimals, r.unit);
        r.unitSet = true;
        // Reached by stored error codes as well, so only a field without a stored value leaves the
        // column undecided.
        r.column = ColumnShow::Show;
        return showValue(r, value, v.code);
    }
    case SubKind::P:
    case SubKind::PI: {
        if (p.sub == SubKind::PI)
            v = DecodeStoredInt(field, 100.0f);
        else
            v = p.code == 224 ? DecodeStoredInt(field, 10.0f) : DecodeStoredFloat(field);
        if (!v.stored)
            return showCode(r, valuecode::NoMeasure);
        const float value = ConvertPressureUnit(v.value, c.units.unitPress, r.decimals, r.unit);
        r.unitSet = true;
        r.column = ColumnShow::Show;
        return showValue(r, value, v.code);
    }
    case SubKind::S:
    case SubKind::A: {
        v = DecodeStoredFloat(field);
        // Decimals and unit are set before the test for a stored value, so an empty cell carries
        // them too.
        if (p.sub == SubKind::S) {
            r.decimals = 3;
        } else {
            const int input = p.code == 253 ? 0 : 1;
            r.decimals = c.auxDecimals[input];
            setUnit(r, c.auxUnit[input]);
        }
        if (!v.stored)
            return showCode(r, valuecode::NoMeasure);
        showValue(r, v.value, v.code);
        // columnScan and columnShow repeat this rule without making the cell, so a change here has
        // to be made in all three.
        r.column = recordsSpeedAndAuxValues(c.analyserType) ? ColumnShow::Show
                                                             : ColumnShow::HideNever;
        return;
    }
    case SubKind::None: return;
    }
}

// A coded analysis field as a byte; false when it is empty or no byte.
bool fieldByte(const State &s, quint8 code, quint8 &value)
{
    double x = 0;
    // The range is tested before rounding, so the cast below cannot overflow.
    if (!FieldNumber(s.field(code), x) || x < 0 || x > 255)
        return false;
    // In the default rounding mode halves go to the even number: 1.5 and 2.5 both give 2.
    value = quint8(std::nearbyint(x));
    return true;
}

// The coded fields filed under the calculated kind; false for the other
// codes. A field that can be shown makes its column visible.
bool codedFieldCell(const Ctx &c, const State &s, const Plan &p, CellResult &r)
{
    // A break from the switch means that the field is empty or unusable; the common ending then
    // shows NoMeasure and leaves the column undecided. The cases that return have filled the cell
    // themselves.
    quint8 b = 0;
    switch (p.code) {
    case 139:
    case 251:
        r.column = ColumnShow::HideNever;
        showCode(r, valuecode::NoMeasure);
        return true;
    case 203:
    case 204:
        if (!fieldByte(s, p.code, b))
            break;
        // 0 and 1 have their own texts; any higher byte shares the third.
        r.text = c.leak[b <= 1 ? b : 2];
        r.column = ColumnShow::Show;
        return true;
    case 213:
    case 214:
    case 215:
    case 216:
    case 217:
        if (!fieldByte(s, p.code, b))
            break;
        r.text = p.code == 217 ? c.yesNo[b != 0 ? 1 : 0] : CodeText(b);
        r.column = ColumnShow::Show;
        return true;
    case 225:
    case 245: {
        if (p.code == 225)
            setUnit(r, percentText());
        const StoredValue v = DecodeStoredInt(s.field(p.code), 10.0f);
        if (!v.stored)
            break;
        r.column = ColumnShow::Show;
        // An error goes through the numeric path to get its text. A valid value is written here in
        // general format, so the decimals of the cell play no part.
        if (v.code != valuecode::Valid)
            showCode(r, v.code);
        else
            r.text = GeneralText(v.value);
        return true;
    }
    case 249:
        // The row number comes from the caller of row(), not from a stored field.
        r.text = QString::number(s.number);
        r.column = ColumnShow::Show;
        return true;
    default: return false;
    }
    showCode(r, valuecode::NoMeasure); // an empty field
    return true;
}

void combustionCell(const Ctx &c, State &s, const Plan &p, CellResult &r)
{
    // The coded fields come first, because they need no combustion inputs and so do not cause them
    // to be computed.
    if (codedFieldCell(c, s, p, r))
        return;
    const CombustionInputs &in = s.inputs();
    CalcValue v;
    switch (p.code) {
    case 128: {
        r.decimals = 1;
        setUnit(r, percentText());
        const StoredValue co2 = Co2FromO2Reading(s.o2, c.fuel);
        v = CalcValue{co2.value, co2.code};
        break;
    }
    case 129:
        r.decimals = 2;
        v = AirIndex(in, c.fuel);
        break;
    case 130:
        r.decimals = 1;
        setUnit(r, percentText());
        v = ExcessAir(in, c.fuel);
        break;
    case 131:
    case 132:
    case 133:
    case 134:
    case 152: {
        r.decimals = 1;
        setUnit(r, percentText());
        // One computation yields all five efficiencies and one error code for them, so the other
        // four columns of the row only read the result.
        if (!s.efficiencies)
            s.efficiencies = ComputeEfficiencies(in, c.fuel);
        v = CalcValue{s.efficiencies->valueOf(p.code), s.efficiencies->code};
        break;
    }
    case 135: {
        r.decimals = 1;
        setUnit(r, TempUnitTexts().at(c.units.unitTemp));
        v = TemperatureDifference(in, c.units.unitTemp);
        break;
    }
    case 136:
        r.decimals = 3;
        v = CoCo2RatioMax(in, c.fuel);
        break;
    case 137:
        r.decimals = 2;
        v = CoCo2RatioPercent(in);
        break;
    case 138: {
        v = NoxPpm(s.gas(5), s.gas(6), c.no2Share);
        // The reference is applied to the ppm value and the unit conversion follows, so the
        // selector is checked before a unit is set.
        if (p.refFlag != 0 && !refer(c, s, p.refFlag, v.value, v.code, r))
            return showCode(r, valuecode::NoMeasure);
        // An unusable fuel replaces whatever code the value had, and NoMeasure then leaves the
        // column undecided below.
        if (gasUnitNeedsFuel(c.units.unitOth) && !c.fuel.usable)
            v.code = valuecode::NoMeasure;
        v.value = ConvertGasUnit(v.value, c.noxFactor, c.units.unitOth, c.fuel, c.units.decimals,
                                 r.decimals, r.unit);
        r.unitSet = true;
        break;
    }
    default: return; // no value of this kind
    }
    // A value that could not be computed leaves its column as it is.
    if (v.code != valuecode::NoMeasure)
        r.column = ColumnShow::Show;
    showValue(r, v.value, v.code);
}

// Multiplies a gas concentration by the row's stack flow. The tests run from the setup over the
// flow to the gas, and the first that fails gives the code shown; only past the flow tests can a
// cell count as an emission or decide its column.
void emissionCell(const Ctx &c, State &s, const Plan &p, CellResult &r)
{
    const EmissionGas *e = EmissionGasOf(p.code);
    if (!e)
        return;
    const EmissionUnit &unit = EmissionUnits().at(c.units.unitEmessi);
    setUnit(r, unit.cellText);
    r.decimals = unit.decimals;
    // CO2 computed from O2 needs the fuel: without one the flow would rest
    // on a CO2 of nothing.
    const bool co2FromO2 = c.stack.co2Source != 0 && c.stack.co2Source != 2;
    if (co2FromO2 && !c.fuel.usable)
        return showCode(r, valuecode::NoMeasure);
    const FlowResult &flow = s.normalFlow();
    // A flow with a valid code but no value is shown as CalcError, so the dereference further down
    // always finds a value.
    if (flow.code != valuecode::Valid || !flow.value) {
        r.flowFailed = flow.failed;
        return showCode(r, flow.code != valuecode::Valid ? flow.code : valuecode::CalcError);
    }
    r.emission = true;
    float concentration = 0;
    ValueErrorCode code = valuecode::Valid;
    if (e->gas == 0) { // NOx from NO and NO2
        CalcValue nox = NoxPpm(s.gas(5), s.gas(6), c.no2Share);
        if (p.refFlag != 0 && !refer(c, s, p.refFlag, nox.value, nox.code, r))
            return showCode(r, valuecode::NoMeasure);
        concentration = nox.value;
        code = nox.code;
        // NOx shows its column only with a valid value and never hides it; columnScan leaves NOx
        // out for that reason.
        if (code == valuecode::Valid)
            r.column = ColumnShow::Show;
    } else {
        const StoredValue gas = s.gas(e->gas);
        if (gas.code == valuecode::NotInstalled) {
            r.column = ColumnShow::HideNever;
            return showCode(r, gas.code);
        }
        // toPpm brings the stored value to ppm, which the mass formula below expects.
        concentration = float(double(gas.value) * e->toPpm);
        code = gas.code;
        if (e->showColumn)
            r.column = ColumnShow::Show;
    }
    // mg/s = ppm x Nm3/s x mg/m3 per ppm, then the unit.
    const double massFlow = double(concentration) * double(*flow.value) * e->density;
    showValue(r, float(massFlow * unit.factor), code);
}

} // namespace

namespace {

// No measure can have the flow an emission cell rests on: it needs a fuel
// when CO2 is computed from O2, and a stack with a section, a Pitot factor
// and a water vapour share that can be (as the flow computes them).
bool noFlowPossible(const Ctx &c)
{
    const bool co2FromO2 = c.stack.co2Source != 0 && c.stack.co2Source != 2;
    if (co2FromO2 && !c.fuel.usable)
        return true;
    const ChimneyData &st = c.stack;
    // Written as negated comparisons so that a NaN, which fails each comparison, also counts as
    // impossible.
    if (!(st.kVel > 0.0f) || !(st.bws >= 0.0f && st.bws <= 100.0f))
        return true;
    const double metres = StackUnitMetres(c.units.umCamino);
    // Shape 0 is a rectangle, any other a circle. A diameter of 50 with a unit of 0.01 m gives
    // 0.25 * 0.25 * 3.14 = 0.19625 square metres.
    const double section = st.shape == 0
                               ? double(st.width) * metres * double(st.length) * metres
                               : double(st.diameter) * metres / 2.0 * double(st.diameter) * metres
                                     / 2.0 * 3.14;
    // Compared as float, so a section too small for a float counts as none.
    return !(float(section) > 0.0f);
}

} // namespace

// Names the stored fields from which a column's visibility can be decided, so that a caller need
// not compute the cell of each row. The answers must agree with those of columnShow.
ColumnScan CellCalculator::columnScan(int column) const
{
    ColumnScan scan;
    if (column < 0 || column >= d->columns)
        return scan;
    const Plan &p = d->plans.at(column);
    if (p.kind == Kind::D && (p.sub == SubKind::S || p.sub == SubKind::A)
        && !recordsSpeedAndAuxValues(d->analyserType)) {
        // Hidden by the measures that hold the value.
        scan.needed = true;
        scan.filledFields << QStringLiteral("param:%1").arg(p.code);
        return scan;
    }
    const EmissionGas *e = p.kind == Kind::E ? EmissionGasOf(p.code) : nullptr;
    // NOx never hides its column, and without a possible flow no emission cell decides anything,
    // so neither asks for a scan.
    if (!e || e->gas == 0 || noFlowPossible(*d))
        return scan;
    // Decided by the measures with a stack flow; of those, a gas that is
    // installed and shows no column of its own hides it only where its cell
    // stored an error code (not installed).
    scan.needed = true;
    scan.filledFields = flowFields();
    const int cell = d->cellOfGas[e->gas];
    // A gas without a cell is NotInstalled in all rows and one with showColumn shows in those that
    // have it, so the coded range matters only for the remaining gases.
    if (cell != 0 && !e->showColumn) {
        scan.codedField = QStringLiteral("Gas %1").arg(cell);
        // The two bounds differ in their lower 16 bits, all zero and all one. Copying the bits
        // gives exactly these floats, and widening them to double changes nothing.
        const quint32 bits[2] = {0x6F800000u, 0x6F80FFFFu};
        float f[2];
        std::memcpy(f, bits, sizeof f);
        scan.codedLow = double(f[0]);
        scan.codedHigh = double(f[1]);
    }
    return scan;
}

// Gives the visibility that cell() would give, without making the value for direct and emission
// columns. NOx and the other kinds take the full way through cell().
ColumnShow CellCalculator::columnShow(Row &row, int column) const
{
    if (column < 0 || column >= d->columns)
        return ColumnShow::Leave;
    const Plan &p = d->plans.at(column);
    State &s = *row.s;
    if (p.kind == Kind::D && (p.sub == SubKind::S || p.sub == SubKind::A)) {
        if (!DecodeStoredFloat(s.field(p.code)).stored)
            return ColumnShow::Leave;
        return recordsSpeedAndAuxValues(d->analyserType) ? ColumnShow::Show
                                                          : ColumnShow::HideNever;
    }
    const EmissionGas *e = p.kind == Kind::E ? EmissionGasOf(p.code) : nullptr;
    if (e && e->gas != 0) {
        // The setup is tested first because it is the cheap part; the flow of the row is computed
        // only when it can exist.
        if (noFlowPossible(*d) || !flowValid(row))
            return ColumnShow::Leave;
        if (s.gas(e->gas).code == valuecode::NotInstalled)
            return ColumnShow::HideNever;
        return e->showColumn ? ColumnShow::Show : ColumnShow::Leave;
    }
    return cell(row, column).column;
}

// Answers for the column alone; whether a given row has the flow is the question of flowValid.
bool CellCalculator::emissionOnValidFlow(int column) const
{
    return column >= 0 && column < d->columns && d->plans.at(column).kind == Kind::E
           && EmissionGasOf(d->plans.at(column).code) && !noFlowPossible(*d);
}

bool CellCalculator::flowValid(Row &row) const
{
    // Uses the flow kept in the row, so asking here costs nothing extra when emission cells
    // follow.
    const FlowResult &flow = row.s->normalFlow();
    return flow.code == valuecode::Valid && flow.value.has_value();
}

// The names have the form that layoutOf looks up.
QStringList CellCalculator::flowFields()
{
    return {QStringLiteral("param:60"), QStringLiteral("param:80")};
}

CellResult CellCalculator::cell(Row &row, int column) const
{
    return cell(row, column, codeOf(column));
}

// A code other than the column's own is allowed: its plan is then built for this call, with the
// new code's definition and the column's reference selector.
CellResult CellCalculator::cell(Row &row, int column, quint8 code) const
{
    g_cellsComputed.fetch_add(1, std::memory_order_relaxed);
    const Plan p = column >= 0 && column < d->columns && d->plans.at(column).code == code
                       ? d->plans.at(column)
                       : d->planOf(column, code);
    State &s = *row.s;
    CellResult r;
    // The setup's decimals are the starting value; a kind with its own precision overwrites them.
    r.decimals = d->units.decimals;
    switch (p.kind) {
    case Kind::G: gasCell(*d, s, p, r); break;
    case Kind::X: auxInputCell(*d, s, p, r); break;
    case Kind::R: rawCell(*d, s, p, r); break;
    case Kind::I: infoCell(*d, s, p, r); break;
    case Kind::D: directCell(*d, s, p, r); break;
    case Kind::C: combustionCell(*d, s, p, r); break;
    case Kind::E: emissionCell(*d, s, p, r); break;
    case Kind::None: break;
    }
    // Tests for null, not for empty, so a text that a kind has set is kept even if it has no
    // characters. A result that is not numeric keeps its null text.
    if (r.numeric && r.text.isNull())
        r.text = d->valueText(column, r.value, r.code, r.decimals);
    return r;
}

// Makes a new Row for one cell, so nothing is shared between calls. Code that fills several
// columns of a row should hold the Row and call cell() on it, or flow and efficiencies are
// computed again each time.
QString calcgridvalue(const CellCalculator &calc, const DataRow &row, quint8 code, QString &unit,
                      int column, ColumnShow &columnShow, bool &referred, quint8 &decimals,
                      qint32 rowNumber)
{
    CellCalculator::Row r = calc.row(row, rowNumber);
    const CellResult cell = calc.cell(r, column, code);
    // The caller's unit survives when the cell sets none; the other outputs are overwritten in any
    // case.
    if (cell.unitSet)
        unit = cell.unit;
    columnShow = cell.column;
    referred = cell.referred;
    decimals = cell.decimals;
    return cell.text;
}
