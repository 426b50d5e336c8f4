/*
 * Answers questions about an analyser's type code from one constant table. Each query looks its
 * row up through findKelvraModel and, when there is none, returns a fallback of its own. These
 * fallbacks differ from query to query, so an unknown code does not behave like any single row.
 */
#include "analyser/models.h"

const QList<KelvraModel> &kelvraModels()
{
    // Built on the first call and constant afterwards, which keeps the row pointers handed out by
    // findKelvraModel valid while the program runs.
    static const QList<KelvraModel> models = {
        // code, class, name, measure sector, family,
        //     extended live set, firmware reply, live firmware, "S" and "A"
        {10, "KvrCuskprot", "Kelvra Cusk", 16384, AnalyserFamily::First,
         false, 7, 10.6f, false},
        {11, "KvrEskelprot", "Kelvra Eskel", 16384, AnalyserFamily::First,
         false, 7, 6.4f, false},
        {12, "KvrFennprot", "Orvane Fenn", 589823, AnalyserFamily::Second,
         true, 6, 0.0f, true},
        {13, "KvrGoskprot", "Pellan Gosk", 589823, AnalyserFamily::Second,
         true, 6, 0.0f, true},
        {14, "KvrBremprot", "Kelvra Brem", 65535, AnalyserFamily::First,
         false, 6, 5.6f, true},
        {15, "KvrAmselprot", "Kelvra Amsel", 65536, AnalyserFamily::First,
         false, 6, 0.0f, true},
        {16, "KvrDovo", "Kelvra Dovo", 16384, AnalyserFamily::First,
         false, 6, 0.0f, true},
        {19, "KvrDovo_T", "Kelvra Dovo Tarn", 16384, AnalyserFamily::First,
         false, 6, 0.0f, true},
    };
    return models;
}

const KelvraModel *findKelvraModel(quint8 typeCode)
{
    // Codes have gaps (16 is followed by 19), so a code cannot serve as an index.
    for (const KelvraModel &m : kelvraModels())
        if (m.Instrument_ID == typeCode)
            return &m;
    return nullptr;
}

AnalyserFamily analyserFamily(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    return m ? m->family : AnalyserFamily::First;
}

qint64 measureSectorSizeOf(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    return m ? m->Measuresector_size : kDefaultMeasuresectorSize;
}

ParameterFiles parameterFilesOf(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    // A code without a model takes the second family's files here, although analyserFamily puts it
    // in the first: 17 gives MeasHollin.ini. Testing analyserFamily alone would change that.
    if (m && m->family == AnalyserFamily::First)
        return {"Meas.ini", "Group.ini"};
    return {"MeasHollin.ini", "GroupHollin.ini"};
}

bool usesExtendedLiveSet(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    return m && m->extendedLiveSet;
}

int firmwareReplyLengthOf(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    return m ? m->firmwareReplyLength : 6;
}

std::optional<float> minimumLiveFirmwareOf(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    // The table's 0 becomes "no version" instead of a minimum that every firmware would meet: code
    // 10 gives 10.6, code 12 nothing.
    if (!m || !(m->minimumLiveFirmware > 0.0f))
        return std::nullopt;
    return m->minimumLiveFirmware;
}

bool recordsSpeedAndAuxValues(quint8 typeCode)
{
    const KelvraModel *m = findKelvraModel(typeCode);
    return !m || m->speedAndAuxValues;
}
