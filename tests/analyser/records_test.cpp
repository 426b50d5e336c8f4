#include "analyser/imagebuilder.h"
#include "analyser/records.h"
#include "platform/error.h"
#include "tests/support/analyser_contents.h"

#include <gtest/gtest.h>

namespace {

TEST(Records, SlotsFillTheirSectorsToTheLastByte)
{
    EXPECT_EQ(TagAddress(0), 1024);
    EXPECT_EQ(TagAddress(59) + kTagRecordSize - 1, 16383);
    EXPECT_EQ(MeasureAddress(0), 384);
    EXPECT_EQ(MeasureAddress(249) + kMeasureRecordSize - 1, 16383);
    const struct {
        qint64 size;
        qint32 slotCount;
    } sectors[] = {{16384, 250}, {65535, 1017}, {65536, 1018}, {589823, 9209}, {383, 0}};
    for (const auto &s : sectors)
        EXPECT_EQ(measureSlotsIn(s.size), s.slotCount) << s.size;
}

TEST(Records, FullYearOfTwoDigitYears)
{
    const struct {
        int yy, year;
    } cases[] = {{0, 2000}, {24, 2024}, {30, 2030}, {97, 2097}, {98, 1998},
                 {99, 1999}, {100, 2000}, {255, 2155}};
    for (const auto &c : cases)
        EXPECT_EQ(FullYear(quint8(c.yy)), c.year) << c.yy;
}

TEST(Records, MeasureDatesCarryLikeDateArithmetic)
{
    struct Case {
        int day, month, yy, hour, minute;
        QDate date;
        QTime time;
    };
    const Case cases[] = {
        {7, 3, 24, 21, 5, QDate(2024, 3, 7), QTime(21, 5)},
        {31, 4, 24, 0, 0, QDate(2024, 5, 1), QTime(0, 0)},      // 31 April
        {0, 1, 24, 0, 0, QDate(2023, 12, 31), QTime(0, 0)},     // day 0
        {0, 0, 0, 0, 0, QDate(1999, 11, 30), QTime(0, 0)},      // a record never read
        {15, 13, 24, 10, 0, QDate(2025, 1, 15), QTime(10, 0)},  // month 13
        {28, 2, 24, 24, 61, QDate(2024, 2, 29), QTime(1, 1)},   // hour 24, minute 61
        {31, 12, 97, 23, 59, QDate(2097, 12, 31), QTime(23, 59)},
        // A wall-clock time that daylight saving would skip stays as it is.
        {31, 3, 24, 2, 30, QDate(2024, 3, 31), QTime(2, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3 %4:%5")
                         .arg(c.day).arg(c.month).arg(c.yy).arg(c.hour).arg(c.minute)
                         .toStdString());
        QByteArray image(MeasureAddress(3) + kMeasureRecordSize, '\0');
        const qint32 at = MeasureAddress(2);
        image[at + MeasureField::Day] = char(c.day);
        image[at + MeasureField::Month] = char(c.month);
        image[at + MeasureField::Year] = char(c.yy);
        image[at + MeasureField::Hour] = char(c.hour);
        image[at + MeasureField::Minute] = char(c.minute);
        const QDateTime when = TagDateFromBuffer(2, image);
        EXPECT_EQ(when.date(), c.date);
        EXPECT_EQ(when.time(), c.time);
    }
}

TEST(Records, ADateOutsideTheImageIsAnIndexError)
{
    const QByteArray image(MeasureAddress(1) + 4, '\0'); // slot 1 cut short
    EXPECT_NO_THROW(TagDateFromBuffer(0, image));
    try {
        TagDateFromBuffer(1, image);
        FAIL() << "read past the end";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 9);
    }
}

// Measure images with chains drawn by hand: each entry is a slot and the
// slot it names as next.
QByteArray imageWithLinks(int slotCount, const QList<QPair<int, int>> &links,
                          const QList<int> &freeSlots = {})
{
    QByteArray image(MeasureAddress(slotCount), '\0');
    for (const auto &[slot, next] : links) {
        const qint32 at = MeasureAddress(slot) + MeasureField::Next;
        image[at] = char(next & 0xFF);
        image[at + 1] = char((next >> 8) & 0xFF);
    }
    for (int s : freeSlots)
        image[MeasureAddress(s)] = char(kFreeMeasure);
    return image;
}

TEST(Records, ChainsAreFollowedAndCheckedBeforeUse)
{
    struct Case {
        const char *name;
        int slotCount;
        QList<QPair<int, int>> links;
        QList<int> freeSlots;
        int first;
        QList<qint32> indexes;
        const char *fault; // nullptr: a good chain
    };
    const Case cases[] = {
        {"out of order", 8, {{5, 2}, {2, 7}, {7, 65535}}, {}, 5, {5, 2, 7}, nullptr},
        {"single", 4, {{0, 65535}}, {}, 0, {0}, nullptr},
        {"loop", 8, {{1, 3}, {3, 4}, {4, 1}}, {}, 1, {1, 3, 4}, "measure 1 comes again (the chain loops)"},
        {"self loop", 4, {{2, 2}}, {}, 2, {2}, "measure 2 comes again (the chain loops)"},
        {"next outside", 4, {{0, 1}, {1, 4}}, {}, 0, {0, 1},
         "measure 4 lies outside the measure memory read from the analyser"},
        {"first outside", 4, {}, {}, 300, {},
         "measure 300 lies outside the measure memory read from the analyser"},
        {"free slot", 6, {{0, 3}}, {3}, 0, {0}, "measure 3 is a free slot"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MeasureChain chain =
            followMeasureChain(imageWithLinks(c.slotCount, c.links, c.freeSlots), quint16(c.first));
        EXPECT_EQ(chain.indexes, c.indexes);
        EXPECT_EQ(chain.ok(), c.fault == nullptr);
        EXPECT_EQ(chain.fault, QString::fromLatin1(c.fault));
    }
    // A chain that ends at once holds no measure.
    EXPECT_TRUE(followMeasureChain(QByteArray(), kNoMeasure).ok());
}

TEST(Records, ARecordBelongsToTheFirstChainThatReachesIt)
{
    struct Chain {
        QList<qint32> indexes;
        const char *fault; // nullptr: a whole chain
    };
    struct Case {
        const char *name;
        QList<QPair<int, int>> links;
        QList<ChainStart> starts;
        QList<Chain> chains;
    };
    const Case cases[] = {
        {"apart",
         {{0, 1}, {1, 2}, {2, 65535}, {3, 4}, {4, 65535}},
         {{0, 0}, {1, 3}},
         {{{0, 1, 2}, nullptr}, {{3, 4}, nullptr}}},
        {"a wiped last record points to slot 0, the chain of the tag before",
         {{0, 1}, {1, 65535}, {2, 3}, {3, 0}},
         {{0, 0}, {1, 2}},
         {{{0, 1}, nullptr}, {{2, 3}, "measure 0 belongs to the chain of tag 0"}}},
        {"a wiped last record points to slot 0, the first measure of a later tag",
         {{2, 3}, {3, 0}, {0, 1}, {1, 65535}},
         {{0, 2}, {1, 0}},
         {{{2, 3}, "measure 0 is the first measure of tag 1"}, {{0, 1}, nullptr}}},
        {"a pointer moved into the middle of another chain",
         {{0, 1}, {1, 2}, {2, 65535}, {3, 1}},
         {{4, 0}, {7, 3}},
         {{{0, 1, 2}, nullptr}, {{3}, "measure 1 belongs to the chain of tag 4"}}},
        {"two tags with one first measure",
         {{0, 65535}},
         {{0, 0}, {5, 0}},
         {{{0}, nullptr}, {{}, "measure 0 belongs to the chain of tag 0"}}},
        {"a looping chain keeps what it took",
         {{0, 1}, {1, 0}, {2, 1}},
         {{0, 0}, {1, 2}},
         {{{0, 1}, "measure 0 comes again (the chain loops)"},
          {{2}, "measure 1 belongs to the chain of tag 0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MeasureChain> chains =
            followMeasureChains(imageWithLinks(8, c.links), c.starts);
        ASSERT_EQ(chains.size(), c.chains.size());
        for (qsizetype i = 0; i < chains.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(chains[i].indexes, c.chains[i].indexes);
            EXPECT_EQ(chains[i].fault, QString::fromLatin1(c.chains[i].fault));
        }
    }
}

TEST(Records, ARecordCutByTheEndOfTheImageIsOutside)
{
    QByteArray image = imageWithLinks(3, {{0, 2}, {2, 65535}});
    image.chop(1); // slot 2 lacks its last byte
    const MeasureChain chain = followMeasureChain(image, 0);
    EXPECT_FALSE(chain.ok());
    EXPECT_EQ(chain.indexes, QList<qint32>{0});
}

TEST(ImageBuilder, LaysOutTagsAndChainsMeasuresForTheDownload)
{
    AnalyserImageBuilder b(11);
    const MeasureSpec m = measureAt(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    const MeasureSpec late = measureAt(m.when, 10);
    const int slot = b.addTag(tagFor(QStringLiteral("Plant"), QStringLiteral("B1")), {m, late, m});
    EXPECT_EQ(slot, 0);

    const QByteArray &tags = b.tagImage();
    EXPECT_EQ(tags.size(), 16384);
    EXPECT_EQ(quint8(tags.at(TagAddress(0))), kTagMark);
    EXPECT_EQ(quint8(tags.at(TagAddress(1))), 0xFF); // a free slot
    const MeasureChain chain = followMeasureChain(b.measureImage(), 0);
    EXPECT_TRUE(chain.ok()) << chain.fault.toStdString();
    EXPECT_EQ(chain.indexes, (QList<qint32>{0, 10, 1}));

    // The download reads up to the block of the first free slot (slot 2).
    EXPECT_EQ(b.measuresAsRead().size(), MeasureAddress(2) + 32);
}

} // namespace
