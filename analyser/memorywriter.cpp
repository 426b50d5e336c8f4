/*
 * Sends a tag sector image to the analyser in ascending address order, inside one write
 * transaction. Each step is announced to the observer just before its request goes out, so after a
 * failure the last task names the request that failed.
 */
#include "analyser/memorywriter.h"

#include "analyser/blocktransfer.h"
#include "analyser/kelvragen.h"

namespace {

constexpr qint16 kWriteBlock = 27;
// The tag sector's write transaction.
constexpr qint32 kTagWriteTransaction = 2;
// Counted in the progress beyond the image's bytes.
constexpr float kProgressExtra = 200;

} // namespace

AnalyserMemoryWriter::AnalyserMemoryWriter(KelvraGen &instrument, ReadObserver observer)
    : instrument_(instrument), observer_(std::move(observer))
{
}

void AnalyserMemoryWriter::writeTagSector(quint8 addr, const QByteArray &image)
{
    BlockTransfer blocks(instrument_, observer_.advance);
    const qint64 size = image.size();
    if (observer_.begin)
        observer_.begin(float(size) + kProgressExtra);
    auto task = [this](const QString &text) {
        if (observer_.task)
            observer_.task(text);
    };
    task(QStringLiteral("Start write transaction"));
    instrument_.StartWriteTransaction(addr, kTagWriteTransaction);
    qint64 p = 0;
    // Stops while at least one byte is left, so the closing write is never empty for a non-empty
    // image: 16384 bytes give 606 full blocks up to 16362, and 54 bytes give 27 and 27.
    for (; p <= size - 1 - kWriteBlock; p += kWriteBlock) {
        task(QStringLiteral("Writing Tag at address %1").arg(p));
        blocks.WriteTagBlock(addr, image, p, kWriteBlock);
    }
    task(QStringLiteral("Writing remaining Tag block"));
    blocks.WriteTagBlock(addr, image, p, qint16(size - p));
    task(QStringLiteral("End write transaction"));
    instrument_.EndWriteTransaction(addr);
}
