// The tag sector an upload writes, how it is written, and the check of the
// analyses an analyser still holds before it is overwritten.
#include "analyser/imagebuilder.h"
#include "analyser/memoryreader.h"
#include "analyser/memorywriter.h"
#include "analyser/records.h"
#include "tests/analyser/memory_link.h"
#include "tests/support/analyser_contents.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Starts from newVisitTag() so that whatever a test doesn't set keeps the value of a fresh tag,
// which is what the field table below relies on.
TagValues visit(const QString &plant, const QString &boiler)
{
    TagValues t = newVisitTag();
    t.plant = plant;
    t.boiler = boiler;
    return t;
}

// The cast matters where char is signed: a 0xFF byte would otherwise widen to -1 and never equal
// 255. The position must lie inside the image.
quint8 byteAt(const QByteArray &image, qint64 at)
{
    return quint8(image.at(at));
}

// Low byte first, so the bytes 0E 8F give 0x8F0E. The pointer access checks no bounds: two bytes
// must remain at the position.
quint16 wordAt(const QByteArray &image, qint64 at)
{
    return qFromLittleEndian<quint16>(image.constData() + at);
}

// Like wordAt, but four bytes must remain. It also serves for the offset in a write request's
// data.
quint32 longAt(const QByteArray &image, qint64 at)
{
    return qFromLittleEndian<quint32>(image.constData() + at);
}

} // namespace

// Gives each leak value and the fuel a number of its own (1 to 4), so that two fields swapped in
// the image would show up in the table.
TEST(VisitTags, ANewTagHoldsNoMeasureAndNoAnalysisValues)
{
    TagValues t = visit(QStringLiteral("P-1"), QStringLiteral("B-1"));
    t.shortName = QStringLiteral("Rossi");
    t.operatorName = QStringLiteral("Anna");
    t.leakType = 1;
    t.leakLength = 2;
    t.leakDiameter = 3;
    t.fuel = 4;
    const QByteArray image = visitTagImage({t});
    ASSERT_EQ(image.size(), 16384);

    // Start of the first slot. Slots are 256 bytes long and follow 1024 bytes left at 0xFF, so
    // slot n begins at 1024 + n * 256.
    const qint64 b = 1024;
    // Field by field as the analyser expects a boiler not yet visited.
    struct Expect {
        qint64 offset;
        int width; // 1, 2 or 4 bytes
        quint32 value;
    };
    // Offsets count from the start of the slot. The byte at offset 1 is the slot's number counted
    // from one: 1 here, 40 for slot 39 in the next test.
    const Expect expected[] = {
        {0, 1, 0x55},         {1, 1, 1},           {128, 4, 0x6F80FF0E}, {132, 2, 0x8F0E},
        {146, 2, 0x8F0E},     {148, 1, 1},         {149, 1, 2},          {150, 1, 3},
        {151, 1, 4},          {152, 2, 0},         {154, 2, 0},          {156, 2, 0x8F0E},
        {158, 2, 0x8F0E},     {160, 1, 0},         {163, 1, 0},          {164, 2, 0xFFFF},
        {166, 1, 0},          {167, 1, 255},       {168, 1, 255},        {169, 1, 255},
        {255, 1, 255},
    };
    for (const Expect &e : expected) {
        // The width picks the reader, and all three results widen to quint32, so one unsigned
        // comparison serves every row.
        const quint32 got = e.width == 1   ? byteAt(image, b + e.offset)
                            : e.width == 2 ? wordAt(image, b + e.offset)
                                           : longAt(image, b + e.offset);
        EXPECT_EQ(got, e.value) << "offset " << e.offset;
    }
    // The texts read back as they went in; nothing before the first slot.
    const TagRecord back = decodeTag(image, 0, AnalyserFamily::First);
    EXPECT_EQ(back.plant, QStringLiteral("P-1"));
    EXPECT_EQ(back.shortName, QStringLiteral("Rossi"));
    EXPECT_EQ(back.operatorName, QStringLiteral("Anna"));
    EXPECT_EQ(image.left(1024), QByteArray(1024, char(0xFF)));
    // The second slot is free.
    EXPECT_FALSE(holdsTag(image, 1));
}

