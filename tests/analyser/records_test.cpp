/*
 * Checks, on byte images built in memory, the arithmetic that places records in their sectors, the
 * decoding of measure dates, and the following of measures from a first slot through the slot each
 * record names as next. The chain tests draw their images with imageWithLinks and compare the
 * slots kept and the fault reported with a table. A single chain goes through followMeasureChain;
 * chains that may meet go through followMeasureChains together, since a shared record shows only
 * when the paths are compared. The last test reads an image of AnalyserImageBuilder back with the
 * same functions, which holds builder and reader to one layout.
 */
#include "analyser/imagebuilder.h"
#include "analyser/records.h"
#include "platform/error.h"
#include "tests/support/analyser_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

TEST(Records, SlotsFillTheirSectorsToTheLastByte)
{
    // Sixty tag slots of 256 bytes follow the first 1024 bytes: 1024 + 59 * 256 + 255 = 16383, the
    // last byte of a 16384-byte sector.
    EXPECT_EQ(TagAddress(0), 1024);
    EXPECT_EQ(TagAddress(59) + kTagRecordSize - 1, 16383);
    // Measure slots are 64 bytes from 384 on, so slot 249 starts at 16320 and also ends at 16383.
    EXPECT_EQ(MeasureAddress(0), 384);
    EXPECT_EQ(MeasureAddress(249) + kMeasureRecordSize - 1, 16383);
    // Only whole records count. 65535 bytes leave 65151 after the first 384, which is 1017 records
    // and 63 bytes over; one byte more completes slot 1017 and gives 1018. A size below 384 must
    // give 0, not a negative count.
    const struct {
        qint64 size;
        qint32 slotCount;
    } sectors[] = {{16384, 250}, {65535, 1017}, {65536, 1018}, {589823, 9209}, {383, 0}};
    for (const auto &s : sectors)
        EXPECT_EQ(measureSlotsIn(s.size), s.slotCount) << s.size;
}

TEST(Records, FullYearOfTwoDigitYears)
{
    // The century changes between 97 and 98: values up to 97 add 2000, values from 98 on add 1900.
    // A byte above 99 is not reduced, so 100 gives 2000 and 255 gives 2155.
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
    // Values out of range carry into the next larger unit instead of making the date invalid. For
    // all zeros the year is 2000, month 0 is December 1999, and day 0 of that is 30 November 1999.
    // Hour 24 with minute 61 on 28 February 2024 passes midnight by 61 minutes, giving 01:01 on
    // the 29th of a leap year.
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
        // The record under test sits in slot 2 with a whole slot before and after it, so a decoder
        // that ignored the slot number would read zeros and fail.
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
    // Slot 0 is complete here, while slot 1 has only its first 4 bytes, too few to hold its date
    // fields. The check must therefore depend on the slot asked for, not just on the image being
    // non-empty.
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
    // The image ends where slot slotCount would begin, so slotCount is the first slot outside.
    // Records not listed in links stay zero and so name slot 0 as their next, not the end of a
    // chain; an end has to be written as 65535.
    QByteArray image(MeasureAddress(slotCount), '\0');
    for (const auto &[slot, next] : links) {
        const qint32 at = MeasureAddress(slot) + MeasureField::Next;
        // The next slot is stored low byte first.
        image[at] = char(next & 0xFF);
        image[at + 1] = char((next >> 8) & 0xFF);
    }
    // The free mark goes into the first byte of the record.
    for (int s : freeSlots)
        image[MeasureAddress(s)] = char(kFreeMeasure);
    return image;
}

using Kind = ChainFaultKind;

