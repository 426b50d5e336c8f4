/*
 * Packs a request into its wire bytes and reads wire bytes back into a frame; both directions
 * share checksum(), so the sum written is the one later tested.
 */
#include "quilink/quilinkframe.h"

QByteArray QuilinkFrame::toBytes() const
{
    QByteArray out;
    out.reserve(kHeaderSize + int(data.size()) + 2);
    out.append(char(kSTX));
    out.append(char(address));
    out.append(char(typeId));
    out.append(char(cmdl));
    out.append(char(cmdh));
    const int count = int(data.size());
    out.append(char(count & 0xFF));
    out.append(char((count >> 8) & 0xFF));
    out.append(data);
    // Summed before its own two bytes go in: 02 01 10 00 5C 00 00 adds up to 0x6F, which gives
    // 0xFF90, sent as 90 FF.
    const quint16 sum = checksum(out);
    out.append(char(sum & 0xFF));
    out.append(char(sum >> 8));
    return out;
}

bool QuilinkFrame::fromBytes(const QByteArray &bytes, QuilinkFrame *out)
{
    if (bytes.size() < kHeaderSize + 2 || quint8(bytes[0]) != kSTX)
        return false;
    const int count = quint8(bytes[5]) | (quint8(bytes[6]) << 8);
    // The length must match the count exactly, so trailing bytes fail too: a count of 3 needs 12
    // bytes. On failure out stays untouched.
    if (bytes.size() != kHeaderSize + count + 2 || !checksumOk(bytes))
        return false;
    if (out) {
        out->address = quint8(bytes[1]);
        out->typeId = quint8(bytes[2]);
        out->cmdl = quint8(bytes[3]);
        out->cmdh = quint8(bytes[4]);
        out->data = bytes.mid(kHeaderSize, count);
    }
    return true;
}

quint16 QuilinkFrame::checksum(const QByteArray &bytes, int leaveOut)
{
    quint32 sum = 0;
    const qsizetype n = bytes.size() - leaveOut;
    for (qsizetype i = 0; i < n; ++i)
        sum += quint8(bytes[i]);
    return quint16(0xFFFF - (sum & 0xFFFF));
}

bool QuilinkFrame::checksumOk(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return false;
    const quint16 sum = checksum(bytes, 2);
    return quint8(bytes[bytes.size() - 2]) == (sum & 0xFF) &&
           quint8(bytes[bytes.size() - 1]) == (sum >> 8);
}