// The last tag goes to slot 39, at 1024 + 39 * 256 = 11008, and the first free byte is 256 further
// on, at 11264. Both ends are checked, so a wrong slot size or a gap between tags would show.
TEST(VisitTags, FortyTagsFillTheirSlotsInOrder)
{
    QList<TagValues> tags;
    for (int i = 0; i < 40; ++i)
        tags << visit(QStringLiteral("P%1").arg(i), QStringLiteral("B"));
    const QByteArray image = visitTagImage(tags);
    EXPECT_EQ(byteAt(image, 11008), 0x55);
    EXPECT_EQ(byteAt(image, 11008 + 1), 40);
    EXPECT_EQ(decodeTag(image, 39, AnalyserFamily::First).plant, QStringLiteral("P39"));
    EXPECT_EQ(byteAt(image, 11008 + 168), 255); // param:204, the last byte written
    EXPECT_FALSE(holdsTag(image, 40));
    // The 5120 bytes from slot 40 to the end of the sector must stay 0xFF, as free slots do.
    EXPECT_EQ(image.mid(11264), QByteArray(16384 - 11264, char(0xFF)));
}

// The plant code's field starts at offset 2 of the slot and is 18 bytes long. A code of 17
// characters leaves exactly one byte for the zero, one of 18 fills the field without a zero, and
// one of 20 is cut to 18.
TEST(VisitTags, TextFieldsEndWithAZeroByteWhenThereIsRoom)
{
    struct Case {
        int length;
        bool zeroByte;
    };
    for (const Case c : {Case{16, true}, Case{17, true}, Case{18, false}, Case{20, false}}) {
        const QString code(c.length, QLatin1Char('x'));
        const QByteArray image = visitTagImage({visit(code, QStringLiteral("B"))});
        const QByteArray field = image.mid(1024 + 2, 18);
        EXPECT_EQ(field.contains('\0'), c.zeroByte) << c.length;
        // With 16 characters the zero stands at index 16 and the last byte must not be zero: one
        // terminator is written, and the rest of the field isn't filled with zeros.
        EXPECT_EQ(field.at(17) == '\0', c.length == 17) << c.length;
        EXPECT_TRUE(field.startsWith(code.left(18).toLatin1())) << c.length;
    }
}

// The sector has room for 60 tags, since 1024 + 60 * 256 = 16384. The 61st must raise an error
// rather than be dropped or written past the end.
TEST(VisitTags, MoreTagsThanSlotsAreRefused)
{
    EXPECT_THROW(visitTagImage(QList<TagValues>(61, visit(QStringLiteral("P"), QStringLiteral("B")))),
                 platform::Error);
}

// Writes a whole sector over the recording link, then puts the image together again from the
// recorded requests. This checks order, offsets and contents at once.
TEST(VisitTags, TheSectorIsWrittenIn27ByteBlocksInsideOneWriteTransaction)
{
    AnalyserImageBuilder b(10);
    MemoryLink link(b);
    auto instrument = KelvraGen::create(10);
    instrument->linktoquilinkctrl(&link);
    QList<float> totals;
    float written = 0;
    ReadObserver observer;
    observer.begin = [&](float total) { totals << total; };
    observer.advance = [&](float bytes) { written += bytes; };
    QByteArray image(16384, '\0');
    // A period of 251 shares no factor with the 27-byte block, so neighbouring blocks differ and a
    // block written twice or out of place spoils the comparison.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i % 251);

    AnalyserMemoryWriter(*instrument, observer).writeTagSector(3, image);

    const QList<MemoryLink::Request> &r = link.requests;
    // One request opens the transaction and one closes it. Between them 606 full blocks carry
    // 16362 bytes and a last one the remaining 22, which makes 607.
    ASSERT_EQ(r.size(), 1 + 607 + 1);
    EXPECT_EQ(r.first().cmdh, 0xDF);
    EXPECT_EQ(r.first().cmdl, 0x01);
    EXPECT_EQ(r.first().data, QByteArray(1, '\2'));
    EXPECT_EQ(r.last().cmdh, 0xDF);
    EXPECT_EQ(r.last().cmdl, 0x00);
    QByteArray rebuilt;
    for (qsizetype i = 1; i + 1 < r.size(); ++i) {
        const QByteArray &data = r.at(i).data;
        ASSERT_EQ(r.at(i).cmdh, 0xDC);
        EXPECT_EQ(quint8(data.at(0)), 2); // the tag device
        // Bytes 1 to 4 of the data hold the block's offset, low byte first. It must equal the
        // bytes gathered so far, so blocks can neither overlap, leave a gap nor change order.
        EXPECT_EQ(qint64(longAt(data, 1)), rebuilt.size());
        // Five bytes, the device and the offset, come before the contents. Only request 607, the
        // last block, is shorter.
        EXPECT_EQ(data.size() - 5, i < 607 ? 27 : 22);
        rebuilt += data.mid(5);
    }
    EXPECT_EQ(rebuilt, image);
    // The total is announced once and is 200 larger than the 16384 bytes that the advance calls
    // add up to.
    EXPECT_EQ(totals, QList<float>{16384 + 200});
    EXPECT_EQ(written, 16384);
}

