/*
 * Converts between typed values and the analyser's bytes. Both buffer writers take their bytes
 * from encode before they touch the buffer, so a refused value changes nothing, and both readers
 * meet in Getfrombuffer, which checks the range before it looks at a byte. The integer type a read
 * returns matters later, because Getbit decides by that type how to treat the value. Coded
 * measures carry an error code inside a reserved bit pattern, which the Compile functions build
 * and the Getmeas functions recognise. No state is kept between calls; buffers and positions
 * belong to the caller.
 */
#include "analyser/codec.h"

#include "platform/error.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QString kSource = QStringLiteral("Cindral");

[[noreturn]] void overflow()
{
    throw platform::Error(AnalyserCodec::ErrOverflow, QStringLiteral("Overflow"), kSource);
}

[[noreturn]] void outOfRange()
{
    throw platform::Error(AnalyserCodec::ErrSubscript, QStringLiteral("Subscript out of range"),
                          kSource);
}

// Width in bytes of the fixed-size types; 0 for the others.
int fixedWidth(qint32 type)
{
    switch (type) {
    case dtbyte:
    case dtchar: return 1;
    case dtword:
    case dtint: return 2;
    case dtdword:
    case dtlong:
    case dtsingle: return 4;
    default: return 0;
    }
}

// The bytes of a value of the given type, or an empty array for an unknown
// type. Integers are rounded half to even. A signed type takes the values of
// its two's complement range; an unsigned type other than dtbyte also takes
// a negative value down to -2^(8 x width), written as that value plus
// 2^(8 x width). Anything else is an overflow.
QByteArray encode(const QVariant &value, qint32 type)
{
    if (type == dtstring)
        return analyserBytes(value.toString());
    if (type == dtbytearray)
        return value.toByteArray();
    if (type == dtsingle) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw platform::Error(AnalyserCodec::ErrTypeMismatch, QStringLiteral("Type mismatch"), kSource);
        // Infinities and NaN pass through as singles. A finite value too large for a single, such
        // as 1e39, is refused before the narrowing below.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            overflow();
        const float f = float(d);
        QByteArray out(4, '\0');
        std::memcpy(out.data(), &f, 4); // the machine is little-endian, as the analyser
        return out;
    }
    const int width = fixedWidth(type);
    if (width == 0)
        return QByteArray();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw platform::Error(AnalyserCodec::ErrTypeMismatch, QStringLiteral("Type mismatch"), kSource);
    if (!std::isfinite(d))
        overflow();
    double v = std::nearbyint(d); // the default rounding mode: half to even
    const double span = std::ldexp(1.0, 8 * width);
    const bool isSigned = type == dtchar || type == dtint || type == dtlong;
    // The signed range is tested on the rounded value, before the shift below hides the sign:
    // 40000 stops here as dtint but goes on as dtword.
    if (isSigned && (v < -span / 2 || v >= span / 2))
        overflow();
    // Two's complement by addition: -1 as dtint becomes 65535 and is stored as FF FF. A negative
    // dtbyte stays negative, so the next test refuses it.
    if (v < 0 && type != dtbyte)
        v += span;
    if (v < 0 || v >= span)
        overflow();
    quint64 bits = quint64(v);
    QByteArray out(width, '\0');
    // The lowest byte goes first: 0x1234 is stored as 34 12.
    for (int k = 0; k < width; ++k) {
        out[k] = char(bits & 0xFF);
        bits >>= 8;
    }
    return out;
}

void checkRange(const QByteArray &buffer, qint64 position, qint64 count)
{
    // The count is compared with the bytes left rather than added to the position, so a huge
    // position cannot overflow the sum. The test of the position comes first and keeps that
    // difference from going negative. A count of 0 exactly at the end of the buffer is accepted.
    if (position < 0 || count < 0 || position > buffer.size() || count > buffer.size() - position)
        outOfRange();
}

// Builds the value from the highest address down, so the bytes 34 12 give 0x1234. It does no range
// check of its own; Getfrombuffer calls checkRange with the same width first.
quint32 readUnsigned(const QByteArray &buffer, qint64 position, int width)
{
    quint32 v = 0;
    for (int k = width - 1; k >= 0; --k)
        v = (v << 8) | quint8(buffer.at(position + k));
    return v;
}

// The 32 characters 0x80 to 0x9F of Windows-1252. The five codes it leaves
// undefined map to the control characters of the same number, as Windows
// converts them.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString analyserText(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes.at(i));
        // Outside 0x80 to 0x9F the byte value is the character's Unicode number, so the table is
        // needed for that range alone: 0x80 becomes U+20AC, the euro sign.
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray analyserBytes(const QString &text)
{
    // One byte is written per UTF-16 unit, so the result is as long as the text. A character
    // stored as a surrogate pair therefore becomes two question marks.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            // The reverse of the lookup in analyserText: the index of the match gives the byte, so
            // U+20AC at index 0 becomes 0x80. A unit without a match keeps the question mark set
            // above.
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
        }
        bytes[i] = b;
    }
    return bytes;
}

