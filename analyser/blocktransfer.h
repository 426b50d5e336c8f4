#pragma once

#include <QByteArray>
#include <QtGlobal>

class KelvraGen;
class TransferProgress;

// The block routines of the transfer window: blocks of the analyser's
// memory sectors read into, or written from, a whole image of the sector,
// each block one request through the protocol object, the progress bar
// advanced by the bytes moved.
class BlockTransfer {
public:
    BlockTransfer(KelvraGen &instrument, TransferProgress &progress);

    // Read `count` bytes of the configuration, tag or measure sector from
    // `position` on into the image at the same position. A count of 0 does
    // nothing.
    void ReadConfigBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count);
    void ReadTagBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count);
    void ReadMeasureBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count);
    // Writes `count` bytes of the image from `position` on into the tag
    // sector at the same position.
    void WriteTagBlock(quint8 addr, const QByteArray &image, qint64 position, qint16 count);

    // One read request for `count` bytes of a device. A reply that holds
    // fewer bytes is an error (never read past its end); bytes beyond the
    // count are left out.
    QByteArray read(quint8 addr, qint32 device, qint64 position, qint16 count);

private:
    void readInto(quint8 addr, qint32 device, QByteArray &image, qint64 position, qint16 count);

    KelvraGen &instrument_;
    TransferProgress &progress_;
};
