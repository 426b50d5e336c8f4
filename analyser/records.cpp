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

MeasureChain followMeasureChain(const QByteArray &measureImage, quint16 first,
                                const MeasureSlotRead &wasRead)
{
    return followMeasureChains(measureImage, {ChainStart{0, first}}, wasRead).first();
}

QList<MeasureChain> followMeasureChains(const QByteArray &measureImage,
                                        const QList<ChainStart> &starts,
                                        const MeasureSlotRead &wasRead)
{
    const qint32 slotCount = measureSlotsIn(measureImage.size());
    auto nextOf = [&](qint32 at) {
        return quint8(measureImage.at(at + MeasureField::Next))
               | (quint32(quint8(measureImage.at(at + MeasureField::Next + 1))) << 8);
    };

    // 1. Every chain on its own; each record counts the chains that reach it.
    QList<qsizetype> lastWalk(slotCount, -1); // the last chain that reached each record
    QList<int> reached(slotCount, 0);
    QList<MeasureChain> chains;
    chains.reserve(starts.size());
    for (qsizetype c = 0; c < starts.size(); ++c) {
        MeasureChain &chain = chains.emplace_back();
        auto fail = [&chain](ChainFaultKind kind, quint32 index) {
            chain.fault.kind = kind;
            chain.fault.measure = qint32(index);
        };
        quint32 index = starts.at(c).first;
        while (index != kNoMeasure) {
            if (index >= quint32(slotCount)) {
                fail(ChainFaultKind::Outside, index);
                break;
            }
            if (wasRead && !wasRead(qint32(index))) {
                fail(ChainFaultKind::NotRead, index);
                break;
            }
            if (lastWalk[index] == c) {
                fail(ChainFaultKind::Loop, index);
                break;
            }
            const qint32 at = MeasureAddress(qint32(index));
            if (quint8(measureImage.at(at + MeasureField::Status)) == kFreeMeasure) {
                fail(ChainFaultKind::Free, index);
                break;
            }
            lastWalk[index] = c;
            ++reached[index];
            chain.indexes.append(qint32(index));
            index = nextOf(at);
        }
    }

    // 2. A chain through a merge point fails at its first one, naming the
    // other tags whose chains reach it.
    QList<qsizetype> kept(chains.size(), -1); // the records a failing chain keeps
    for (qsizetype c = 0; c < chains.size(); ++c) {
        MeasureChain &chain = chains[c];
        for (qsizetype i = 0; i < chain.indexes.size(); ++i) {
            const qint32 index = chain.indexes.at(i);
            if (reached[index] < 2)
                continue;
            chain.fault = ChainFault{ChainFaultKind::Shared, index, {}};
            for (qsizetype o = 0; o < chains.size(); ++o)
                if (o != c && chains.at(o).indexes.contains(index))
                    chain.fault.others << starts.at(o).tag;
            kept[c] = i;
            break;
        }
    }
    // A copy of the records kept: a chain that keeps none holds an empty list
    // like any other (Qt's comparison of two empty lists passes their buffers
    // to memcmp, and a resized one still has its buffer).
    for (qsizetype c = 0; c < chains.size(); ++c)
        if (kept.at(c) >= 0)
            chains[c].indexes = chains.at(c).indexes.first(kept.at(c));
    return chains;
}
