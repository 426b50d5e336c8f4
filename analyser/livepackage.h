#pragma once

#include <QByteArray>
#include <QtGlobal>

// One frame of the live link, and the little-endian byte converters that the
// link and the frame decoders share.
//
// A frame: start byte 0x02, address, instrument type ID, command low,
// command high, data count (low, high), the data, checksum (low, high): 0xFFFF
// minus the 16-bit sum of every byte before it. Commands are named high byte
// first (8A02: cmdh 0x8A, cmdl 0x02) although the frame carries cmdl first.
namespace live {

// A received frame holds at most this many data bytes; so does a request.
constexpr int kMaxPackageData = 255;
// Error number of a value that does not fit where it has to go.
constexpr qint32 kErrOverflow = 6;
// Error number of a read past the end of a byte array.
constexpr qint32 kErrSubscript = 9;

struct Package {
    quint8 start = 0; // 0x02 in a frame being received
    quint8 address = 0;
    quint8 typeId = 0;
    quint8 cmdl = 0;
    quint8 cmdh = 0;
    quint8 countLow = 0;
    quint8 countHigh = 0;
    QByteArray data; // empty when the frame has no data
    quint8 checksumLow = 0;
    quint8 checksumHigh = 0;

    // The data count the header announces.
    int dataCount() const { return countHigh * 256 + countLow; }
};

// The number of data bytes of a frame, 0 when it has none.
quint8 SizeOFOne(const Package &package);
// The checksum test of a complete frame: the 16-bit sum of its seven header
// bytes and its data bytes equals 0xFFFF minus its checksum.
bool checksum(const Package &package);

// The bytes of a request to the analyser: address 0, count high 0. More
// than 255 data bytes raise kErrOverflow.
QByteArray requestBytes(quint8 typeId, quint8 cmdl, quint8 cmdh,
                        const QByteArray &data = QByteArray());

// Little-endian converters: the byte at `at` is the least significant. A read
// past the end of the bytes raises kErrSubscript.
float bytesToSingle(const QByteArray &bytes, int at = 0);     // IEEE float, the bytes as its image
qint64 bytesToUnsigned(const QByteArray &bytes, int at = 0);  // 0 .. 4294967295
qint32 bytesToLong(const QByteArray &bytes, int at = 0);      // two's complement
qint32 bytesToWord(const QByteArray &bytes, int at = 0);      // 0 .. 65535
QByteArray longToBytes(qint32 value);                         // 4 bytes
// 2 bytes of a value from -65536 to 65535, a negative one first increased by
// 65536 (-1 gives FF FF); outside that range raises kErrOverflow.
QByteArray intToBytes(qint32 value);

} // namespace live
