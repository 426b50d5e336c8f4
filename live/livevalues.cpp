/*
 * Turns a measure row into the values and texts the live window shows. The constructor sets up one
 * calculator; compute and value each open a calculator row on the measure row and go through
 * valueOf, which settles the live window's own exceptions and leaves the other values to the
 * calculator's cell. getLiveParamValue unpacks one LiveValue into a caller's separate arguments.
 * The setup is taken over at construction and not changed afterwards, so other units, another fuel
 * or another analysis need a new object.
 */
#include "live/livevalues.h"

#include "evaluation/valuetext.h"

namespace live {

namespace {

// For any code but Valid the result has numeric set and still fails isNumber(): the text can be
// shown, while value stays 0 and must not be charted.
LiveValue codeValue(ValueErrorCode code, quint8 decimals)
{
    LiveValue v;
    v.text = InstrumentErrorText(code);
    v.numeric = true;
    v.code = code;
    v.decimals = decimals;
    return v;
}

LiveValue fromCell(const CellResult &r)
{
    LiveValue v;
    v.text = r.text;
    v.numeric = r.numeric;
    v.value = r.value;
    v.code = r.code;
    v.decimals = r.decimals;
    v.unit = r.unit;
    v.unitSet = r.unitSet;
    v.referred = r.referred;
    return v;
}

// A field that holds zero is a reading and does not count as empty.
bool isEmpty(const QVariant &field)
{
    return !field.isValid() || field.isNull();
}

} // namespace

int findParamDef(quint8 code, qint16 refFlag, const ParamTable &table)
{
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).Number == code && table.at(i).RefFlag == refFlag)
            return i;
    return -1;
}

LiveValues::LiveValues(const LiveValueSetup &setup)
    : table_(setup.table), extendedSet_(setup.extendedSet)
{
    CalcSetup calc;
    calc.mode = RowMode::Measure;
    calc.table = setup.table;
    calc.analysis = setup.analysis;
    calc.fuels = setup.fuels;
    calc.units = setup.units;
    calc.analyserType = setup.analyserType;
    calc.stack = setup.stack;
    calc_ = std::make_unique<CellCalculator>(calc);
}

LiveValues::~LiveValues() = default;

QVector<LiveValue> LiveValues::compute(const DataRow &measureRow, const ParamTable &list) const
{
    QVector<LiveValue> out;
    out.reserve(list.size());
    CellCalculator::Row row = calc_->row(measureRow, 0);
    for (const ParamDef &entry : list)
        out << valueOf(measureRow, row, entry.Number, entry.RefFlag);
    return out;
}

LiveValue LiveValues::value(const DataRow &measureRow, quint8 code, qint16 refFlag) const
{
    CellCalculator::Row row = calc_->row(measureRow, 0);
    return valueOf(measureRow, row, code, refFlag);
}

LiveValue LiveValues::valueOf(const DataRow &data, CellCalculator::Row &row, quint8 code,
                              qint16 refFlag) const
{
    const quint8 decimals = calc_->units().decimals;
    const int column = calc_->ColumnOf(code, refFlag);
    // This test must stay ahead of the table lookup below, which indexes table_ without checking
    // the position it gets.
    if (column < 0)
        return codeValue(valuecode::NoMeasure, decimals);
    const QString &kind = table_.at(FindParamIndex(code, table_)).Kind;
    LiveValue v;
    v.decimals = decimals;
    if (code == 249)
        return v; // the live window has no row number
    if (kind == QLatin1String("X") && !extendedSet_)
        return v; // no auxiliary inputs on the basic frame set
    if (kind == QLatin1String("I") && code == 222 && isEmpty(data.value(QStringLiteral("param:222")))) {
        v.text = AmbientProbeText(0);
        return v;
    }
    return fromCell(calc_->cell(row, column, code));
}

QString getLiveParamValue(const LiveValues &values, const DataRow &measureRow, quint8 code,
                          QString &unit, qint16 &refFlag, quint8 &decimals)
{
    // refFlag is read here before the next line overwrites it. A selector of 1 may come back as -1
    // or 0, so a caller looping with one variable must set it again for each entry.
    const LiveValue v = values.value(measureRow, code, refFlag);
    refFlag = v.referred ? qint16(-1) : qint16(0);
    decimals = v.decimals;
    if (v.unitSet)
        unit = v.unit;
    return v.text;
}

} // namespace live
