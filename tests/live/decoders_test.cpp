// The live frame decoders on frames written out byte by byte: which bytes
// land in which field, the status texts, the scaled whole numbers, frames
// that do not decode, and the completion tests.
#include "analyser/livedecoders.h"
#include "live/statustext.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace live;

namespace {

// Data bytes, zero but where hex text is put at a data offset.
class Data {
public:
    // The size given here stays fixed, since at() only overwrites bytes. Decoders that need a
    // certain data length therefore see exactly the length the test chose.
    explicit Data(int size) : bytes_(size, '\0') {}
    // Returns the object itself so that calls can be chained. A later call overwrites an earlier
    // one where they overlap. Blanks in the hex text are skipped by fromHex, so "0000803F
    // 00000040" gives eight bytes in a row.
    Data &at(int offset, const char *hex)
    {
        const QByteArray b = QByteArray::fromHex(hex);
        // EXPECT only records the failure and goes on, so the loop below keeps its own bound and
        // never writes past the block.
        EXPECT_LE(offset + b.size(), bytes_.size()) << "bytes beyond the data";
        for (int i = 0; i < b.size() && offset + i < bytes_.size(); ++i)
            bytes_[offset + i] = b[i];
        return *this;
    }
    // The implicit conversion lets a whole chain such as Data(32).at(0, ...) stand where frame()
    // wants the data bytes.
    operator QByteArray() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Builds a package as the decoders take it, with no line or checksum handling in between. The
// count follows the data, so a test for a short frame only has to pass fewer bytes. It is held in
// one byte, which limits the data to 255 bytes.
Package frame(quint8 cmdh, quint8 cmdl, const QByteArray &data, quint8 typeId = 12)
{
    Package p;
    p.start = 0x02;
    p.typeId = typeId;
    p.cmdh = cmdh;
    p.cmdl = cmdl;
    p.countLow = quint8(data.size());
    p.data = data;
    return p;
}

// The floats 1.0 to 8.0 at bytes 0, 4 ... 28.
const char *const kOneToEight =
    "0000803F 00000040 00004040 00008040 0000A040 0000C040 0000E040 00000041";

// A fixed moment handed to each dispatch call, so a time stamp in the record can be compared for
// equality instead of within a tolerance.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 20, 30));

struct SlotValue {
    int code;
    float value;
};

// Maps a code to its slot for the table-driven checks. A code without a case gives -1, which is
// none of the expected values, so a row that names an unmapped code fails instead of passing by
// chance.
float slotOf(const LiveMeasure &m, int code)
{
    switch (code) {
    case 1: return m.slot1.value;
    case 2: return m.slot2.value;
    case 4: return m.slot4.value;
    case 5: return m.slot5.value;
    case 6: return m.slot6.value;
    case 7: return m.slot7.value;
    case 9: return m.slot9.value;
    case 138: return m.slot138.value;
    case 15: return m.slot15.value;
    default: return -1;
    }
}

// The same 32 bytes go through both frame sets, and as each float is its own position, a wrong
// offset shows at once. The 3.0 at bytes 8 to 11, for example, belongs to code 4 in the extended
// frame but to code 5 in the basic one.
TEST(MeasuresFrames, ExtendedAndBasicPlaceTheEightFloats)
{
    struct Case {
        bool extended;
        quint8 cmdh;
        QList<SlotValue> expected;
    };
    // The last pair of each row is the slot its frame does not carry: code 15 stays at its initial
    // 0 in the extended row, and code 4 keeps the preset 99 in the basic row.
    const Case cases[] = {
        {true, 0x86, {{1, 1}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {138, 7}, {9, 8}, {15, 0}}},
        {false, 0x81, {{1, 1}, {2, 2}, {5, 3}, {6, 4}, {138, 5}, {7, 6}, {9, 7}, {15, 8}, {4, 99}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extended ? "extended" : "basic");
        LiveRecord r;
        r.measure.slot4 = {99, 4};
        const Package p = frame(c.cmdh, 0x00, Data(32).at(0, kOneToEight), 14);
        const Decoding d = c.extended ? dispatchExtendedPackage(p, r, kNow)
                                      : dispatchBasicPackage(p, r, kNow);
        EXPECT_TRUE(d.ok());
        EXPECT_FALSE(d.status.has_value());
        for (const SlotValue &s : c.expected)
            EXPECT_EQ(slotOf(r.measure, s.code), s.value) << "code " << s.code;
        EXPECT_EQ(r.measure.slot138.code, 138.0f);
        EXPECT_EQ(r.measure.slot9.code, 9.0f);
        EXPECT_EQ(r.measure.timeStamp, kNow);
        EXPECT_EQ(r.measure.typeId, 14);
        // Both measures frames report through flag 0, although their commands differ (8600 and
        // 8100). The completion tests of both sets rely on that.
        EXPECT_TRUE(r.receivedFlags[0]);
        EXPECT_FALSE(r.receivedFlags[1]);
    }
}

// Three frames in turn show the latch on cellConfigRead: the first stores the codes and sets it,
// the second changes only the pressure, and the third stores codes again because the latch was
// taken back.
TEST(PressureFrame, TakesThePressureAlwaysAndTheCellCodesOnceAfterAReset)
{
    LiveRecord r;
    // The pressure travels as tenths in a little-endian float: 00941F46 is 10213.0, which becomes
    // 1021.3. The ten cell codes follow it as single bytes from offset 10, so hex 16 is code 22
    // and hex 1A is code 26.
    const Package first = frame(0x8A, 0x00, Data(20).at(6, "00941F46").at(10, "0102050406070316091A"));
    ASSERT_TRUE(dispatchExtendedPackage(first, r, kNow).ok());
    EXPECT_FLOAT_EQ(r.measure.pressure, 1021.3f);
    EXPECT_EQ(r.cellCodes, (std::array<quint8, 10>{1, 2, 5, 4, 6, 7, 3, 22, 9, 26}));
    EXPECT_TRUE(r.cellConfigRead);

    const Package later = frame(0x8A, 0x00, Data(20).at(6, "0000803F").at(10, "FFFFFFFFFFFFFFFFFFFF"));
    ASSERT_TRUE(dispatchExtendedPackage(later, r, kNow).ok());
    EXPECT_FLOAT_EQ(r.measure.pressure, 0.1f);
    EXPECT_EQ(r.cellCodes[0], 1);

    clearCellCodes(r);
    r.cellConfigRead = false;
    ASSERT_TRUE(dispatchExtendedPackage(later, r, kNow).ok());
    EXPECT_EQ(r.cellCodes[9], 0xFF);
    // An 8A00 frame sets none of the received flags. Its arrival counts towards a complete data
    // set only through cellConfigRead.
    EXPECT_EQ(r.receivedFlags, (std::array<bool, 6>{}));
}

TEST(ExtraFrame, SkipsBytes12To15)
{
    LiveRecord r;
    const Package p = frame(0x8A, 0x02, Data(20).at(0, "0000803F 00000040 00004040 00001041 00008040"));
    ASSERT_TRUE(dispatchExtendedPackage(p, r, kNow).ok());
    // A reference, not a copy, so the checks after the second frame below see what that frame
    // wrote.
    const LiveMeasure &m = r.measure;
    EXPECT_EQ(m.slot22.value, 1.0f);
    EXPECT_EQ(m.slot23.value, 2.0f);
    EXPECT_EQ(m.slot24.value, 3.0f);
    EXPECT_EQ(m.slot12.value, 4.0f); // 9.0 at bytes 12-15 goes nowhere
    EXPECT_EQ(m.slot12.code, 12.0f);
    EXPECT_EQ(m.slot24.code, 24.0f);
    EXPECT_TRUE(r.receivedFlags[3]);

    // The 8700 frame brings a single value, read from the last four of its 28 bytes. Shorter data
    // would not reach it.
    const Package single = frame(0x87, 0x00, Data(28).at(24, "0000A040"));
    ASSERT_TRUE(dispatchExtendedPackage(single, r, kNow).ok());
    EXPECT_EQ(m.slot3.value, 5.0f);
    EXPECT_EQ(m.slot3.code, 3.0f);
    EXPECT_TRUE(r.receivedFlags[4]);
}

// Each command has its own block of eight entries, starting at entry 8 * block: 8F00 fills from 0,
// 8E00 from 8, 8D00 from 16 and 8C00 from 24. Values are stored one by one, so a frame that fails
// midway leaves the entries before the failure written but its flag clear.
TEST(RangeFrames, FillTheirBlockOfTheTable)
{
    struct Case {
        const char *name;
        quint8 cmdh;
        QByteArray data;
        int block;
        int filled; // entries of the block written
        bool flag;
    };
    // Block 3 ends with entry 30, so 28 bytes (seven values) complete it, while the same 28 bytes
    // are too short for block 0. In the 8E00 row the fourth value is 2^31, one more than a qint32
    // holds, so three entries are filled. FFFFFF7F in the 8D00 row is 2147483647, the largest that
    // fits.
    const Case cases[] = {
        {"8C00, 28 bytes", 0x8C,
         Data(28).at(0, "64000000 65000000 66000000 67000000 68000000 69000000 6A000000"), 3, 7, true},
        {"8F00, 28 bytes", 0x8F,
         Data(28).at(0, "64000000 65000000 66000000 67000000 68000000 69000000 6A000000"), 0, 7, false},
        {"8E00, a value of 2^31", 0x8E,
         Data(32).at(0, "64000000 65000000 66000000 00000080"), 1, 3, false},
        {"8D00, 32 bytes", 0x8D,
         Data(32).at(0, "64000000 65000000 66000000 67000000 68000000 69000000 6A000000 FFFFFF7F"), 2, 8, true},
    };
    // Both frame sets take the diagnostic blocks alike: the diagnostic runs
    // with whatever set the last start chose.
    for (const Case &c : cases) {
        for (const bool extended : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (extended ? " (extended)" : " (basic)"));
            LiveRecord r;
            // The marker -5 differs from each value the frames carry, so an entry that was not
            // written can be told from one that was.
            r.rangeTable.fill(-5);
            const Package p = frame(c.cmdh, 0x00, c.data);
            const Decoding d = extended ? dispatchExtendedPackage(p, r, kNow)
                                        : dispatchBasicPackage(p, r, kNow);
            EXPECT_EQ(d.ok(), c.flag);
            for (int k = 0; k < 8; ++k) {
                const int entry = 8 * c.block + k;
                // Block 3 would run to entry 31, but the entries checked here end at 30.
                if (entry > 30)
                    continue;
                // The values count up from 100 (hex 64), so entry k of the block holds 100 + k.
                // Only the 8D00 row fills an eighth entry, and that one is the largest qint32.
                const qint32 expected = k < c.filled ? (k == 7 ? 2147483647 : 100 + k) : -5;
                EXPECT_EQ(r.rangeTable[size_t(entry)], expected) << "entry " << entry;
            }
            EXPECT_EQ(r.rangeFlags[size_t(c.block)], c.flag);
            // Samples one entry of a foreign block: the last entry when block 0 was written,
            // otherwise the first.
            EXPECT_EQ(r.rangeTable[size_t(c.block == 0 ? 30 : 0)], -5); // other blocks untouched
        }
    }
}

// The key is not the plain 16-bit command. The two numbers at the end fit cmdh * 255 + cmdl:
// 0x80FF gives 128 * 255 + 255 = 32895, the same as 0x8100 with 129 * 255 + 0. That is why 80FF is
// decoded as 8100.
TEST(Dispatch, ChoosesByTheKeyOfTheCommand)
{
    struct Case {
        const char *name;
        quint8 cmdh, cmdl;
        bool extended;
        DecodeResult result;
        int flag; // the received flag set, -1 none
    };
    const Case cases[] = {
        {"80FF is 8100 (extended)", 0x80, 0xFF, true, DecodeResult::Decoded, 1},
        {"80FF is 8100 (basic)", 0x80, 0xFF, false, DecodeResult::Decoded, 0},
        {"8B00 unknown", 0x8B, 0x00, true, DecodeResult::UnknownCommand, -1},
        {"8600 not in the basic set", 0x86, 0x00, false, DecodeResult::UnknownCommand, -1},
        {"a poll on the line", 0x03, 0x00, true, DecodeResult::UnknownCommand, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveRecord r;
        // The data is all zero, so a decoder that ran on an unknown command by mistake would turn
        // this 7.5 into 0.
        r.measure.slot1 = {7.5f, 1};
        const Package p = frame(c.cmdh, c.cmdl, Data(32));
        const Decoding d = c.extended ? dispatchExtendedPackage(p, r, kNow)
                                      : dispatchBasicPackage(p, r, kNow);
        EXPECT_EQ(d.result, c.result);
        for (int f = 0; f < kReceivedFlags; ++f)
            EXPECT_EQ(r.receivedFlags[size_t(f)], f == c.flag) << "flag " << f;
        if (c.flag < 0) {
            EXPECT_EQ(r.measure.slot1.value, 7.5f);
        }
    }
    EXPECT_EQ(dispatchKey(frame(0x80, 0xFF, {})), 32895);
    EXPECT_EQ(dispatchKey(frame(0x8A, 0x02, {})), 35192);
}

// ------------------------------------------------------------------ status

// Extended status frames: 8100 with the instrument state and status words,
// 8500 with the autozero count and flag.
Package extendedStatus(const char *state, const char *word1, const char *word2)
{
    // Status words are little-endian, low byte first: "1E00" is 30. The state is a single byte
    // between the two words, at offset 22.
    return frame(0x81, 0x00, Data(25).at(12, word1).at(22, state).at(23, word2));
}
Package extendedStatus2(const char *count, const char *flag)
{
    return frame(0x85, 0x00, Data(31).at(12, count).at(22, flag));
}

// The text needs fields of both 8100 and 8500, so the first frame to come only stores its part.
// Once both received flags are set, each new status frame yields a text from the latest fields of
// both.
TEST(Status, ExtendedTextWaitsForBothStatusFrames)
{
    LiveRecord r;
    const Decoding first = dispatchExtendedPackage(extendedStatus("01", "0000", "1E00"), r, kNow);
    EXPECT_TRUE(first.ok());
    EXPECT_FALSE(first.status.has_value());
    EXPECT_FALSE(r.measure.statusHold);
    // The word is kept although no text came yet; the second frame takes its 30 from here.
    EXPECT_EQ(r.measure.statusWord2, 30);

    const Decoding second = dispatchExtendedPackage(extendedStatus2("00", "00"), r, kNow);
    ASSERT_TRUE(second.status.has_value());
    EXPECT_EQ(analyserStatusText(*second.status), QStringLiteral("Status : Stand By 30"));
    EXPECT_TRUE(r.measure.statusHold);

    // Both in: every further status frame writes the text.
    const Decoding third = dispatchExtendedPackage(extendedStatus("00", "0000", "0000"), r, kNow);
    ASSERT_TRUE(third.status.has_value());
    EXPECT_EQ(analyserStatusText(*third.status), QStringLiteral("Status : Measure"));
    EXPECT_FALSE(r.measure.statusHold);
}

// State 00 with a word 1 above zero is an autozero, which shows word 1 (hex 19 is 25) or, with the
// flag set, the count of the 8500 frame. State 01 is stand by with word 2, whatever word 1 holds.
// The remaining rows are measuring, and only there is the hold off.
TEST(Status, TextAndHoldFollowTheAnalysersState)
{
    struct Case {
        const char *state, *word1, *word2, *count, *flag;
        const char *text;
        bool hold;
    };
    const Case cases[] = {
        {"00", "1900", "0000", "00", "00", "Status : Autozero 25", true},
        {"00", "1900", "0000", "07", "01", "Status : Autozero 7", true},
        {"01", "0000", "1E00", "00", "00", "Status : Stand By 30", true},
        {"01", "0500", "1E00", "00", "00", "Status : Stand By 30", true},
        {"00", "0000", "1E00", "00", "00", "Status : Measure", false},
        {"02", "0500", "0000", "00", "00", "Status : Measure", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        LiveRecord r;
        // Starting from the opposite value proves that the hold is written in both directions, not
        // just left at its default.
        r.measure.statusHold = !c.hold;
        dispatchExtendedPackage(extendedStatus2(c.count, c.flag), r, kNow);
        const Decoding d = dispatchExtendedPackage(extendedStatus(c.state, c.word1, c.word2), r, kNow);
        ASSERT_TRUE(d.status.has_value());
        EXPECT_EQ(analyserStatusText(*d.status), QString::fromLatin1(c.text));
        EXPECT_EQ(r.measure.statusHold, c.hold);
    }
}

// The basic set has one status frame, so the text comes at once on a fresh record, with no other
// frame received before it.
TEST(Status, BasicStatusFrameAlwaysWritesTheText)
{
    LiveRecord r;
    // 60: 21.37, 61: -0.25, 131: 1.0, 80: 2.0, 3: 3.0, status word 1 at 24, state at 31.
    const Package p = frame(0x85, 0x00, Data(32)
                                            .at(0, "C3F5AA41 000080BE 0000803F 00000040 00004040")
                                            .at(24, "0000")
                                            .at(31, "01"));
    const Decoding d = dispatchBasicPackage(p, r, kNow);
    ASSERT_TRUE(d.ok());
    ASSERT_TRUE(d.status.has_value());
    EXPECT_EQ(analyserStatusText(*d.status), QStringLiteral("Status : Stand By 0"));
    EXPECT_TRUE(r.measure.statusHold);
    // 21.37 times ten is 213.7, rounded to 214. Code 61 below goes through the same scaling: -2.5
    // lies halfway and goes to the even -2.
    EXPECT_EQ(r.measure.slot60.value, 214);
    EXPECT_EQ(r.measure.slot60.code, 60);
    EXPECT_EQ(r.measure.slot61.value, -2.0f);
    EXPECT_EQ(r.measure.slot131.value, 1.0f);
    EXPECT_EQ(r.measure.slot80.value, 2.0f);
    EXPECT_EQ(r.measure.slot3.value, 3.0f);
    EXPECT_TRUE(r.receivedFlags[1]);
    EXPECT_EQ(r.measure.slot253.value, 0.0); // the basic set carries no auxiliary inputs
}

// ------------------------------------------------------- the scaled form

TEST(ScaledInteger, IsTheValueTimesTenAsASigned16BitPattern)
{
    struct Case {
        const char *bytes;
        // Empty where the value has no 16-bit form; a decoder that meets this reports the frame as
        // malformed.
        std::optional<qint16> expected;
    };
    // 35000 is above the signed limit but still fits 16 bits, so it is kept as a pattern and reads
    // as negative, whereas 100000 needs more bits. Downwards, -32768 is the last to fit and -32769
    // is not. The error marker is a huge float, yet it gives its own pattern instead of an empty
    // result.
    const Case cases[] = {
        {"C3F5AA41", 214},     // 21.37
        {"00C05A45", -30536},  // 3500.0: 35000 - 65536
        {"00401C46", {}},      // 10000.0 does not fit
        {"03FF806F", -28925},  // the float error marker of code 3: 0x8F03
        {"0000803E", 2},       // 0.25: 2.5 to the even 2
        {"0000403F", 8},       // 0.75: 7.5 to the even 8
        {"000080BE", -2},      // -0.25
        {"CDCC4CC5", -32768},  // -3276.8
        {"66CE4CC5", {}},      // -3276.9
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(scaledInteger(QByteArray::fromHex(c.bytes), 0), c.expected);
    }
}

// Fields go into the record in the order they are read, with no rollback. A frame that fails
// therefore leaves the earlier fields new and the later ones old, and its received flag stays
// clear so it cannot complete a data set.
TEST(Malformed, EndsTheDecodingAtTheFieldThatFails)
{
    {
        SCOPED_TRACE("8600 with 20 data bytes");
        LiveRecord r;
        r.measure.slot7 = {-1, 7};
        // 20 bytes hold five floats. The fifth, 5.0, still reaches code 6; code 7 would start at
        // byte 20 and is missing.
        const QByteArray data = QByteArray::fromHex(kOneToEight).left(20);
        const Decoding d = dispatchExtendedPackage(frame(0x86, 0x00, data), r, kNow);
        EXPECT_EQ(d.result, DecodeResult::Malformed);
        EXPECT_EQ(r.measure.slot6.value, 5.0f);
        EXPECT_EQ(r.measure.slot7.value, -1.0f);
        EXPECT_FALSE(r.receivedFlags[0]);
    }
    {
        SCOPED_TRACE("code 61 of 10000.0");
        LiveRecord r;
        // With the other status frame marked as received, a good 8100 would yield a text, so the
        // missing text below is due to the failure alone.
        r.receivedFlags[2] = true;
        // From offset 8 lie code 80 (12.5), word 1 (5), four zero bytes, code 61 (10000.0) and the
        // state. Code 61 times ten is 100000, which ends the decoding, so the state byte 01 is not
        // reached and stays 0.
        const Package p = frame(0x81, 0x00, Data(25).at(8, "00004841 0500 00000000 00401C46 01"));
        const Decoding d = dispatchExtendedPackage(p, r, kNow);
        EXPECT_EQ(d.result, DecodeResult::Malformed);
        EXPECT_FALSE(d.status.has_value());
        EXPECT_EQ(r.measure.slot80.value, 12.5f);
        EXPECT_EQ(r.measure.statusWord1, 5);
        EXPECT_EQ(r.measure.instrumentState, 0);
        EXPECT_FALSE(r.receivedFlags[1]);
    }
    {
        SCOPED_TRACE("a status word of 32768");
        LiveRecord r;
        r.receivedFlags[2] = true;
        // "0080" is 0x8000, one above the largest signed 16-bit value. Unlike the scaled values, a
        // status word is not wrapped to a negative number but refused.
        const Decoding d = dispatchExtendedPackage(extendedStatus("00", "0080", "0000"), r, kNow);
        EXPECT_EQ(d.result, DecodeResult::Malformed);
        EXPECT_EQ(r.measure.statusWord1, 0);
        EXPECT_FALSE(r.receivedFlags[1]);
    }
}

TEST(SecondStatusFrame, TakesCode60AndTheAuxiliaryInputs)
{
    LiveRecord r;
    // The error marker at byte 0 is accepted for code 60 as a pattern. The two auxiliary inputs
    // are signed 32-bit whole numbers, 253 at byte 23 and 252 at byte 27, so the second one ends
    // exactly with the 31 bytes of data.
    const Package p = frame(0x85, 0x00, Data(31).at(0, "03FF806F").at(23, "FFFFFFFF E8030000"));
    ASSERT_TRUE(dispatchExtendedPackage(p, r, kNow).ok());
    EXPECT_EQ(r.measure.slot60.value, -28925);
    EXPECT_EQ(r.measure.slot253.value, -1.0);
    EXPECT_EQ(r.measure.slot253.code, 253.0);
    EXPECT_EQ(r.measure.slot252.value, 1000.0);
    EXPECT_TRUE(r.receivedFlags[2]);
}

// ------------------------------------------------------ flags and resets

TEST(Completion, NeedsTheFramesOfTheSetAndTheCellCodes)
{
    struct Case {
        std::array<bool, 6> flags;
        bool cells;
        bool extended;
        bool basic;
    };
    // The extended set needs flags 0 to 4, the basic set only 0 and 1, and both need the cell
    // codes. Flag 5 has no say: it is false in the complete first row, and true in the last two
    // without helping them.
    const Case cases[] = {
        {{true, true, true, true, true, false}, true, true, true},
        {{true, true, true, true, true, false}, false, false, false},
        {{true, true, false, false, false, false}, true, false, true},
        {{true, false, true, true, true, true}, true, false, false},
        {{false, true, true, true, true, true}, true, false, false},
    };
    for (const Case &c : cases) {
        LiveRecord r;
        r.receivedFlags = c.flags;
        r.cellConfigRead = c.cells;
        EXPECT_EQ(allPackagesReceived(r), c.extended);
        EXPECT_EQ(basicPackagesReceived(r), c.basic);
    }
}

TEST(Resets, ClearTheirOwnPart)
{
    LiveRecord r;
    setReceivedFlags(r, true);
    r.rangeFlags.fill(true);
    r.rangeTable[3] = 77;
    r.measure.statusHold = true;
    r.measure.slot1 = {3.0f, 1.0f};
    clearReceivedFlags(r);
    // Only the first five flags are cleared; the sixth keeps the true it was given above.
    EXPECT_EQ(r.receivedFlags, (std::array<bool, 6>{false, false, false, false, false, true}));
    clearRangeFlags(r);
    EXPECT_EQ(r.rangeFlags, (std::array<bool, 4>{}));
    EXPECT_EQ(r.rangeTable[3], 77); // the values stay until overwritten
    clearMeasureRecord(r);
    EXPECT_FALSE(r.measure.statusHold);
    EXPECT_EQ(r.measure.slot1.value, 0.0f);
    EXPECT_FALSE(r.measure.timeStamp.isValid());
}

} // namespace
