#include "transfer/records.h"

#include "transfer/kelvragen.h"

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

qint16 FullYear(quint8 yy)
{
    return qint16(yy < 98 ? 2000 + yy : 1900 + yy);
}

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

} // namespace

QDateTime analyserDateTime(quint8 yy, int month, int day, int hour, int minute, int second)
{
    // Months outside 1 to 12 move the year; days outside the month move
    // into the neighbouring months.
    const qint64 years = floorDiv(month - 1, 12);
    const int m = int(month - 1 - 12 * years) + 1;
    QDate date = QDate(int(FullYear(yy) + years), m, 1).addDays(day - 1);
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 days = floorDiv(seconds, 86400);
    date = date.addDays(days);
    const qint64 rest = seconds - days * 86400;
    return QDateTime(date, QTime(0, 0).addSecs(int(rest)), Qt::UTC);
}

QDateTime TagDateFromBuffer(qint32 n, const QByteArray &measureImage)
{
    const qint64 at = MeasureAddress(n);
    auto byteAt = [&](qint32 field) {
        return KelvraGen::Getfrombuffer(measureImage, dtbyte, at + field).value<quint8>();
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
