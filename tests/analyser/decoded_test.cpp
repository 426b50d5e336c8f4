// What a download decodes from the analyser's memory: the tags that hold
// measures, their chains checked, the measures of each family.
#include "analyser/decoded.h"
#include "analyser/records.h"
#include "platform/error.h"
#include "tests/support/analyser_contents.h"

#include <gtest/gtest.h>

namespace {

// Local time here, while the decoded times are expected as the same clock reading in UTC.
const QDateTime kMarch7(QDate(2024, 3, 7), QTime(9, 5));

// Hands the built images over as a download read to its end: the count of bytes read is the size
// of the whole measure image.
AnalyserMemory memoryOf(const AnalyserImageBuilder &b)
{
    AnalyserMemory memory;
    memory.tagImage = b.tagImage();
    memory.measureImage = b.measuresAsRead();
    memory.measureBytesRead = memory.measureImage.size();
    return memory;
}

// The tags go in at slots 4, 7 and 2 and come out as 2 then 7: slot order decides, and the tag
// without measures is left out.
TEST(Decoded, TagsWithMeasuresInSlotOrderWithTheirChainsOrTheirFault)
{
    AnalyserImageBuilder b(11);
    TagSpec empty = tagFor(QStringLiteral("Empty"), QStringLiteral("B"));
    empty.slot = 4;
    b.addTag(empty, {});
    TagSpec first = fullTag();
    first.slot = 7;
    // The first measure lies in slot 3 and the second in slot 1, so the order checked below is the
    // chain's and not that of the slots.
    b.addTag(first, {fullMeasure(kMarch7, -1, 3), fullMeasure(kMarch7.addSecs(60), 9, 1)});
    TagSpec looping = tagFor(QStringLiteral("Loop"), QStringLiteral("B"));
    looping.slot = 2;
    b.addTag(looping, {measureAt(kMarch7), measureAt(kMarch7)}); // slots 0 and 2
    // Slot 2 now leads back to slot 0, which closes the chain into a loop.
    b.setNextMeasure(2, 0);

    const DownloadedAnalyses d = decodeDownload(*findKelvraModel(11), memoryOf(b));
    EXPECT_EQ(d.typeCode, 11);
    EXPECT_EQ(d.family, AnalyserFamily::First);
    ASSERT_EQ(d.tags.size(), 2);
    EXPECT_EQ(d.tags[0].tag.plant, QStringLiteral("Loop"));
    EXPECT_EQ(d.tags[0].chainFault, (ChainFault{ChainFaultKind::Loop, 0, {}}));
    // A looping chain yields no measures at all, not even those met before the fault; the tag
    // itself stays listed.
    EXPECT_TRUE(d.tags[0].measures.isEmpty());

    const DownloadedTag &t = d.tags[1];
    EXPECT_EQ(t.tag.slot, 7);
    EXPECT_EQ(t.tag.plant, QStringLiteral("P-001"));
    EXPECT_EQ(t.tag.operatorName, QStringLiteral("Mario"));
    EXPECT_EQ(t.tag.param205to212[7], -8);
    EXPECT_EQ(t.tag.refO2Others, -155);
    EXPECT_EQ(t.tag.firstMeasure, 3);
    EXPECT_EQ(t.startingDate, QDateTime(kMarch7.date(), kMarch7.time(), Qt::UTC));
    ASSERT_EQ(t.measures.size(), 2);
    // The first measure keeps the analysis values in its place for Gas 5.
    const MeasureRecord &m0 = t.measures[0];
    EXPECT_EQ(m0.slot, 3);
    EXPECT_EQ(m0.gas[4], 0);
    EXPECT_EQ(m0.param221, 2.25f);
    EXPECT_EQ(m0.param218to220, (std::array<qint16, 3>{-1, 127, 0}));
    EXPECT_EQ(m0.param222, -1);
    const MeasureRecord &m1 = t.measures[1];
    EXPECT_EQ(m1.slot, 1);
    EXPECT_EQ(m1.gas[4], 4.5f);
    EXPECT_EQ(m1.gas[5], 0); // the first family has no Gas 6
    EXPECT_EQ(m1.param223, 12.75f);
    EXPECT_EQ(m1.param222, 9);
    EXPECT_EQ(m1.param60, 235);
    EXPECT_EQ(m1.when, QDateTime(kMarch7.date(), QTime(9, 6), Qt::UTC));
}

// Here the analysis values are read from the tag, where the first family's come from its first
// measure.
TEST(Decoded, SecondFamilyMeasuresCarryTheirSecondsAndTagsTheirAnalysisValues)
{
    AnalyserImageBuilder b(12);
    TagSpec tag = tagFor(QStringLiteral("P"), QStringLiteral("B"));
    tag.param218 = 218;
    tag.param221 = 22.5f;
    MeasureSpec m = fullMeasure(kMarch7);
    m.seconds = 30;
    m.aux1 = 123;
    MeasureSpec noSeconds = m;
    // 61 is no valid second, so this measure must decode without seconds and keep only its hour
    // and minute.
    noSeconds.seconds = 61;
    b.addTag(tag, {m, noSeconds});

    const DownloadedAnalyses d = decodeDownload(*findKelvraModel(12), memoryOf(b));
    ASSERT_EQ(d.tags.size(), 1);
    EXPECT_EQ(d.tags[0].tag.param218, 218);
    EXPECT_EQ(d.tags[0].tag.param221, 22.5f);
    ASSERT_EQ(d.tags[0].measures.size(), 2);
    const MeasureRecord &first = d.tags[0].measures[0];
    EXPECT_TRUE(first.hasSeconds);
    EXPECT_EQ(first.when.time(), QTime(9, 5, 30));
    EXPECT_EQ(first.gas[5], 9); // Gas 6 is measured
    EXPECT_EQ(first.aux1, 123);
    EXPECT_FALSE(d.tags[0].measures[1].hasSeconds);
    EXPECT_EQ(d.tags[0].measures[1].when.time(), QTime(9, 5));
    // The analysis starts at the first measure's minute.
    EXPECT_EQ(d.tags[0].startingDate.time(), QTime(9, 5));
}

// The tag image is 384 bytes short of its sector. The decoder must report both sizes instead of
// returning the tags that are still whole.
TEST(Decoded, ATagImageShorterThanTheTagSectorIsAnErrorNotARead)
{
    AnalyserImageBuilder b(11);
    b.addTag(tagFor(QStringLiteral("P"), QStringLiteral("B")), {measureAt(kMarch7)});
    AnalyserMemory memory = memoryOf(b);
    memory.tagImage.truncate(16000);
    try {
        decodeDownload(*findKelvraModel(11), memory);
        // Reached only when nothing was thrown; without it a decoder that accepts the short image
        // would pass.
        FAIL() << "a short tag image was decoded";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 9);
        EXPECT_EQ(e.description(), "The tag memory holds 16000 bytes where 16384 were expected");
    }
}

} // namespace
