// Frames and byte converters of the live link: request bytes, the checksum
// test, and the little-endian converters.
#include "analyser/livepackage.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace live;

namespace {

// fromHex skips characters that are not hex digits, so the expected frames can be written with
// spaces between the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The fields stand in the order of requestBytes' arguments, low command byte before high, which is
// also their order in the frame.
struct RequestCase {
    const char *name;
    quint8 typeId;
    quint8 cmdl;
    quint8 cmdh;
    const char *data;
    const char *bytes;
};

class RequestBytes : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestBytes, AreTheFrameOnTheLine)
{
    const RequestCase c = GetParam();
    EXPECT_EQ(requestBytes(c.typeId, c.cmdl, c.cmdh, hex(c.data)).toHex(' '),
              hex(c.bytes).toHex(' '));
}

// The last two bytes are 0xFFFF minus the sum of the bytes before them, low byte first. Identify
// sums to 0x02 + 0xFF + 0x5A = 0x15B, which gives 0xFEA4 and so A4 FE. CellRead shows the count,
// 07 00, in front of its seven data bytes.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestBytes,
    ::testing::Values(
        RequestCase{"Poll0300", 14, 0x00, 0x03, "", "02 00 0E 00 03 00 00 EC FF"},
        RequestCase{"Poll0101", 14, 0x01, 0x01, "", "02 00 0E 01 01 00 00 ED FF"},
        RequestCase{"Identify", 255, 0x00, 0x5A, "", "02 00 FF 00 5A 00 00 A4 FE"},
        RequestCase{"Firmware", 14, 0x01, 0x5A, "", "02 00 0E 01 5A 00 00 94 FF"},
        RequestCase{"AutozeroBegin", 14, 0x03, 0x82, "", "02 00 0E 03 82 00 00 6A FF"},
        RequestCase{"AutozeroEnd", 14, 0x03, 0x81, "", "02 00 0E 03 81 00 00 6B FF"},
        RequestCase{"CellRead", 14, 0x00, 0x5C, "00 4C000000 0100",
                    "02 00 0E 00 5C 07 00 00 4C 00 00 00 01 00 3F FF"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RequestBytesLimit, MoreThan255DataBytesIsAnOverflow)
{
    // The largest request accepted: 255 data bytes plus seven of header and two of checksum.
    EXPECT_EQ(requestBytes(14, 0, 0x5C, QByteArray(255, '\x01')).size(), 255 + 9);
    try {
        requestBytes(14, 0, 0x5C, QByteArray(256, '\x01'));
        FAIL() << "no overflow";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), kErrOverflow);
    }
}

// The checksum is passed in and not computed, so a test can build a frame with a wrong one. Fields
// not set here keep the defaults of Package.
Package withData(quint8 typeId, quint8 cmdh, const QByteArray &data, quint16 check)
{
    Package p;
    p.start = 0x02;
    p.typeId = typeId;
    p.cmdh = cmdh;
    p.countLow = quint8(data.size());
    p.data = data;
    p.checksumLow = quint8(check & 0xFF);
    p.checksumHigh = quint8(check >> 8);
    return p;
}

TEST(Checksum, UsesTheWhole16BitSum)
{
    // Type 14, command 8A00, 120 data bytes of 0xC8: the sum is far above 255.
    const QByteArray data(120, '\xC8');
    // Comes to 24274, or 0x5ED2, so the right checksum is 0xA12D.
    const quint32 sum = 0x02 + 0x0E + 0x8A + 120 + 120 * 0xC8;
    const quint16 right = quint16(0xFFFF - (sum & 0xFFFF));
    EXPECT_TRUE(checksum(withData(14, 0x8A, data, right)));
    // Flips one bit of the high byte, then one of the low byte: a test that compared only half of
    // the checksum would let one of these two through.
    EXPECT_FALSE(checksum(withData(14, 0x8A, data, quint16(right ^ 0x0100))));
    EXPECT_FALSE(checksum(withData(14, 0x8A, data, quint16(right ^ 0x0001))));
    EXPECT_EQ(SizeOFOne(withData(14, 0x8A, data, right)), 120);
    EXPECT_EQ(SizeOFOne(Package()), 0);
}

TEST(Converters, ReadLittleEndian)
{
    const QByteArray ones = hex("FFFFFFFF");
    EXPECT_EQ(bytesToLong(ones), -1);
    EXPECT_EQ(bytesToUnsigned(ones), Q_INT64_C(4294967295));
    EXPECT_EQ(bytesToWord(hex("3412")), 4660);
    EXPECT_EQ(bytesToWord(hex("FFFF")), 65535);
    EXPECT_EQ(bytesToLong(hex("D8010000")), 472);
    EXPECT_EQ(bytesToLong(hex("00000080")), std::numeric_limits<qint32>::min());
    EXPECT_EQ(bytesToSingle(hex("0000803F")), 1.0f);
    // The second argument is the offset of the first byte read; the leading AA is stepped over.
    EXPECT_EQ(bytesToSingle(hex("AA0000C8C1"), 1), -25.0f);
}

TEST(Converters, ReadingPastTheEndIsRefused)
{
    // The unary plus turns each lambda into a plain function pointer, giving the list one element
    // type. The reads fail in different ways: too few bytes for a single, a word starting on the
    // last byte, and a negative offset.
    for (const auto &read : {+[] { bytesToSingle(QByteArray::fromHex("000000"), 0); },
                             +[] { bytesToWord(QByteArray::fromHex("0000"), 1); },
                             +[] { bytesToUnsigned(QByteArray::fromHex("00000000"), -1); }}) {
        try {
            read();
            ADD_FAILURE() << "read past the end";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), kErrSubscript);
        }
    }
}

struct ToBytesCase {
    qint32 value;
    const char *asLong; // nullptr: not a long case
    const char *asInt;  // nullptr: overflow
};

TEST(Converters, WriteLittleEndian)
{
    const ToBytesCase cases[] = {
        {472, "D8010000", "D801"},  {65536, "00000100", nullptr}, {-1, "FFFFFFFF", "FFFF"},
        {65535, "FFFF0000", "FFFF"}, {-65536, "0000FFFF", "0000"}, {-65537, "FFFFFEFF", nullptr},
        {0, "00000000", "0000"},
    };
    // intToBytes keeps the low 16 bits but accepts only -65536 to 65535: -65536 still gives 0000,
    // while one step further on either side throws.
    for (const ToBytesCase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(longToBytes(c.value).toHex(), hex(c.asLong).toHex());
        if (c.asInt) {
            EXPECT_EQ(intToBytes(c.value).toHex(), hex(c.asInt).toHex());
        } else {
            EXPECT_THROW(intToBytes(c.value), platform::Error);
        }
    }
}

} // namespace