TEST(Records, ChainsAreFollowedAndCheckedBeforeUse)
{
    struct Case {
        const char *name;
        int slotCount;
        QList<QPair<int, int>> links;
        QList<int> freeSlots;
        int slotsRead; // the slots from 0 on that were read; -1: all
        int first;
        // The slots taken before the chain ended or failed, in chain order rather than slot order.
        QList<qint32> indexes;
        // The measure in a fault is the slot that could not be taken: in 1, 3, 4, 1 it is the 1
        // met again, in a chain leading to slot 4 of a 4-slot image it is 4.
        ChainFault fault;
    };
    const Case cases[] = {
        {"out of order", 8, {{5, 2}, {2, 7}, {7, 65535}}, {}, -1, 5, {5, 2, 7}, {}},
        {"single", 4, {{0, 65535}}, {}, -1, 0, {0}, {}},
        {"loop", 8, {{1, 3}, {3, 4}, {4, 1}}, {}, -1, 1, {1, 3, 4}, {Kind::Loop, 1, {}}},
        {"self loop", 4, {{2, 2}}, {}, -1, 2, {2}, {Kind::Loop, 2, {}}},
        {"next outside", 4, {{0, 1}, {1, 4}}, {}, -1, 0, {0, 1}, {Kind::Outside, 4, {}}},
        {"first outside", 4, {}, {}, -1, 300, {}, {Kind::Outside, 300, {}}},
        {"free slot", 6, {{0, 3}}, {3}, -1, 0, {0}, {Kind::Free, 3, {}}},
        {"not read", 6, {{0, 1}, {1, 4}}, {}, 2, 0, {0, 1}, {Kind::NotRead, 4, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Left unset, it puts no limit on the slots read. With slotsRead 2, slot 4 lies inside the
        // 6-slot image but was not fetched, which must come out as NotRead and not as Outside.
        MeasureSlotRead read;
        if (c.slotsRead >= 0)
            read = [&c](qint32 slot) { return slot < c.slotsRead; };
        const MeasureChain chain = followMeasureChain(
            imageWithLinks(c.slotCount, c.links, c.freeSlots), quint16(c.first), read);
        EXPECT_EQ(chain.indexes, c.indexes);
        EXPECT_EQ(chain.ok(), c.fault.kind == Kind::None);
        EXPECT_EQ(chain.fault.kind, c.fault.kind);
        EXPECT_EQ(chain.fault.measure, c.fault.measure);
        // One chain followed alone has no other tag to share a record with.
        EXPECT_TRUE(chain.fault.others.isEmpty());
    }
    // A chain that ends at once holds no measure.
    EXPECT_TRUE(followMeasureChain(QByteArray(), kNoMeasure).ok());
}

// Chains that meet: a record that two chains reach belongs to neither for
// sure, whichever tag slot holds the damaged chain. Each case runs with its
// tags in every order of their slots, and must come out the same.
TEST(Records, ChainsThatMeetAreRefusedWhateverTheOrderOfTheirTags)
{
    struct Expected {
        // For a shared record the chain keeps only what comes before the first meeting point, even
        // if its own later records are intact.
        QList<qint32> indexes; // what the chain keeps
        Kind kind;
        // Each chain names the first shared record on its own path, so two chains that meet can
        // name different ones. With 0, 1, 2, 1 and 3, 2, 1, 2 the first stops at 1 and the second
        // at 2, and sharing is reported rather than the loop.
        qint32 measure;
        QString others; // Shared: the letters of the other tags
    };
    struct Case {
        const char *name;
        QList<QPair<int, int>> links;
        QList<int> firsts; // of tag A, B ...
        QList<Expected> expected;
    };
    const Case cases[] = {
        {"apart",
         {{0, 1}, {1, 2}, {2, 65535}, {3, 4}, {4, 65535}},
         {0, 3},
         {{{0, 1, 2}, Kind::None, 0, ""}, {{3, 4}, Kind::None, 0, ""}}},
        {"a pointer moved into the middle of another chain",
         {{0, 1}, {1, 2}, {2, 65535}, {3, 1}},
         {3, 0},
         {{{3}, Kind::Shared, 1, "B"}, {{0}, Kind::Shared, 1, "A"}}},
        {"the last record of one chain points at the last record of the other",
         {{0, 1}, {1, 2}, {2, 65535}, {3, 4}, {4, 2}},
         {0, 3},
         {{{0, 1}, Kind::Shared, 2, "B"}, {{3, 4}, Kind::Shared, 2, "A"}}},
        {"a wiped last record points to slot 0, the first measure of the other",
         {{0, 1}, {1, 65535}, {2, 3}, {3, 0}},
         {0, 2},
         {{{}, Kind::Shared, 0, "B"}, {{2, 3}, Kind::Shared, 0, "A"}}},
        {"a first measure in the middle of another chain",
         {{0, 1}, {1, 2}, {2, 3}, {3, 65535}},
         {0, 1},
         {{{0}, Kind::Shared, 1, "B"}, {{}, Kind::Shared, 1, "A"}}},
        {"two tags with one first measure",
         {{0, 1}, {1, 65535}, {2, 65535}},
         {0, 0},
         {{{}, Kind::Shared, 0, "B"}, {{}, Kind::Shared, 0, "A"}}},
        {"a cycle of its own beside a whole chain",
         {{0, 1}, {1, 0}, {2, 3}, {3, 65535}},
         {0, 2},
         {{{0, 1}, Kind::Loop, 0, ""}, {{2, 3}, Kind::None, 0, ""}}},
        {"a chain that runs into the cycle of another",
         {{0, 1}, {1, 2}, {2, 1}, {3, 2}},
         {0, 3},
         {{{0}, Kind::Shared, 1, "B"}, {{3}, Kind::Shared, 2, "A"}}},
        {"a chain that runs outside beside a whole chain",
         {{0, 9}, {1, 2}, {2, 65535}},
         {0, 1},
         {{{0}, Kind::Outside, 9, ""}, {{1, 2}, Kind::None, 0, ""}}},
        {"two chains meet, a third is apart",
         {{0, 1}, {1, 65535}, {2, 1}, {3, 4}, {4, 65535}},
         {0, 2, 3},
         {{{0}, Kind::Shared, 1, "B"}, {{2}, Kind::Shared, 1, "A"}, {{3, 4}, Kind::None, 0, ""}}},
        {"three chains through one record",
         {{0, 3}, {1, 3}, {2, 3}, {3, 65535}},
         {0, 1, 2},
         {{{0}, Kind::Shared, 3, "BC"},
          {{1}, Kind::Shared, 3, "AC"},
          {{2}, Kind::Shared, 3, "AB"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray image = imageWithLinks(8, c.links);
        // order[k]: the tag in slot k.
        std::vector<int> order(size_t(c.firsts.size()));
        // The order must start sorted, because next_permutation stops after the last arrangement
        // in ascending order; from 0, 1, 2 it gives all six.
        std::iota(order.begin(), order.end(), 0);
        do {
            std::string shown;
            QList<qint16> slotOf(c.firsts.size());
            QList<ChainStart> starts;
            for (size_t k = 0; k < order.size(); ++k) {
                // Slot numbers are 7 apart so that they differ from positions in the list: a fault
                // that named positions 1 and 2 instead of slots 7 and 14 would be caught.
                slotOf[order[k]] = qint16(k * 7); // slots in the order of the tags
                starts << ChainStart{qint16(k * 7), quint16(c.firsts.at(order[k]))};
                shown += char('A' + order[k]);
            }
            SCOPED_TRACE("slot order " + shown);
            const QList<MeasureChain> chains = followMeasureChains(image, starts);
            // Stops here on a wrong count, since the loop below indexes chains by position.
            ASSERT_EQ(chains.size(), c.firsts.size());
            for (size_t k = 0; k < order.size(); ++k) {
                const int tag = order[k];
                SCOPED_TRACE(std::string("tag ") + char('A' + tag));
                const Expected &e = c.expected.at(tag);
                // Results come back in the order of starts, so position k belongs to the tag
                // order[k].
                const MeasureChain &chain = chains.at(qsizetype(k));
                EXPECT_EQ(chain.indexes, e.indexes);
                EXPECT_EQ(chain.fault.kind, e.kind);
                EXPECT_EQ(chain.fault.measure, e.measure);
                QList<qint16> others;
                for (const QChar letter : e.others)
                    others << slotOf.at(letter.unicode() - 'A');
                // The faults list the other tags by ascending slot, while the letters follow the
                // tag names. With the order C, A, B, tag A expects B and C, which are slots 14 and
                // 0, and must be compared as 0, 14.
                std::sort(others.begin(), others.end());
                EXPECT_EQ(chain.fault.others, others);
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(Records, ARecordCutByTheEndOfTheImageIsOutside)
{
    QByteArray image = imageWithLinks(3, {{0, 2}, {2, 65535}});
    // Slot 2 keeps 63 of its 64 bytes. A record counts as inside only when it is whole, so the
    // chain stops after slot 0.
    image.chop(1); // slot 2 lacks its last byte
    const MeasureChain chain = followMeasureChain(image, 0);
    EXPECT_EQ(chain.fault.kind, Kind::Outside);
    EXPECT_EQ(chain.indexes, QList<qint32>{0});
}

TEST(ImageBuilder, LaysOutTagsAndChainsMeasuresForTheDownload)
{
    AnalyserImageBuilder b(11);
    const MeasureSpec m = measureAt(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    const MeasureSpec late = measureAt(m.when, 10);
    // Only the second measure asks for a slot, 10. The others take the lowest free ones, so the
    // third lands in slot 1 and not in 11.
    const int slot = b.addTag(tagFor(QStringLiteral("Plant"), QStringLiteral("B1")), {m, late, m});
    EXPECT_EQ(slot, 0);

    const QByteArray &tags = b.tagImage();
    EXPECT_EQ(tags.size(), 16384);
    EXPECT_EQ(quint8(tags.at(TagAddress(0))), kTagMark);
    EXPECT_EQ(quint8(tags.at(TagAddress(1))), 0xFF); // a free slot
    const MeasureChain chain = followMeasureChain(b.measureImage(), 0);
    EXPECT_TRUE(chain.ok()) << int(chain.fault.kind);
    // The chain keeps the order in which the measures were given, though slot 10 lies past the
    // free slot 2 where the read below ends, at 512 + 32 = 544 bytes.
    EXPECT_EQ(chain.indexes, (QList<qint32>{0, 10, 1}));

    // The download reads up to the block of the first free slot (slot 2).
    EXPECT_EQ(b.measuresAsRead().size(), MeasureAddress(2) + 32);
}

} // namespace