// The analyser's tags with measures, read field by field.
TEST(HeldAnalyses, OnlyTagsWithMeasuresAreReadWithTheirStartingDate)
{
    AnalyserImageBuilder b(10);
    const QDateTime when(QDate(2024, 5, 31), QTime(17, 45));
    // The boiler's name has 17 characters and is expected back with 16, without its final "n".
    TagSpec measured = tagFor(QStringLiteral("Caffè 'Sport'"), QStringLiteral("Kessel 16 Zeichen"));
    measured.slot = 7;
    // The second measure is a minute later than the first, so the expected 17:45 shows that the
    // date comes from the tag's first measure.
    b.addTag(measured, {measureAt(when, 3), measureAt(when.addSecs(60))});
    TagSpec empty = tagFor(QStringLiteral("P-2"), QStringLiteral("B-2"));
    empty.slot = 2;
    b.addTag(empty, {});
    MemoryLink link(b);
    auto instrument = KelvraGen::create(10);
    instrument->linktoquilinkctrl(&link);

    const QList<HeldAnalysis> held = AnalyserMemoryReader(*instrument).readHeldAnalyses(0);

    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].slot, 7);
    EXPECT_EQ(held[0].plant, QStringLiteral("Caffè 'Sport'"));
    EXPECT_EQ(held[0].boiler, QStringLiteral("Kessel 16 Zeiche"));
    EXPECT_EQ(held[0].startingDate, analyserDateTime(24, 5, 31, 17, 45));
    // A mark for each of the 60 slots, the first measure of the two tags,
    // the codes and the date of the one with measures: never the whole sector.
    EXPECT_EQ(link.requests.size(), 60 + 2 + 2 + 1);
    for (const MemoryLink::Request &r : link.requests)
        EXPECT_EQ(r.cmdh, 0x5C);
}

// The tag is added without measures, then its first-measure field is overwritten by hand. It
// therefore counts as a tag with measures although the slot it points to doesn't exist.
TEST(HeldAnalyses, AFirstMeasureOutsideTheSectorHasNoDate)
{
    AnalyserImageBuilder b(10);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {});
    // Low byte first, 10 27 is 0x2710, which is 10000.
    b.poke(KelvraGen::Tags, 1024 + 164, QByteArray::fromHex("1027")); // slot 10000
    MemoryLink link(b);
    auto instrument = KelvraGen::create(10);
    instrument->linktoquilinkctrl(&link);

    const QList<HeldAnalysis> held = AnalyserMemoryReader(*instrument).readHeldAnalyses(0);

    ASSERT_EQ(held.size(), 1);
    EXPECT_FALSE(held[0].startingDate.isValid());
    // The slot has to be rejected before anything is requested: no read may go to the measures
    // device, and the analysis is still listed, with an invalid date.
    for (const MemoryLink::Request &r : link.requests)
        EXPECT_NE(r.device, int(KelvraGen::Measures));
}