// ---- buffer codec -------------------------------------------------------

qint16 AnalyserCodec::Appendinbuffer(QByteArray &buffer, const QVariant &value, qint32 type)
{
    const QByteArray bytes = encode(value, type);
    buffer.append(bytes);
    return qint16(bytes.size());
}

qint16 AnalyserCodec::Putinbuffer(QByteArray &buffer, qint64 &position, const QVariant &value,
                              qint32 type)
{
    const QByteArray bytes = encode(value, type);
    // An unknown type or an empty text ends here, before the range check, so the position is
    // neither tested nor moved.
    if (bytes.isEmpty())
        return 0;
    checkRange(buffer, position, bytes.size());
    // The non-const data() detaches the array first, so other QByteArray copies that share its
    // storage keep their old bytes.
    std::memcpy(buffer.data() + position, bytes.constData(), size_t(bytes.size()));
    position += bytes.size();
    return qint16(bytes.size());
}

QVariant AnalyserCodec::Getfrombuffer(const QByteArray &buffer, qint32 type, qint64 position,
                                  qint16 length)
{
    switch (type) {
    case dtbyte:
        checkRange(buffer, position, 1);
        return QVariant::fromValue(quint8(buffer.at(position)));
    case dtchar:
        checkRange(buffer, position, 1);
        // The cast through qint8 extends the sign: the byte FF gives -1, not 255.
        return QVariant::fromValue(qint16(qint8(buffer.at(position))));
    case dtword:
        checkRange(buffer, position, 2);
        return QVariant::fromValue(qint32(readUnsigned(buffer, position, 2)));
    case dtint:
        checkRange(buffer, position, 2);
        return QVariant::fromValue(qint16(readUnsigned(buffer, position, 2)));
    case dtdword:
        checkRange(buffer, position, 4);
        // The 64-bit result keeps values from 2^31 up positive, where a qint32 would turn them
        // negative.
        return QVariant::fromValue(qint64(readUnsigned(buffer, position, 4)));
    case dtlong:
        checkRange(buffer, position, 4);
        return QVariant::fromValue(qint32(readUnsigned(buffer, position, 4)));
    case dtsingle: {
        checkRange(buffer, position, 4);
        float f;
        std::memcpy(&f, buffer.constData() + position, 4);
        return QVariant::fromValue(f);
    }
    case dtstring:
        checkRange(buffer, position, length);
        return analyserText(buffer.mid(position, length));
    case dtbytearray:
        checkRange(buffer, position, length);
        return buffer.mid(position, length);
    default:
        return QVariant();
    }
}

QVariant AnalyserCodec::Getfrombufferinc(const QByteArray &buffer, qint32 type, qint64 &position,
                                     qint16 length)
{
    // The read comes before the move, so a range error leaves the position where it was. An
    // unknown type has width 0 and does not move it either.
    const QVariant v = Getfrombuffer(buffer, type, position, length);
    if (type == dtstring || type == dtbytearray)
        position += length;
    else
        position += fixedWidth(type);
    return v;
}

qint16 AnalyserCodec::Getbit(const QVariant &value, quint8 bit)
{
    quint32 word = 0;
    // The cases match what Getfrombuffer returns: quint8 for dtbyte, qint32 for dtword and dtlong,
    // qint64 for dtdword. The qint16 of dtchar and dtint has no case here and so counts as having
    // no bits.
    switch (value.typeId()) {
    case QMetaType::UChar:
        word = value.value<quint8>();
        break;
    case QMetaType::Int: {
        const qint32 v = value.toInt();
        if (v < 0 || v > 65535)
            overflow();
        word = quint32(v);
        break;
    }
    case QMetaType::LongLong: {
        qint64 v = value.toLongLong();
        // A negative value is read as its 32-bit pattern: -1 becomes 0xFFFFFFFF, with every bit
        // set. A value below -2^32 is still negative afterwards and overflows.
        if (v < 0)
            v += qint64(1) << 32;
        if (v < 0 || v > qint64(0xFFFFFFFF))
            overflow();
        word = quint32(v);
        break;
    }
    default:
        break; // values of other kinds have no bits
    }
    // Shifting a 32-bit word by 32 or more is undefined in C++. The check applies to values of
    // other kinds too.
    if (bit >= 32)
        outOfRange();
    return qint16((word >> bit) & 1u);
}

