#include "analyser/records.h"

qint32 TagAddress(qint16 n)
{
    return kTagSectorStart + kTagRecordSize * qint32(n);
}

qint32 MeasureAddress(qint32 n)
{
    return kMeasureSectorStart + kMeasureRecordSize * n;
}

qint32 measureSlotsIn(qint64 imageSize)
{
    if (imageSize < kMeasureSectorStart)
        return 0;
    return qint32((imageSize - kMeasureSectorStart) / kMeasureRecordSize);
}

QDateTime TagDateFromBuffer(qint32 n, const QByteArray &measureImage)
{
    const qint64 at = MeasureAddress(n);
    auto byteAt = [&](qint32 field) {
        return AnalyserCodec::Getfrombuffer(measureImage, dtbyte, at + field).value<quint8>();
    };
    return analyserDateTime(byteAt(MeasureField::Year), byteAt(MeasureField::Month),
                            byteAt(MeasureField::Day), byteAt(MeasureField::Hour),
                            byteAt(MeasureField::Minute));
}

MeasureChain followMeasureChain(const QByteArray &measureImage, quint16 first)
{
    MeasureChain chain;
    const qint32 slotCount = measureSlotsIn(measureImage.size());
    QList<bool> visited(slotCount, false);
    quint32 index = first;
    while (index != kNoMeasure) {
        if (index >= quint32(slotCount)) {
            chain.fault = QStringLiteral("measure %1 lies outside the measure memory read "
                                         "from the analyser")
                              .arg(index);
            return chain;
        }
        if (visited[index]) {
            chain.fault = QStringLiteral("measure %1 comes again (the chain loops)").arg(index);
            return chain;
        }
        const qint32 at = MeasureAddress(qint32(index));
        if (quint8(measureImage.at(at + MeasureField::Status)) == kFreeMeasure) {
            chain.fault = QStringLiteral("measure %1 is a free slot").arg(index);
            return chain;
        }
        visited[index] = true;
        chain.indexes.append(qint32(index));
        index = quint8(measureImage.at(at + MeasureField::Next))
                | (quint32(quint8(measureImage.at(at + MeasureField::Next + 1))) << 8);
    }
    return chain;
}
