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
    return followMeasureChains(measureImage, {ChainStart{0, first}}).first();
}

QList<MeasureChain> followMeasureChains(const QByteArray &measureImage,
                                        const QList<ChainStart> &starts)
{
    constexpr qint16 kNobody = -1;
    const qint32 slotCount = measureSlotsIn(measureImage.size());
    // The tag whose chain took each record, and the tag each record begins.
    QList<qint16> takenBy(slotCount, kNobody);
    QList<qint16> firstOf(slotCount, kNobody);
    for (const ChainStart &s : starts)
        if (s.first < slotCount && firstOf[s.first] == kNobody)
            firstOf[s.first] = s.tag;

    QList<MeasureChain> chains;
    chains.reserve(starts.size());
    for (const ChainStart &s : starts) {
        MeasureChain &chain = chains.emplace_back();
        quint32 index = s.first;
        while (index != kNoMeasure) {
            if (index >= quint32(slotCount)) {
                chain.fault = QStringLiteral("measure %1 lies outside the measure memory read "
                                             "from the analyser")
                                  .arg(index);
                break;
            }
            const qint16 taker = takenBy[index];
            if (taker == s.tag) {
                chain.fault = QStringLiteral("measure %1 comes again (the chain loops)").arg(index);
                break;
            }
            // A record of another chain, or the beginning of one: a pointer
            // of this chain was changed (a wiped record points to slot 0),
            // and the chain it entered is left whole.
            if (taker != kNobody) {
                chain.fault = QStringLiteral("measure %1 belongs to the chain of tag %2")
                                  .arg(index)
                                  .arg(taker);
                break;
            }
            if (firstOf[index] != kNobody && firstOf[index] != s.tag) {
                chain.fault = QStringLiteral("measure %1 is the first measure of tag %2")
                                  .arg(index)
                                  .arg(firstOf[index]);
                break;
            }
            const qint32 at = MeasureAddress(qint32(index));
            if (quint8(measureImage.at(at + MeasureField::Status)) == kFreeMeasure) {
                chain.fault = QStringLiteral("measure %1 is a free slot").arg(index);
                break;
            }
            takenBy[index] = s.tag;
            chain.indexes.append(qint32(index));
            index = quint8(measureImage.at(at + MeasureField::Next))
                    | (quint32(quint8(measureImage.at(at + MeasureField::Next + 1))) << 8);
        }
    }
    return chains;
}
