/*
 * Checks received frames, builds request frames and converts numbers to and from little-endian
 * bytes. The readers share one bounds-tested helper, so a read outside the array raises an error
 * before a byte is touched; they differ in how they interpret the bits.
 */
#include "analyser/livepackage.h"

#include "platform/error.h"

#include <cstring>

namespace live {

namespace {

void requireBytes(const QByteArray &bytes, int at, int width)
{
    if (at < 0 || at + width > bytes.size())
        throw platform::Error(kErrSubscript, QStringLiteral("Subscript out of range"));
}

quint32 littleEndian(const QByteArray &bytes, int at, int width)
{
    requireBytes(bytes, at, width);
    quint32 v = 0;
    // Starts at the most significant byte, the last one, and shifts: 34 12 gives 0x12, then
    // 0x1234.
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | quint8(bytes[at + i]);
    return v;
}

[[noreturn]] void overflow()
{
    throw platform::Error(kErrOverflow, QStringLiteral("Overflow"));
}

} // namespace

quint8 SizeOFOne(const Package &package)
{
    // Capped because the cast alone would turn a size of 256 into 0.
    return quint8(qMin<qsizetype>(package.data.size(), kMaxPackageData));
}

bool checksum(const Package &package)
{
    quint32 sum = package.start + package.address + package.typeId + package.cmdl +
                  package.cmdh + package.countLow + package.countHigh;
    for (const char c : package.data)
        sum += quint8(c);
    return quint16(sum) == 0xFFFF - (package.checksumHigh * 256 + package.checksumLow);
}

QByteArray requestBytes(quint8 typeId, quint8 cmdl, quint8 cmdh, const QByteArray &data)
{
    if (data.size() > kMaxPackageData)
        overflow();
    QByteArray f;
    f.reserve(int(data.size()) + 9);
    f.append(char(0x02));
    f.append(char(0x00));
    f.append(char(typeId));
    f.append(char(cmdl));
    f.append(char(cmdh));
    f.append(char(data.size()));
    f.append(char(0x00));
    f.append(data);
    quint32 sum = 0;
    for (const char c : f)
        sum += quint8(c);
    // For the bytes 02 00 0C 00 8A 00 00 the sum is 0x98, so the check is 0xFF67, sent as 67 FF.
    const quint16 check = quint16(0xFFFF - (sum & 0xFFFF));
    f.append(char(check & 0xFF));
    f.append(char(check >> 8));
    return f;
}

float bytesToSingle(const QByteArray &bytes, int at)
{
    const quint32 image = littleEndian(bytes, at, 4);
    float v;
    // Copies the bit pattern; a cast of the number would convert its value instead.
    std::memcpy(&v, &image, sizeof v);
    return v;
}

qint64 bytesToUnsigned(const QByteArray &bytes, int at)
{
    return qint64(littleEndian(bytes, at, 4));
}

qint32 bytesToLong(const QByteArray &bytes, int at)
{
    return qint32(littleEndian(bytes, at, 4));
}

qint32 bytesToWord(const QByteArray &bytes, int at)
{
    return qint32(littleEndian(bytes, at, 2));
}

QByteArray longToBytes(qint32 value)
{
    const quint32 u = quint32(value);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((u >> (8 * i)) & 0xFF);
    return b;
}

QByteArray intToBytes(qint32 value)
{
    if (value < -65536 || value > 65535)
        overflow();
    // -65536 becomes 0 and so gives the same bytes as 0.
    const qint32 u = value < 0 ? value + 65536 : value;
    QByteArray b(2, '\0');
    b[0] = char(u & 0xFF);
    b[1] = char((u >> 8) & 0xFF);
    return b;
}

} // namespace live
