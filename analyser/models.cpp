#include "analyser/models.h"

const QList<KelvraModel> &kelvraModels()
{
    static const QList<KelvraModel> models = {
        {10, "KvrCuskprot", "Kelvra Cusk", 16384, AnalyserFamily::First},
        {11, "KvrEskelprot", "Kelvra Eskel", 16384, AnalyserFamily::First},
        {12, "KvrFennprot", "Orvane Fenn", 589823, AnalyserFamily::Second},
        {13, "KvrGoskprot", "Pellan Gosk", 589823, AnalyserFamily::Second},
        {14, "KvrBremprot", "Kelvra Brem", 65535, AnalyserFamily::First},
        {15, "KvrAmselprot", "Kelvra Amsel", 65536, AnalyserFamily::First},
        {16, "KvrDovo", "Kelvra Dovo", 16384, AnalyserFamily::First},
        {19, "KvrDovo_T", "Kelvra Dovo Tarn", 16384, AnalyserFamily::First},
    };
    return models;
}

const KelvraModel *findKelvraModel(quint8 typeCode)
{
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
    if (m && m->family == AnalyserFamily::First)
        return {"Meas.ini", "Group.ini"};
    return {"MeasHollin.ini", "GroupHollin.ini"};
}