QString AnalyserCodec::TranslateString(const QString &text, qint32 direction, qint16 length)
{
    if (length < 0)
        throw platform::Error(ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                              kSource);
    if (direction == 0) {
        const qsizetype nul = text.indexOf(QChar(0));
        QString out = nul < 0 ? text : text.left(nul);
        return length != 0 ? out.left(length) : out;
    }
    // The NUL is added before padding and cutting, so the blanks follow it: "AB" with length 5
    // gives "AB", NUL and two blanks. With length 2 the cut leaves "AB" without a NUL.
    QString out = text + QChar(0);
    if (length == 0)
        return out;
    if (out.size() < length)
        out += QString(length - out.size(), QLatin1Char(' '));
    return out.left(length);
}

// ---- coded measure values -----------------------------------------------

float AnalyserCodec::Compilemeasfloat(float value, qint32 code)
{
    if (code == 0)
        return value;
    if (code < 1 || code > 255)
        overflow();
    // Code 5 gives the bits 0x6F80FF05, a finite single of about 8e28. The bits are copied with
    // memcpy because a conversion would change them into the nearest numeric value.
    const quint32 bits = 0x6F80FF00u + quint32(code);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

qint16 AnalyserCodec::Compilemeasint(float value, float factor, qint32 code)
{
    if (code == 0) {
        const float product = value * factor;
        const double v = std::nearbyint(double(product));
        // Written as a negated range test so that NaN, for which both comparisons are false, also
        // raises the overflow. Rounding comes first: 0.25 with factor 10 gives 2.5 and is stored
        // as 2.
        if (!(v >= -32768.0 && v <= 32767.0))
            overflow();
        return qint16(v);
    }
    if (code < 1 || code > 255)
        overflow();
    return qint16(quint16(0x8F00u + quint32(code)));
}

float AnalyserCodec::Getmeasfloat(float raw, qint32 &code)
{
    quint32 bits;
    std::memcpy(&bits, &raw, 4);
    // The upper two bytes decide and the second lowest is ignored, so a marker is recognised
    // whatever that byte holds. The lowest byte is the code.
    if ((bits >> 24) == 0x6F && ((bits >> 16) & 0xFF) == 0x80) {
        code = qint32(bits & 0xFF);
        return 0;
    }
    code = 0;
    return raw;
}

float AnalyserCodec::Getmeasint(qint16 raw, float factor, qint32 &code)
{
    const quint16 bits = quint16(raw);
    // The test is made on the unsigned pattern because a marker is negative as a qint16: raw
    // values from -28928 to -28673 count as markers. Other values are divided by the factor, so
    // 123 with factor 10 gives 12.3.
    if ((bits >> 8) == 0x8F) {
        code = qint32(bits & 0xFF);
        return 0;
    }
    code = 0;
    return float(raw) / factor;
}

QString AnalyserCodec::geterrorstring(qint32 code)
{
    static const char *const texts[16] = {
        "No Error",    "Calc. Error", "Cell Error",      "Probe Error",
        "Rj Error",    "Overrange",   "Underrange",      "--------",
        "Excluded",    "Numerical Error", "TC Error",    "TCell Error",
        "Zero Error",  "O2 Cell Error", "No measure",    "Not installed",
    };
    // The bounds are checked before the code is used as an index, since a marker can carry codes
    // up to 255 and the table ends at 15.
    if (code < 0 || code > 15)
        return QStringLiteral("Unknow Error");
    return QString::fromLatin1(texts[code]);
}

// ---- dates --------------------------------------------------------------

qint16 FullYear(quint8 yy)
{
    return qint16(yy < 98 ? 2000 + yy : 1900 + yy);
}

namespace {

// Division rounded down, for a positive b. C++ division rounds towards zero, which would give 0
// for -1 / 12; this gives -1, so the remainder the caller derives is never negative.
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
    // Month 0 gives years = -1 and m = 12, December of the year before; month 13 gives years = 1
    // and m = 1.
    const int m = int(month - 1 - 12 * years) + 1;
    // Starting from the first of the month keeps the QDate valid whatever the day is; day 31 of a
    // 28-day February becomes 3 March.
    QDate date = QDate(int(FullYear(yy) + years), m, 1).addDays(day - 1);
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 days = floorDiv(seconds, 86400);
    date = date.addDays(days);
    // Whole days are taken out first because QTime::addSecs wraps at midnight without changing the
    // date. The rest lies between 0 and 86399: hour 24 gives one day and rest 0.
    const qint64 rest = seconds - days * 86400;
    return QDateTime(date, QTime(0, 0).addSecs(int(rest)), Qt::UTC);
}
