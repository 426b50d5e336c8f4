/*
 * Turns a live record into the measure row and the analysis row of an acquisition. Each builder
 * starts from a vector of empty values, fills the positions named by its column enum, and joins it
 * to a list of column names that is built once and shared by the rows. The enum and the name list
 * must therefore agree in order and length. Gas values pass two tests on the way: LiveGasValue
 * checks that the slot really holds the gas, and StoredLiveFloat that the column can carry the
 * number.
 */
#include "live/liverow.h"

#include "analyser/kelvragen.h"
#include "core/database.h"
#include "evaluation/emissions.h"
#include "evaluation/storedvalues.h"

#include <QStringList>

#include <cmath>
#include <memory>

namespace live {

namespace {

// The slots of the record that hold a gas, by gas code.
const LiveSlot<float> *gasSlot(const LiveMeasure &m, quint8 gasCode)
{
    // A code without a slot gives a null pointer, which LiveGasValue turns into no value.
    switch (gasCode) {
    case 1: return &m.slot1;
    case 2: return &m.slot2;
    case 3: return &m.slot3;
    case 4: return &m.slot4;
    case 5: return &m.slot5;
    case 6: return &m.slot6;
    case 7: return &m.slot7;
    case 9: return &m.slot9;
    case 12: return &m.slot12;
    case 15: return &m.slot15;
    case 22: return &m.slot22;
    case 23: return &m.slot23;
    case 24: return &m.slot24;
    default: return nullptr;
    }
}

QVariant emptyNumber()
{
    // A null that still has the type double, not an invalid QVariant.
    return QVariant(QMetaType::fromType<double>());
}

QVariant real(float v)
{
    return double(v);
}

// Column positions of the measure row.
enum MeasureColumn {
    // The gas columns take positions 3 to 12, so m80 is 13 and mCount 19. A new column needs its
    // name at the same place in measureColumns.
    mGroup, m250, m254, mGas1, mGas10 = mGas1 + 9, m80, m60, m61, m224, m253, m252, mCount
};

const RowColumnsPtr &measureColumns()
{
    // Built at the first call; later rows share the same list.
    static const RowColumnsPtr columns = [] {
        QStringList names = {QStringLiteral("Group ID"), QStringLiteral("param:250"),
                             QStringLiteral("param:254")};
        for (int n = 1; n <= kCellCount; ++n)
            names << QStringLiteral("Gas %1").arg(n);
        for (const char *p : {"80", "60", "61", "224", "253", "252"})
            names << QStringLiteral("param:") + QLatin1String(p);
        return std::make_shared<const RowColumns>(names);
    }();
    return columns;
}

// Column positions of the analysis row.
enum AnalysisColumn {
    // The two inputs of each auxiliary field stand side by side, so that the builder can write
    // aType1 + k. aStart is the starting date, while aStart1 and aStart2 are scale starts.
    aPlant, aBoiler, aStart, aCell1, aCell10 = aCell1 + 9, aType1, aType2, aStart1, aStart2,
    aEnd1, aEnd2, aUnit1, aUnit2, aZero1, aZero2, aGain1, aGain2, aDec1, aDec2, aEng1, aEng2,
    aOperator, aCount
};

const RowColumnsPtr &analysisColumns()
{
    static const RowColumnsPtr columns = [] {
        QStringList names = {QStringLiteral("Plant ID"), QStringLiteral("Boiler ID"),
                             QStringLiteral("Starting date")};
        for (int n = 1; n <= kCellCount; ++n)
            names << QStringLiteral("Cell code %1").arg(n);
        // The inner loop runs over the inputs: "Aux1_Tipo_ingresso", "Aux2_Tipo_ingresso",
        // "Aux1_Inizio_scala" and so on, the pairwise order of the enum.
        for (const char *c : {"Aux%1_Tipo_ingresso", "Aux%1_Inizio_scala", "Aux%1_Fondo_scala",
                              "Aux%1_um", "Zero_aux_%1", "Gain_aux_%1", "Auxdec %1", "Auxeng %1"})
            for (int k = 1; k <= 2; ++k)
                names << QString::fromLatin1(c).arg(k);
        names << QStringLiteral("Operator");
        return std::make_shared<const RowColumns>(names);
    }();
    return columns;
}

// The unit text of an auxiliary input: its six-character text, cut at its
// first zero byte.
QString auxUnitText(const AuxConfig &aux)
{
    return KelvraGen::TranslateString(aux.text2, 0, 6).trimmed();
}

} // namespace

std::optional<float> LiveGasValue(const LiveMeasure &measure, quint8 gasCode)
{
    const LiveSlot<float> *slot = gasSlot(measure, gasCode);
    // Comparing floats for equality is exact here, as every 8-bit code has an exact float form.
    if (!slot || slot->code != float(gasCode))
        return std::nullopt;
    return slot->value;
}

QVariant StoredLiveFloat(float value)
{
    // A value or the analyser's error marker, as sent; what the coded field
    // cannot carry is kept empty, no measure.
    return CodedFloatCarries(double(value)) ? real(value) : emptyNumber();
}

std::optional<int> StoredLivePressure(const LiveMeasure &measure)
{
    const float hPa = measure.pressure;
    if (!IsBarometerReading(hPa))
        return std::nullopt;
    // lround rounds halves away from zero: 1013.25 hPa gives 10132.5 and is stored as 10133.
    return int(std::lround(double(hPa) * 10.0));
}

DataRow BuildLiveMeasureRow(const LiveRecord &record, qint64 groupId, qint32 number,
                            bool extendedSet)
{
    const LiveMeasure &m = record.measure;
    // Every column starts empty, so a value that is skipped below is stored as missing and not as
    // zero.
    QVector<QVariant> v(mCount, emptyNumber());
    v[mGroup] = groupId;
    v[m250] = number;
    v[m254] = toDbDate(m.timeStamp);
    // Columns go by cell, not by gas: if the third cell has code 7, the value of slot7 lands in
    // "Gas 3". A cell whose code has no filled slot keeps its empty value.
    for (int n = 0; n < kCellCount; ++n)
        if (const std::optional<float> gas = LiveGasValue(m, record.cellCodes[size_t(n)]))
            v[mGas1 + n] = StoredLiveFloat(*gas);
    v[m80] = StoredLiveFloat(m.slot80.value);
    v[m60] = int(m.slot60.value);
    v[m61] = real(m.slot61.value);
    if (const std::optional<int> pressure = StoredLivePressure(m))
        v[m224] = *pressure;
    // With the basic frame set both columns stay empty, whatever the slots hold.
    if (extendedSet) {
        v[m253] = m.slot253.value;
        v[m252] = m.slot252.value;
    }
    return DataRow(measureColumns(), v);
}

DataRow BuildLiveAnalysisRow(const LiveRecord &record, const LiveAnalysisFields &fields)
{
    QVector<QVariant> v(aCount, emptyNumber());
    v[aPlant] = fields.plantId;
    v[aBoiler] = fields.boilerId;
    v[aStart] = toDbDate(record.measure.timeStamp);
    // The code is written for each cell, even where the measure rows have no value for it.
    for (int n = 0; n < kCellCount; ++n)
        v[aCell1 + n] = int(record.cellCodes[size_t(n)]);
    const auto &aux = fields.aux;
    // Both inputs must have been read: if only one is valid, the auxiliary columns stay empty for
    // both.
    if (fields.extendedSet && aux[0].valid && aux[1].valid) {
        for (int k = 0; k < 2; ++k) {
            // For k = 1 this is aType2; the other fields pair up in the same way.
            v[aType1 + k] = int(aux[k].inputType);
            v[aStart1 + k] = real(aux[k].scaleStart);
            v[aEnd1 + k] = real(aux[k].scaleEnd);
            v[aUnit1 + k] = int(aux[k].unitCode);
            v[aZero1 + k] = real(aux[k].zero);
            v[aGain1 + k] = real(aux[k].gain);
            v[aDec1 + k] = int(aux[k].decimals);
            v[aEng1 + k] = auxUnitText(aux[k]);
        }
    } else {
        // These two columns hold text, so their empty value is a null string instead of the null
        // number set at the start.
        v[aEng1] = v[aEng2] = QVariant(QMetaType::fromType<QString>());
    }
    // Only a text of length zero takes the default; one made of spaces is stored as it is.
    v[aOperator] = fields.operatorName.isEmpty() ? kDefaultOperator : fields.operatorName;
    return DataRow(analysisColumns(), v);
}

} // namespace live
