#pragma once

#include <QByteArray>
#include <QtGlobal>

// One frame of the analyser protocol, a request or a data reply:
//   0x02, address, type ID, command low, command high,
//   data count (16-bit, low byte first), the data,
//   checksum (0xFFFF minus the 16-bit byte sum of everything before it,
//   low byte first).
// A command is named high byte first (5C00: cmdh 0x5C, cmdl 0x00); bit 7 of
// cmdh marks a write command.
struct QuilinkFrame {
    static constexpr quint8 kSTX = 0x02; // a data frame follows
    static constexpr quint8 kENQ = 0x05; // failure report: one failure code follows
    static constexpr quint8 kACK = 0x06; // done, no data
    static constexpr quint8 kNAK = 0x15; // the analyser found a checksum error
    static constexpr quint8 kCAN = 0x18; // busy
    static constexpr int kHeaderSize = 7;
    static constexpr int kMaxRequestData = 32767;
    // Largest data count a reply may announce; more is a bad reply.
    static constexpr int kMaxReplyData = 32765;

    quint8 address = 0;
    quint8 typeId = 0;
    quint8 cmdh = 0;
    quint8 cmdl = 0;
    QByteArray data;

    // The frame's bytes. The caller keeps data within kMaxRequestData.
    QByteArray toBytes() const;
    // Reads exactly one whole frame with a good checksum; false otherwise.
    static bool fromBytes(const QByteArray &bytes, QuilinkFrame *out);

    // The checksum over all bytes but the last leaveOut ones.
    static quint16 checksum(const QByteArray &bytes, int leaveOut = 0);
    // True when the last two bytes are the checksum (low, high) of the rest.
    static bool checksumOk(const QByteArray &bytes);
};
