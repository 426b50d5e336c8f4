/*
 * Pins down the analyser protocol class at three levels: the model table behind its factory, the
 * codec that turns values into bytes and back, and the requests it sends. Model and codec tests
 * need no link, while the request tests attach a recording control, make a call and compare the
 * command and payload bytes that arrived. Bytes are written as hex text, and errors are checked by
 * number through one helper. Several failing calls are also checked for what they leave behind,
 * since buffers, positions and results must stay unchanged.
 */
#include "analyser/kelvragen.h"
#include "analyser/quilinklink.h"
#include "platform/error.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Gives bytes the form of the literals in the tests, upper case with blanks, so that a mismatch
// can be read in the failure message.
std::string show(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// Lets floats be compared by their bits: the copy converts nothing, so a marker's pattern comes
// out exactly as stored.
quint32 bitsOf(float f)
{
    quint32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The error number a call raises, 0 when it raises nothing.
template <typename F>
qint32 raised(F &&call)
{
    // Only platform::Error is caught; another exception goes on to the test and fails it.
    try {
        call();
    } catch (const platform::Error &e) {
        return e.number();
    }
    return 0;
}

// ---- model table --------------------------------------------------------

TEST(KelvraModels, EveryTypeCodeHasItsRowAndOthersHaveNone)
{
    struct Row {
        int code;
        const char *cls;
        const char *name;
        qint64 size;
        AnalyserFamily family;
    };
    const Row expected[] = {
        {10, "KvrCuskprot", "Kelvra Cusk", 16384, AnalyserFamily::First},
        {11, "KvrEskelprot", "Kelvra Eskel", 16384, AnalyserFamily::First},
        {12, "KvrFennprot", "Orvane Fenn", 589823, AnalyserFamily::Second},
        {13, "KvrGoskprot", "Pellan Gosk", 589823, AnalyserFamily::Second},
        {14, "KvrBremprot", "Kelvra Brem", 65535, AnalyserFamily::First},
        {15, "KvrAmselprot", "Kelvra Amsel", 65536, AnalyserFamily::First},
        {16, "KvrDovo", "Kelvra Dovo", 16384, AnalyserFamily::First},
        {19, "KvrDovo_T", "Kelvra Dovo Tarn", 16384, AnalyserFamily::First},
    };
    ASSERT_EQ(kelvraModels().size(), qsizetype(std::size(expected)));
    for (const Row &r : expected) {
        SCOPED_TRACE(r.code);
        const auto k = KelvraGen::create(quint8(r.code));
        ASSERT_TRUE(k);
        EXPECT_EQ(k->Instrument_ID(), r.code);
        EXPECT_STREQ(k->model().className, r.cls);
        EXPECT_EQ(k->Instrument_Name(), QString::fromLatin1(r.name));
        EXPECT_EQ(k->Measuresector_size(), r.size);
        EXPECT_EQ(k->family(), r.family);
        EXPECT_EQ(analyserFamily(quint8(r.code)), r.family);
        // Constants every model shares.
        EXPECT_TRUE(k->Use_Infrared());
        EXPECT_EQ(k->Calibsector_size(), 2048);
        EXPECT_EQ(k->Configsector_size(), 2048);
        EXPECT_EQ(k->Tagsector_size(), 16384);
        EXPECT_EQ(k->getoffsFORMULATYPEFROMCOMB(), 62);
        EXPECT_EQ(k->MaxTagsinSector(), 40);
        EXPECT_EQ(k->TotalTagsinSector(), 60);
    }
    // Codes around the known ones and the gap at 17 and 18. The factory gives null for them, yet
    // the family lookup answers First instead of failing.
    for (int code : {0, 1, 9, 17, 18, 20, 255}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(KelvraGen::create(quint8(code)));
        EXPECT_EQ(analyserFamily(quint8(code)), AnalyserFamily::First);
    }
}

TEST(KelvraModels, TheLiveWindowsFactsComeFromTheTable)
{
    struct Row {
        int code;
        bool extended;
        int firmwareReply;
        std::optional<float> firmware;
        bool speedAndAux;
    };
    const Row rows[] = {
        {10, false, 7, 10.6f, false}, {11, false, 7, 6.4f, false},
        {12, true, 6, std::nullopt, true}, {13, true, 6, std::nullopt, true},
        {14, false, 6, 5.6f, true}, {15, false, 6, std::nullopt, true},
        {16, false, 6, std::nullopt, true}, {19, false, 6, std::nullopt, true},
        // Codes without a model.
        {0, false, 6, std::nullopt, true}, {255, false, 6, std::nullopt, true},
    };
    // The lookups go by the code alone, so codes without a model get an answer too, the same
    // defaults for 0 and 255.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(usesExtendedLiveSet(quint8(r.code)), r.extended);
        EXPECT_EQ(firmwareReplyLengthOf(quint8(r.code)), r.firmwareReply);
        EXPECT_EQ(minimumLiveFirmwareOf(quint8(r.code)), r.firmware);
        EXPECT_EQ(recordsSpeedAndAuxValues(quint8(r.code)), r.speedAndAux);
    }
}

TEST(KelvraModels, ConfigurationOffsetsFollowTheFamily)
{
    const auto first = KelvraGen::create(11);
    const auto second = KelvraGen::create(12);
    // In the first family cells 7 and 9 share the place of cell 5, and cells 8 and 10 that of cell
    // 6. The second family gives each cell its own, 66 bytes apart from cell 4 on.
    const int firstCells[] = {76, 142, 208, 340, 406, 472, 406, 472, 406, 472};
    const int secondCells[] = {76, 142, 208, 340, 406, 472, 538, 604, 670, 736};
    for (int cell = 1; cell <= 10; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(first->CellCodeOffset(cell), firstCells[cell - 1]);
        EXPECT_EQ(second->CellCodeOffset(cell), secondCells[cell - 1]);
    }
    EXPECT_EQ(first->AuxDecimalsOffset(0), 1149);
    EXPECT_EQ(first->AuxDecimalsOffset(1), 1189);
    EXPECT_EQ(second->AuxDecimalsOffset(0), 1169);
    EXPECT_EQ(second->AuxDecimalsOffset(1), 1209);
    EXPECT_EQ(KelvraGen::AuxUnitOffset(1), 1198);
    EXPECT_EQ(KelvraGen::AuxRecordOffset(1), 1208);
    EXPECT_EQ(KelvraGen::AuxZeroOffset(1), 1702);
    EXPECT_EQ(KelvraGen::AuxGainOffset(0), 1706);
    // The end of the last fuel slot: 412 + 10 * 68 = 1092.
    EXPECT_EQ(KelvraGen::FuelSlotOffset(9) + KelvraGen::FuelSlotSize, 1092);
}

// ---- encoding -----------------------------------------------------------

struct EncodeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    QVariant value;
    qint32 type;
    const char *bytes;
};

