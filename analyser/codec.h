#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The byte codec of the analyser's memory and requests: values of a few
// types in little-endian byte buffers, texts one byte per character, the
// coded measure values that carry an error code instead of a value, and the
// analyser's dates. Every reader and writer of analyser bytes uses it (the
// protocol object, the record decoders, the image builder, the evaluation);
// none of it depends on a model or a link.

// Data types of the buffer codec. Multi-byte values are little-endian.
enum buffdatatype : qint32 {
    dtbyte = 0,      // unsigned 8-bit, read back as quint8
    dtchar = 1,      // signed 8-bit, read back as qint16
    dtword = 2,      // unsigned 16-bit, read back as qint32
    dtint = 3,       // signed 16-bit, read back as qint16
    dtdword = 4,     // unsigned 32-bit, read back as qint64
    dtlong = 5,      // signed 32-bit, read back as qint32
    dtsingle = 6,    // IEEE 754 single, read back as float
    dtstring = 7,    // one byte per character (Windows-1252), read back as QString
    dtbytearray = 8, // bytes as they are, read back as QByteArray
};

// The codec's members carry the names the protocol object gives them
// (KelvraGen derives from this class, so KelvraGen::Getmeasfloat is the same
// function).
class AnalyserCodec {
public:
    // ---- buffer codec ---------------------------------------------------
    // Appends the encoded value; returns the bytes appended (0 for an
    // unknown type). A value that does not fit its type raises an overflow
    // and appends nothing.
    static qint16 Appendinbuffer(QByteArray &buffer, const QVariant &value, qint32 type);
    // Writes the encoded value from the position on without growing the
    // buffer, advances the position and returns the bytes written. Writing
    // past the end raises an index error and writes nothing.
    static qint16 Putinbuffer(QByteArray &buffer, qint64 &position, const QVariant &value,
                              qint32 type);
    // Decodes the value of the type at the position (length: characters of a
    // text, bytes of an array). A read past the end raises an index error;
    // an unknown type gives an empty QVariant.
    static QVariant Getfrombuffer(const QByteArray &buffer, qint32 type, qint64 position,
                                  qint16 length = 0);
    // The same, and the position moves past the value.
    static QVariant Getfrombufferinc(const QByteArray &buffer, qint32 type, qint64 &position,
                                     qint16 length = 0);
    // Bit `bit` (0 the least significant) of a byte, a 32-bit value holding
    // 0 to 65535, or a 64-bit value taken as unsigned 32-bit; values of other
    // kinds have no bits set.
    static qint16 Getbit(const QVariant &value, quint8 bit);
    // Direction 0: the analyser's text up to its first NUL, cut to length
    // (0: not cut). Any other direction: the text for the analyser, with a
    // NUL, padded with blanks and cut to length (0: text and NUL).
    static QString TranslateString(const QString &text, qint32 direction, qint16 length);

    // ---- coded measure values -------------------------------------------
    // Float form: a single, or for error code 1 to 255 the marker pattern
    // 0x6F80FF00 + code. Integer form: value x factor rounded half to even,
    // or the marker pattern 0x8F00 + code.
    static float Compilemeasfloat(float value, qint32 code);
    static qint16 Compilemeasint(float value, float factor, qint32 code);
    // The value of a coded measure, 0 with its error code for a marker.
    static float Getmeasfloat(float raw, qint32 &code);
    static float Getmeasint(qint16 raw, float factor, qint32 &code);
    // The fixed English text of an error code ("Unknow Error" outside 0-15).
    static QString geterrorstring(qint32 code);

    // ---- error numbers the codec and the requests raise ------------------
    static constexpr qint32 ErrInvalidCall = 5;
    static constexpr qint32 ErrOverflow = 6;
    static constexpr qint32 ErrSubscript = 9;
    static constexpr qint32 ErrTypeMismatch = 13;
    static constexpr qint32 ErrNoObject = 91;
};

// Texts of the analyser (one byte per character, Windows-1252) and back;
// characters the code page lacks become "?".
QString analyserText(const QByteArray &bytes);
QByteArray analyserBytes(const QString &text);

// The year of a two-digit year byte: 2000 + yy below 98, else 1900 + yy.
qint16 FullYear(quint8 yy);

// A date and time from the analyser's bytes, computed with carry as date
// arithmetic does (month 13 is January of the next year, day 0 the last day
// of the month before, hour 24 the next day). The value is a wall-clock time
// without a zone, held in UTC so that no daylight-saving rule moves it.
QDateTime analyserDateTime(quint8 yy, int month, int day, int hour, int minute, int second = 0);
