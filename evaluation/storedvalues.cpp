/*
 * Turns raw database fields into measured values with an error code, and finds the value of a gas
 * for an analysis. A field first becomes a plain double, is then checked against what its coded
 * form can hold, and only after that goes to KelvraGen for decoding. A gas lookup runs from the
 * analysis row to a cell table, from there to a cell number and so to one field of the measure
 * row. Nothing is kept between calls.
 */
#include "evaluation/storedvalues.h"

#include <cmath>

bool FieldNumber(const QVariant &field, double &value)
{
    switch (field.typeId()) { // the forms the database gives, read directly
    case QMetaType::Double:
        // A null QVariant can still carry a type, so each case tests for null before it reads the
        // data; value then stays untouched.
        if (field.isNull())
            return false;
        value = *static_cast<const double *>(field.constData());
        return true;
    case QMetaType::Int:
        if (field.isNull())
            return false;
        value = *static_cast<const int *>(field.constData());
        return true;
    case QMetaType::LongLong:
        if (field.isNull())
            return false;
        value = double(*static_cast<const qlonglong *>(field.constData()));
        return true;
    default: {
        if (field.isNull())
            return false;
        bool ok = false;
        value = field.toDouble(&ok);
        return ok;
    }
    }
}

bool CodedFloatCarries(double stored)
{
    if (!std::isfinite(stored))
        return false;
    static const double smallestMarker = std::ldexp(1.0, 96);
    // 2^96 is about 7.9e28: 21.5 passes here at once, while 1e30 goes on to the decoder and counts
    // only if that gives an error code.
    if (std::fabs(stored) < smallestMarker)
        return true;
    ValueErrorCode code = valuecode::Valid;
    KelvraGen::Getmeasfloat(float(stored), code);
    return code != valuecode::Valid;
}

StoredValue DecodeStoredFloat(const QVariant &field)
{
    StoredValue out;
    double d = 0;
    if (!FieldNumber(field, d) || !CodedFloatCarries(d))
        return out;
    out.value = KelvraGen::Getmeasfloat(float(d), out.code);
    out.stored = true;
    return out;
}

StoredValue DecodeStoredInt(const QVariant &field, float divisor)
{
    StoredValue out;
    double d = 0;
    // The bounds are those of the rounding below: -32768.5 rounds to the even -32768 and fits,
    // 32767.5 would round to 32768 and overflow. NaN fails both comparisons and is refused too.
    if (!FieldNumber(field, d) || !(d >= -32768.5 && d < 32767.5))
        return out;
    const qint16 raw = qint16(std::nearbyint(d)); // rounds halves to even
    out.value = KelvraGen::Getmeasint(raw, divisor, out.code);
    out.stored = true;
    return out;
}

CellConfig CellConfig::fromAnalysisRow(const DataRow &analysis)
{
    CellConfig c;
    for (int n = 1; n <= 10; ++n) {
        bool ok = false;
        const double v = analysis.value(QStringLiteral("Cell code %1").arg(n)).toDouble(&ok);
        // Only whole numbers from 0 to 255 are cast: 3 is kept, 3.5 and 300 become 255.
        c.codes[n - 1] = ok && v >= 0 && v <= 255 && v == std::floor(v) ? quint8(v) : quint8(255);
    }
    return c;
}

int CellConfig::cellOf(quint8 gas) const
{
    for (int n = 0; n < 10; ++n)
        if (codes[n] == gas)
            return n + 1;
    return 0;
}

StoredValue GasOfCell(const CellConfig &cells, const DataRow &measure, quint8 gas)
{
    const int n = cells.cellOf(gas);
    StoredValue out;
    if (n == 0) {
        out.code = valuecode::NotInstalled;
        out.stored = true;
        return out;
    }
    out = DecodeStoredFloat(measure.value(QStringLiteral("Gas %1").arg(n)));
    if (!out.stored) {
        out.value = 0;
        out.code = valuecode::NoMeasure;
        out.stored = true;
    }
    return out;
}

float MeasGasValue(const DataRow &analysis, const DataRow &measure, quint8 gas,
                   ValueErrorCode &code)
{
    const StoredValue v = GasOfCell(CellConfig::fromAnalysisRow(analysis), measure, gas);
    code = v.code;
    return v.value;
}

void AuxInputsOfAnalysis(const DataRow &analysis, AuxConfig &input1, AuxConfig &input2)
{
    // Both outputs are reset first and filled only at the end, so an early return never leaves one
    // input configured without the other.
    input1 = AuxConfig();
    input2 = AuxConfig();
    AuxConfig a[2];
    double values[12];
    static const char *const names[12] = {
        "Aux1_Tipo_ingresso", "Aux2_Tipo_ingresso", "Aux1_Inizio_scala", "Aux2_Inizio_scala",
        "Aux1_Fondo_scala",   "Aux2_Fondo_scala",   "Aux1_um",           "Aux2_um",
        "Zero_aux_1",         "Zero_aux_2",         "Gain_aux_1",        "Gain_aux_2"};
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        values[i] = analysis.value(QString::fromLatin1(names[i])).toDouble(&ok);
        if (!ok)
            return;
    }
    auto byte = [](double v) { return v >= 0 && v <= 255 ? quint8(v) : quint8(255); };
    for (int k = 0; k < 2; ++k) {
        // The names alternate between the two inputs, so each setting takes a pair of slots: the
        // scale start of input 2 (k = 1) is values[3].
        a[k].inputType = byte(values[0 + k]);
        a[k].scaleStart = float(values[2 + k]);
        a[k].scaleEnd = float(values[4 + k]);
        a[k].unitCode = byte(values[6 + k]);
        a[k].zero = float(values[8 + k]);
        a[k].gain = float(values[10 + k]);
        a[k].valid = true;
    }
    input1 = a[0];
    input2 = a[1];
}
