#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class KelvraGen;

// The block routines of the transfers: blocks of the analyser's memory
// sectors read into, or written from, a whole image of the sector, each
// block one request through the protocol object. After every block the
// bytes moved are reported (the progress bar of whoever shows one).
class BlockTransfer {
public:
    using Moved = std::function<void(float bytes)>;

    BlockTransfer(KelvraGen &instrument, Moved moved = {});

    // Read `count` bytes of the configuration, tag or measure sector from
    // `position` on into the image at the same position. A count of 0 does
    // nothing.
    void ReadConfigBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count);
    void ReadTagBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count);
    void ReadMeasureBlock(quint8 addr, QByteArray &image, qint64 position, qint16 count);
    // Writes `count` bytes of the image from `position` on into the tag
    // sector at the same position.
    void WriteTagBlock(quint8 addr, const QByteArray &image, qint64 position, qint16 count);

    // One block of any device read into the image at its position.
    void readInto(quint8 addr, qint32 device, QByteArray &image, qint64 position, qint16 count);
    // One read request for `count` bytes of a device. A reply that holds
    // fewer bytes is an error (never read past its end); bytes beyond the
    // count are left out.
    QByteArray read(quint8 addr, qint32 device, qint64 position, qint16 count);

private:
    void moved(qint16 count);

    KelvraGen &instrument_;
    Moved moved_;
};
