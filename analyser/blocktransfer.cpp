/*
 * Moves blocks between the analyser and a sector image held by the caller, a byte keeping the same
 * position on both sides. The sector reads differ only in the device they pass to readInto, which
 * requests the bytes through read, reports them and then copies them into the image. Nothing here
 * enlarges an image: it must already span position + count, or the codec raises an index error.
 */
#include "analyser/blocktransfer.h"

#include "analyser/kelvragen.h"
#include "platform/error.h"

BlockTransfer::BlockTransfer(KelvraGen &instrument, Moved moved)
    : instrument_(instrument), moved_(std::move(moved))
{
}

void BlockTransfer::moved(qint16 count)
{
    // Calling an empty std::function throws, and the constructor's default is an empty one.
    if (moved_)
        moved_(count);
}

QByteArray BlockTransfer::read(quint8 addr, qint32 device, qint64 position, qint16 count)
{
    QByteArray reply;
    instrument_.ReadfromRelativeDevice(addr, device, position, count, reply);
    if (reply.size() < count)
        throw platform::Error(KelvraGen::ErrSubscript,
                              QStringLiteral("The analyser's reply holds %1 bytes where %2 were "
                                             "expected")
                                  .arg(reply.size())
                                  .arg(count),
                              QStringLiteral("Cindral"));
    reply.truncate(count);
    return reply;
}

void BlockTransfer::readInto(quint8 addr, qint32 device, QByteArray &image, qint64 position,
                             qint16 count)
{
    if (count == 0)
        return;
    const QByteArray reply = read(addr, device, position, count);
    moved(count);
    // Putinbuffer advances the position it is given, so it gets a copy.
    qint64 at = position;
    KelvraGen::Putinbuffer(image, at, reply, dtbytearray);
}

void BlockTransfer::ReadConfigBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count)
{
    readInto(addr, KelvraGen::Configuration, image, position, count);
}

void BlockTransfer::ReadTagBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count)
{
    readInto(addr, KelvraGen::Tags, image, position, count);
}

void BlockTransfer::ReadMeasureBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count)
{
    readInto(addr, KelvraGen::Measures, image, position, count);
}

void BlockTransfer::WriteTagBlock(quint8 addr, const QByteArray &image, qint64 position,
                                  qint16 count)
{
    // The range check in Getfrombuffer runs before the count is tested, so even a count of 0 needs
    // a position inside the image or at its end.
    const QByteArray block =
        KelvraGen::Getfrombuffer(image, dtbytearray, position, count).toByteArray();
    if (count == 0)
        return;
    instrument_.WritetoRelativeDevice(addr, KelvraGen::Tags, position, block);
    moved(count);
}