class Encoding : public ::testing::TestWithParam<EncodeCase> {};

// Append must keep the byte already there, and Put must change just its own stretch. The marker
// bytes AA and 55 next to the expected ones show a stray write, and the position must end right
// behind the last byte written.
TEST_P(Encoding, AppendAndPutWriteTheSameBytes)
{
    const EncodeCase &c = GetParam();
    const QByteArray expected = hex(c.bytes);

    QByteArray appended = hex("AA");
    EXPECT_EQ(KelvraGen::Appendinbuffer(appended, c.value, c.type), expected.size());
    EXPECT_EQ(show(appended), show(hex("AA") + expected));

    QByteArray put(expected.size() + 2, char(0x55));
    qint64 pos = 1;
    EXPECT_EQ(KelvraGen::Putinbuffer(put, pos, c.value, c.type), expected.size());
    EXPECT_EQ(pos, 1 + expected.size());
    EXPECT_EQ(show(put), show(hex("55") + expected + hex("55")));
}

// Numbers go low byte first, so 392, which is 0x188, gives 88 01 00 00. Halves round to the even
// neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Words and double words take negatives by
// wrapping, -1 as a word being FF FF. Text becomes Windows-1252, where the euro sign is 80, and a
// character it lacks becomes 3F, a question mark.
INSTANTIATE_TEST_SUITE_P(
    Codec, Encoding,
    ::testing::Values(
        EncodeCase{"byte", 255, dtbyte, "FF"},
        EncodeCase{"byteHalfToEven", 2.5, dtbyte, "02"},
        EncodeCase{"byteHalfUp", 3.5, dtbyte, "04"},
        EncodeCase{"charNegative", -1, dtchar, "FF"},
        EncodeCase{"charLow", -128, dtchar, "80"},
        EncodeCase{"wordNegativeWraps", -1, dtword, "FF FF"},
        EncodeCase{"word", 0x1234, dtword, "34 12"},
        EncodeCase{"intNegativeHalf", -2.5, dtint, "FE FF"},
        EncodeCase{"dword", 392, dtdword, "88 01 00 00"},
        EncodeCase{"dwordNegativeWraps", -2, dtdword, "FE FF FF FF"},
        EncodeCase{"dwordFromInt64", qint64(4294967295LL), dtdword, "FF FF FF FF"},
        EncodeCase{"long", -2147483648.0, dtlong, "00 00 00 80"},
        EncodeCase{"charHigh", 127, dtchar, "7F"},
        EncodeCase{"intHigh", 32767, dtint, "FF 7F"},
        EncodeCase{"intLow", -32768, dtint, "00 80"},
        EncodeCase{"longHigh", 2147483647.0, dtlong, "FF FF FF 7F"},
        EncodeCase{"single", 1.0f, dtsingle, "00 00 80 3F"},
        EncodeCase{"singleNegative", -2.5, dtsingle, "00 00 20 C0"},
        EncodeCase{"stringAnsi", QString::fromUtf8("Aé€’"), dtstring, "41 E9 80 92"},
        EncodeCase{"stringUnmapped", QString::fromUtf8("a\u4E2D"), dtstring, "61 3F"},
        EncodeCase{"stringWithNul", QString::fromLatin1("ab\0c", 4), dtstring, "61 62 00 63"},
        EncodeCase{"bytes", hex("00 FF 10"), dtbytearray, "00 FF 10"},
        EncodeCase{"unknownType", 5, 9, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A value is checked after rounding, so 32767.5 becomes 32768 and is refused as an int. The
// unsigned byte takes no negative number, though word and double word wrap theirs; NaN counts as
// an overflow too.
TEST(Codec, ValuesThatDoNotFitRaiseAnOverflowAndWriteNothing)
{
    struct Case {
        QVariant value;
        qint32 type;
    };
    const Case cases[] = {
        {300, dtbyte},          {-1, dtbyte},         {256, dtchar},
        {-257, dtchar},         {65536, dtword},      {-65537, dtint},
        {4294967296.0, dtdword}, {-4294967297.0, dtlong}, {1e39, dtsingle},
        {std::nan(""), dtword},
        // Signed types take their two's complement range only.
        {128, dtchar},          {-129, dtchar},       {255, dtchar},
        {32768, dtint},         {-32769, dtint},      {65535, dtint},
        {-65536, dtint},        {32767.5, dtint},
        {2147483648.0, dtlong}, {-2147483649.0, dtlong}, {4294967295.0, dtlong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " as type " + std::to_string(c.type));
        // Five bytes leave room for the widest number, so the overflow cannot be mistaken for a
        // lack of space.
        QByteArray buffer = hex("01 02 03 04 05");
        EXPECT_EQ(raised([&] { KelvraGen::Appendinbuffer(buffer, c.value, c.type); }),
                  KelvraGen::ErrOverflow);
        qint64 pos = 0;
        EXPECT_EQ(raised([&] { KelvraGen::Putinbuffer(buffer, pos, c.value, c.type); }),
                  KelvraGen::ErrOverflow);
        EXPECT_EQ(pos, 0);
        EXPECT_EQ(show(buffer), "01 02 03 04 05");
    }
    QByteArray buffer;
    EXPECT_EQ(raised([&] { KelvraGen::Appendinbuffer(buffer, QStringLiteral("x"), dtword); }),
              KelvraGen::ErrTypeMismatch);
}

TEST(Codec, PutPastTheEndRaisesAnIndexErrorAndWritesNothing)
{
    QByteArray buffer = hex("00 00 00");
    qint64 pos = 1;
    EXPECT_EQ(raised([&] { KelvraGen::Putinbuffer(buffer, pos, 1, dtdword); }),
              KelvraGen::ErrSubscript);
    pos = -1;
    EXPECT_EQ(raised([&] { KelvraGen::Putinbuffer(buffer, pos, 1, dtbyte); }),
              KelvraGen::ErrSubscript);
    EXPECT_EQ(show(buffer), "00 00 00");
    pos = 1;
    EXPECT_EQ(KelvraGen::Putinbuffer(buffer, pos, 0x0102, dtword), 2); // fits exactly
    EXPECT_EQ(show(buffer), "00 02 01");
    pos = 0;
    EXPECT_EQ(KelvraGen::Putinbuffer(buffer, pos, 7, 42), 0); // unknown type: no move
    EXPECT_EQ(pos, 0);
}

// ---- decoding -----------------------------------------------------------

TEST(Codec, DecodesEveryTypeIntoItsValueKindAndAdvances)
{
    struct Case {
        qint32 type;
        const char *bytes;
        // Counts for text and byte arrays; the numeric types have a fixed width and pass 0.
        qint16 length;
        QVariant expected;
        // Checked on its own, as QVariant counts equal numbers of different types as equal.
        // Unsigned word and double word need the next wider type: 65534 does not fit 16 signed
        // bits.
        QMetaType::Type kind;
        qint64 advance;
    };
    const Case cases[] = {
        {dtbyte, "FE", 0, QVariant::fromValue(quint8(254)), QMetaType::UChar, 1},
        {dtchar, "80", 0, QVariant::fromValue(qint16(-128)), QMetaType::Short, 1},
        {dtword, "FE FF", 0, QVariant::fromValue(qint32(65534)), QMetaType::Int, 2},
        {dtint, "FE FF", 0, QVariant::fromValue(qint16(-2)), QMetaType::Short, 2},
        {dtdword, "FF FF FF FF", 0, QVariant::fromValue(qint64(4294967295LL)), QMetaType::LongLong, 4},
        {dtlong, "FF FF FF FF", 0, QVariant::fromValue(qint32(-1)), QMetaType::Int, 4},
        {dtsingle, "00 00 20 C0", 0, QVariant::fromValue(-2.5f), QMetaType::Float, 4},
        {dtstring, "41 42 00 43 E9 80", 6, QString::fromUtf16(u"AB\0C\u00E9\u20AC", 6), QMetaType::QString, 6},
        {dtbytearray, "01 02 03", 3, hex("01 02 03"), QMetaType::QByteArray, 3},
        {dtbytearray, "", 0, QByteArray(), QMetaType::QByteArray, 0},
        {12, "01", 1, QVariant(), QMetaType::UnknownType, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " bytes " + c.bytes);
        // A byte of 99 on each side shows a read that starts early or runs on.
        const QByteArray buffer = hex("99") + hex(c.bytes) + hex("99");
        const QVariant v = KelvraGen::Getfrombuffer(buffer, c.type, 1, c.length);
        EXPECT_EQ(v.typeId(), int(c.kind));
        EXPECT_EQ(v, c.expected);
        qint64 pos = 1;
        // The advancing read must give the same value and move on by the bytes consumed; an
        // unknown type gives an empty value and no move.
        EXPECT_EQ(KelvraGen::Getfrombufferinc(buffer, c.type, pos, c.length), c.expected);
        EXPECT_EQ(pos, 1 + c.advance);
    }
}

TEST(Codec, ReadingPastTheEndRaisesAnIndexError)
{
    // Four bytes, so a word at 3 lacks one byte, as does a string of 3 at position 2. A negative
    // position or length is refused likewise, and the position stays where it was.
    const QByteArray buffer = hex("01 02 03 04");
    const struct {
        qint32 type;
        qint64 pos;
        qint16 length;
    } cases[] = {{dtbyte, 4, 0}, {dtword, 3, 0}, {dtsingle, 1, 0}, {dtdword, -1, 0},
                 {dtstring, 2, 3}, {dtbytearray, 0, 5}, {dtstring, 0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.pos));
        qint64 pos = c.pos;
        EXPECT_EQ(raised([&] { KelvraGen::Getfrombufferinc(buffer, c.type, pos, c.length); }),
                  KelvraGen::ErrSubscript);
        EXPECT_EQ(pos, c.pos);
    }
}

// The value's type decides how many bits it has: 8 for quint8, 16 for qint32 and 32 for qint64,
// the types in which the decoder returns byte, word and double word. A bit beyond that width reads
// as 0, so bit 8 of 0xFF is 0.
TEST(Codec, GetbitReadsBytesWordsAndDoubleWords)
{
    struct Case {
        QVariant value;
        int bit;
        int expected;
    };
    const Case cases[] = {
        {QVariant::fromValue(quint8(0x80)), 7, 1},
        {QVariant::fromValue(quint8(0x80)), 6, 0},
        {QVariant::fromValue(quint8(0xFF)), 8, 0},
        {QVariant::fromValue(qint32(256)), 8, 1},
        {QVariant::fromValue(qint32(256)), 0, 0},
        {QVariant::fromValue(qint32(65535)), 15, 1},
        {QVariant::fromValue(qint32(65535)), 16, 0},
        {QVariant::fromValue(qint64(0x80000000LL)), 31, 1},
        {QVariant::fromValue(qint64(-1)), 31, 1}, // taken as unsigned 32-bit
        {QVariant::fromValue(qint16(-1)), 3, 0},  // a 16-bit value has no bits here
        {QVariant::fromValue(1.0f), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " bit " + std::to_string(c.bit));
        EXPECT_EQ(KelvraGen::Getbit(c.value, quint8(c.bit)), c.expected);
    }
    // A qint32 stands for an unsigned word here, so 65536 and -1 are out of its range.
    EXPECT_EQ(raised([] { KelvraGen::Getbit(QVariant::fromValue(qint32(65536)), 0); }),
              KelvraGen::ErrOverflow);
    EXPECT_EQ(raised([] { KelvraGen::Getbit(QVariant::fromValue(qint32(-1)), 0); }),
              KelvraGen::ErrOverflow);
    // Bit 32 is an error even for a byte, where bit 8 merely reads 0.
    EXPECT_EQ(raised([] { KelvraGen::Getbit(QVariant::fromValue(quint8(1)), 32); }),
              KelvraGen::ErrSubscript);
}

// Direction 0 turns analyser text into program text; 1 and 7 both go the other way. There the text
// gets a NUL, then blanks up to the length: ABC in 6 is three letters, NUL and two blanks. The cut
// comes last, so a text of 20 letters in 18 loses its NUL. Length 0 means neither cut nor padding.
TEST(Codec, TranslateStringBetweenProgramAndAnalyserTexts)
{
    const QChar nul(0);
    struct Case {
        QString text;
        int direction;
        int length;
        QString expected;
    };
    const Case cases[] = {
        // From the analyser: up to the first NUL, then cut.
        {QStringLiteral("AB") + nul + QStringLiteral("CD"), 0, 16, QStringLiteral("AB")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQR"), 0, 16, QStringLiteral("ABCDEFGHIJKLMNOP")},
        {QStringLiteral("ABC"), 0, 0, QStringLiteral("ABC")},
        {QString(), 0, 6, QString()},
        // To the analyser: NUL, blanks, cut.
        {QStringLiteral("ABC"), 1, 6, QStringLiteral("ABC") + nul + QStringLiteral("  ")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 1, 18, QStringLiteral("ABCDEFGHIJKLMNOPQR")},
        {QStringLiteral("ABCDE"), 1, 6, QStringLiteral("ABCDE") + nul},
        {QStringLiteral("ABC"), 7, 0, QStringLiteral("ABC") + nul},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " direction " + std::to_string(c.direction));
        EXPECT_EQ(KelvraGen::TranslateString(c.text, c.direction, qint16(c.length)), c.expected);
    }
}

// ---- coded measure values -----------------------------------------------

TEST(CodedValues, FloatMarkersCarryTheErrorCode)
{
    // An error code takes the place of the value: 6F 80 FF followed by the code, so 12.5 is lost
    // and 3 gives 0x6F80FF03. Code 0 means no error and keeps the value.
    EXPECT_EQ(bitsOf(KelvraGen::Compilemeasfloat(12.5f, 3)), 0x6F80FF03u);
    EXPECT_EQ(bitsOf(KelvraGen::Compilemeasfloat(12.5f, 255)), 0x6F80FFFFu);
    EXPECT_EQ(KelvraGen::Compilemeasfloat(12.5f, 0), 12.5f);
    for (int code : {-1, 256})
        EXPECT_EQ(raised([&] { KelvraGen::Compilemeasfloat(1, code); }), KelvraGen::ErrOverflow);

    qint32 code = -1;
    EXPECT_EQ(KelvraGen::Getmeasfloat(KelvraGen::Compilemeasfloat(12.5f, 3), code), 0.0f);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(KelvraGen::Getmeasfloat(12.5f, code), 12.5f);
    EXPECT_EQ(code, 0);
    // The byte between the marker bytes and the code is not examined.
    const quint32 pattern = 0x6F801207u;
    float raw;
    std::memcpy(&raw, &pattern, 4);
    EXPECT_EQ(KelvraGen::Getmeasfloat(raw, code), 0.0f);
    EXPECT_EQ(code, 7);
}

TEST(CodedValues, IntegerFormRoundsHalfToEvenAndCarriesMarkers)
{
    struct Case {
        float value;
        float factor;
        int expected;
    };
    // 0.25 times 10 is 2.5 and goes to 2, the even neighbour. The ends of the 16-bit range are
    // still accepted; one step above, 3276.8 times 10, overflows.
    const Case cases[] = {{2.5f, 10, 25}, {0.25f, 10, 2}, {-0.25f, 10, -2},
                          {-3276.8f, 10, -32768}, {3276.7f, 10, 32767}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KelvraGen::Compilemeasint(c.value, c.factor, 0), c.expected);
    }
    EXPECT_EQ(raised([] { KelvraGen::Compilemeasint(3276.8f, 10, 0); }), KelvraGen::ErrOverflow);
    // The high byte 0x8F marks an error and the low byte holds its code; the value 99 plays no
    // part.
    EXPECT_EQ(quint16(KelvraGen::Compilemeasint(99, 10, 5)), 0x8F05);

    qint32 code = -1;
    EXPECT_EQ(KelvraGen::Getmeasint(qint16(quint16(0x8F05)), 10, code), 0.0f);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(KelvraGen::Getmeasint(25, 10, code), 2.5f);
    EXPECT_EQ(code, 0);
    // Every value whose high byte is 0x8F is a marker.
    for (int raw = -28928; raw <= -28673; ++raw) {
        // -28928 is 0x8F00, so adding 28928 leaves the low byte: 0x8F05 is -28923 and gives 5.
        KelvraGen::Getmeasint(qint16(raw), 10, code);
        ASSERT_EQ(code, (raw + 28928)) << raw;
    }
    // The neighbours on both sides, 0x8EFF and 0x9000, are plain values.
    KelvraGen::Getmeasint(-28929, 10, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(KelvraGen::Getmeasint(-28672, 1, code), -28672.0f);
    EXPECT_EQ(code, 0);
}

TEST(CodedValues, ErrorTexts)
{
    const char *texts[] = {"No Error",    "Calc. Error",     "Cell Error",  "Probe Error",
                           "Rj Error",    "Overrange",       "Underrange",  "--------",
                           "Excluded",    "Numerical Error", "TC Error",    "TCell Error",
                           "Zero Error",  "O2 Cell Error",   "No measure",  "Not installed"};
    for (int code = 0; code < 16; ++code)
        EXPECT_EQ(KelvraGen::geterrorstring(code), QString::fromLatin1(texts[code])) << code;
    for (int code : {-1, 16, 255})
        EXPECT_EQ(KelvraGen::geterrorstring(code), QStringLiteral("Unknow Error")) << code;
}

// ---- requests -------------------------------------------------------------

// A control that records what the protocol object sends and answers from
// what the test put in.
class RecordingLink : public QuilinkLink {
public:
    struct Sent {
        bool write;
        quint8 addr, cmdh, cmdl;
        QByteArray data;
    };
    QList<Sent> sent;
    QByteArray reply;
    qint32 result = 0;

    qint32 Defineflow(quint8, quint8) override { return 0; }
    qint32 Releaseflow(quint8) override { return 0; }
    qint32 SendFrame(quint8 a, quint8 h, quint8 l, const QByteArray &d) override
    {
        sent.append({false, a, h, l, d});
        return result;
    }
    qint32 SendTXFrame_wresponse(quint8 a, quint8 h, quint8 l, const QByteArray &d) override
    {
        sent.append({true, a, h, l, d});
        return result;
    }
    QByteArray LastRcvFrame() const override { return reply; }
};

// Links an analyser of type 11 to the recording control before each test. k is declared after link
// and so destroyed first, which means its control outlives it.
class Requests : public ::testing::Test {
protected:
    void SetUp() override { k->linktoquilinkctrl(&link); }
    void expectSent(bool write, int addr, int cmdh, int cmdl, const char *data)
    {
        // Exactly one request must have gone out. Clearing the list afterwards lets the next call
        // in the same test be checked alone; on a wrong count the helper returns early and the
        // list keeps its entries.
        ASSERT_EQ(link.sent.size(), 1);
        const RecordingLink::Sent &s = link.sent.first();
        EXPECT_EQ(s.write, write);
        EXPECT_EQ(s.addr, addr);
        EXPECT_EQ(s.cmdh, cmdh);
        EXPECT_EQ(s.cmdl, cmdl);
        EXPECT_EQ(show(s.data), show(hex(data)));
        link.sent.clear();
    }
    RecordingLink link;
    std::unique_ptr<KelvraGen> k = KelvraGen::create(11);
};

// These commands share the first byte DF and differ in the second; ending a transaction sends no
// data.
TEST_F(Requests, ModeAndWriteTransactionCommands)
{
    EXPECT_EQ(k->SetRemLoc(0, 1), 0);
    expectSent(true, 0, 0xDF, 0x02, "01");
    k->SetRemLoc(7, 0);
    expectSent(true, 7, 0xDF, 0x02, "00");
    k->StartWriteTransaction(0, 2);
    expectSent(true, 0, 0xDF, 0x01, "02");
    k->EndWriteTransaction(0);
    expectSent(true, 0, 0xDF, 0x00, "");
}

TEST_F(Requests, MemoryReadAndWrite)
{
    link.reply = hex("2C 01");
    QByteArray data = hex("EE");
    EXPECT_EQ(k->ReadfromRelativeDevice(0, KelvraGen::Configuration, 392, 2, data), 0);
    // The payload is the sector, the offset in four bytes and the length in two, low byte first:
    // 392 is 88 01 00 00 and 2 is 02 00.
    expectSent(false, 0, 0x5C, 0x00, "01 88 01 00 00 02 00");
    EXPECT_EQ(show(data), "2C 01");

    // A failed request leaves the data as they were.
    link.result = -2147220992;
    data = hex("EE");
    // The link's result is passed on as it came, and the 2C 01 still lying in reply must not be
    // copied.
    EXPECT_EQ(k->ReadfromRelativeDevice(0, KelvraGen::Tags, 16352, 32, data), -2147220992);
    expectSent(false, 0, 0x5C, 0x00, "02 E0 3F 00 00 20 00");
    EXPECT_EQ(show(data), "EE");

    link.result = 0;
    k->WritetoRelativeDevice(3, KelvraGen::Tags, 1024, hex("55 01 41"));
    // A write carries no length: the data follow the offset at once, and 1024 is 00 04 00 00.
    expectSent(true, 3, 0xDC, 0x00, "02 00 04 00 00 55 01 41");
    k->WritetoRelativeDevice(0, KelvraGen::Tags, -1, QByteArray()); // counts from 2^32
    expectSent(true, 0, 0xDC, 0x00, "02 FF FF FF FF");
}

// Day, month, year within the century, hour and minute go out as plain binary bytes, so 2008 is 08
// and 1999 is 63; the seconds, 59 here, are left off.
TEST_F(Requests, ClockWriteAndRead)
{
    k->WriteRTCClock(0, QDateTime(QDate(2008, 3, 5), QTime(14, 7, 59)));
    expectSent(true, 0, 0xDE, 0x00, "05 03 08 0E 07");
    k->WriteRTCClock(0, QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
    expectSent(true, 0, 0xDE, 0x00, "1F 0C 63 00 00");

    struct Case {
        const char *reply;
        QDateTime expected;
    };
    // The century is worked out from the year byte: 0x62 is 98 and gives 1998, while 0x61 is 97
    // and gives 2097. A sixth byte is ignored, and the time is returned as UTC.
    const Case cases[] = {
        {"1F 0C 62 17 3B", QDateTime(QDate(1998, 12, 31), QTime(23, 59), Qt::UTC)},
        {"0A 01 05 00 00", QDateTime(QDate(2005, 1, 10), QTime(0, 0), Qt::UTC)},
        {"01 01 61 00 00", QDateTime(QDate(2097, 1, 1), QTime(0, 0), Qt::UTC)},
        {"01 02 03 04 05 06", QDateTime(QDate(2003, 2, 1), QTime(4, 5), Qt::UTC)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        link.reply = hex(c.reply);
        QDateTime when;
        EXPECT_EQ(k->ReadRTCClock(0, when), 0);
        expectSent(false, 0, 0x5E, 0x00, "");
        EXPECT_EQ(when, c.expected);
    }

    // With two of the five bytes missing the read fails, and the caller's time must not be half
    // filled.
    link.reply = hex("01 02 03");
    QDateTime when(QDate(2020, 1, 1), QTime(1, 1));
    EXPECT_EQ(raised([&] { k->ReadRTCClock(0, when); }), KelvraGen::ErrSubscript);
    EXPECT_EQ(when, QDateTime(QDate(2020, 1, 1), QTime(1, 1)));
}

// Requests need a control and must raise ErrNoObject without one, while the codec functions are
// static and need no link.
TEST(RequestsWithoutControl, FailWithoutSendingAndTheCodecStillWorks)
{
    const auto k = KelvraGen::create(10);
    QByteArray data;
    QDateTime when;
    EXPECT_EQ(raised([&] { k->SetRemLoc(0, 1); }), KelvraGen::ErrNoObject);
    EXPECT_EQ(raised([&] { k->ReadfromRelativeDevice(0, 2, 0, 32, data); }), KelvraGen::ErrNoObject);
    EXPECT_EQ(raised([&] { k->ReadRTCClock(0, when); }), KelvraGen::ErrNoObject);
    EXPECT_EQ(KelvraGen::Appendinbuffer(data, 392, dtdword), 4);
    // Four bytes only: the failed read above added nothing to data.
    EXPECT_EQ(show(data), "88 01 00 00");
}

} // namespace
