// The reading phases of a download against an analyser in memory: which
// requests read which parts of the memory, and what the configuration reads
// give.
#include "analyser/blocktransfer.h"
#include "analyser/decoded.h"
#include "analyser/memoryreader.h"
#include "analyser/records.h"
#include "tests/analyser/memory_link.h"
#include "tests/support/analyser_contents.h"

#include <gtest/gtest.h>

namespace {

// The reader over an analyser holding the builder's images; it keeps the
// last task it was told and the progress it reported.
struct Reader {
    explicit Reader(const AnalyserImageBuilder &b)
        : link(b), instrument(KelvraGen::create(b.typeCode()))
    {
        instrument->linktoquilinkctrl(&link);
        observer.task = [this](const QString &text) { lastTask = text; };
        observer.begin = [this](float total) { totals << total; };
        observer.advance = [this](float bytes) { read += bytes; };
    }
    AnalyserMemory readMemory(quint8 addr)
    {
        return AnalyserMemoryReader(*instrument, observer).read(addr);
    }
    MemoryLink link;
    std::unique_ptr<KelvraGen> instrument;
    ReadObserver observer;
    QString lastTask;
    QList<float> totals;
    float read = 0;
};

MeasureSpec measure()
{
    return measureAt(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
}

TagSpec tag()
{
    return tagFor(QStringLiteral("P"), QStringLiteral("B"));
}

} // namespace

TEST(DownloadReads, TheTagSectorIsReadWholeThenTheMeasureSectorWithProgress)
{
    AnalyserImageBuilder b(10);
    Reader r(b);
    const AnalyserMemory memory = r.readMemory(0);

    // Reads only: the mode switches are the session's.
    for (const MemoryLink::Request &q : r.link.requests)
        EXPECT_EQ(q.cmdh, 0x5C);
    EXPECT_FALSE(r.link.remote);
    // The bar runs over the tag sector, then over the measure sector.
    EXPECT_EQ(r.totals, (QList<float>{16384, 16384}));
    EXPECT_EQ(r.read, 16384 + 384 + 32);

    const QList<MemoryLink::Request> tags = r.link.reads(KelvraGen::Tags);
    ASSERT_EQ(tags.size(), 512);
    for (int i = 0; i < tags.size(); ++i) {
        ASSERT_EQ(tags[i].start, 32 * i);
        ASSERT_EQ(tags[i].count, 32);
    }
    EXPECT_EQ(memory.tagImage, b.tagImage());
    EXPECT_EQ(r.lastTask, QStringLiteral("Reading percno2innox"));
}

TEST(DownloadReads, TheMeasureSectorIsReadUpToTheBlockOfTheFirstFreeSlot)
{
    struct Case {
        const char *name;
        quint8 type;
        int measures;       // stored from slot 0 on
        bool fillSector;    // no free slot anywhere
        qint64 freeAt320;   // a free status byte at 320 (not a record)
        int requests;
        qint64 lastStart;
        int lastCount;
    };
    const Case cases[] = {
        {"first slot free", 10, 0, false, false, 13, 384, 32},
        {"free status byte below the records", 10, 0, false, true, 13, 384, 32},
        {"three measures", 11, 3, false, false, 19, 576, 32},
        {"no free slot, 16384 bytes", 10, 0, true, false, 512, 16352, 32},
        {"no free slot, 65535 bytes", 14, 0, true, false, 2048, 65504, 31},
        {"no free slot, 65536 bytes", 15, 0, true, false, 2048, 65504, 32},
        {"no free slot, 589823 bytes", 12, 0, true, false, 18432, 589792, 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnalyserImageBuilder b(c.type);
        if (c.measures > 0) {
            QList<MeasureSpec> ms;
            for (int i = 0; i < c.measures; ++i)
                ms << measure();
            b.addTag(tag(), ms);
        }
        if (c.fillSector)
            b.poke(KelvraGen::Measures, 0, QByteArray(b.measureImage().size(), '\x01'));
        if (c.freeAt320)
            b.poke(KelvraGen::Measures, 320, QByteArray(1, '\xFF'));
        Reader r(b);
        const AnalyserMemory memory = r.readMemory(0);

        const QList<MemoryLink::Request> reads = r.link.reads(KelvraGen::Measures);
        ASSERT_EQ(reads.size(), c.requests);
        EXPECT_EQ(reads.last().start, c.lastStart);
        EXPECT_EQ(reads.last().count, c.lastCount);
        EXPECT_EQ(memory.measureBytesRead, c.lastStart + c.lastCount);
        EXPECT_EQ(memory.measureImage.size(), b.measureImage().size());
        // What was read is the analyser's; the rest stays 0.
        EXPECT_EQ(memory.measuresRead(), b.measureImage().left(memory.measureBytesRead));
        EXPECT_EQ(memory.measureImage.mid(memory.measureBytesRead).count('\0'),
                  b.measureImage().size() - memory.measureBytesRead);
    }
}

// A slot marked free among used ones ends the read of the sector; the
// records past it that a tag's chain reaches are read after it, each whole
// and once, so that the analyses behind the mark are not lost.
TEST(DownloadReads, RecordsPastAFreeSlotAreReadWhereTheChainsOfTagsReachThem)
{
    AnalyserImageBuilder b(11);
    const QDateTime when = measure().when;
    b.addTag(tag(), {measureAt(when, 0), measureAt(when, 1)});
    b.addTag(tag(), {measureAt(when, 5), measureAt(when, 3)}); // slots 2 and 4 free
    b.addTag(tag(), {measureAt(when, 7)});
    b.setNextMeasure(7, 9); // a free slot
    b.addTag(tag(), {measureAt(when, 8)});
    b.setNextMeasure(8, 9000); // beyond the sector's 250 slots
    const int atTheMark = b.addTag(tag(), {});
    b.poke(KelvraGen::Tags, TagAddress(qint16(atTheMark)) + TagField::FirstMeasure,
           QByteArray::fromHex("0200")); // the free slot that ends the read
    Reader r(b);
    const AnalyserMemory memory = r.readMemory(0);

    EXPECT_EQ(memory.measureBytesRead, MeasureAddress(2) + 32);
    EXPECT_EQ(memory.measureSlotsBeyond, (QList<qint32>{5, 3, 7, 9, 8, 2}));
    QList<QPair<qint64, int>> past;
    for (const MemoryLink::Request &q : r.link.reads(KelvraGen::Measures))
        if (q.start >= memory.measureBytesRead)
            past << qMakePair(q.start, q.count);
    QList<QPair<qint64, int>> expected;
    for (const qint32 slot : {5, 3, 7, 9, 8})
        expected << qMakePair(qint64(MeasureAddress(slot)), 32)
                 << qMakePair(qint64(MeasureAddress(slot) + 32), 32);
    expected << qMakePair(qint64(MeasureAddress(2) + 32), 32);
    EXPECT_EQ(past, expected);
    EXPECT_EQ(r.read, 16384 + memory.measureBytesRead + 32 * expected.size());
    for (const qint32 slot : memory.measureSlotsBeyond)
        EXPECT_EQ(memory.measureImage.mid(MeasureAddress(slot), kMeasureRecordSize),
                  b.measureImage().mid(MeasureAddress(slot), kMeasureRecordSize))
            << slot;

    // The analysis behind the mark is whole; the others fail where they do.
    const DownloadedAnalyses d = decodeDownload(*findKelvraModel(11), memory);
    ASSERT_EQ(d.tags.size(), 5);
    const struct {
        ChainFaultKind kind;
        qint32 measure;
        int measures;
    } outcomes[] = {{ChainFaultKind::None, 0, 2},
                    {ChainFaultKind::None, 0, 2},
                    {ChainFaultKind::Free, 9, 0},
                    {ChainFaultKind::Outside, 9000, 0},
                    {ChainFaultKind::Free, 2, 0}};
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(d.tags[t].chainFault.kind, outcomes[t].kind);
        EXPECT_EQ(d.tags[t].chainFault.measure, outcomes[t].measure);
        EXPECT_EQ(d.tags[t].measures.size(), outcomes[t].measures);
    }
    EXPECT_EQ(d.tags[1].measures[0].slot, 5);
    EXPECT_EQ(d.tags[1].measures[1].slot, 3);
}

TEST(DownloadReads, CalibrationAndConfigurationValuesOfTheFirstFamily)
{
    AnalyserImageBuilder b(11);
    for (int cell = 1; cell <= 6; ++cell)
        b.setCellCode(cell, quint8(10 + cell));
    b.setAuxDecimals(0, 5);
    b.setAuxDecimals(1, 6);
    b.setAuxUnit(0, QStringLiteral("mbar"));
    b.setAuxUnit(1, QStringLiteral("ABCDEFGH")); // no zero byte
    b.setNo2Share(-1);
    Reader r(b);
    const AnalyserSettings s = r.readMemory(0).settings;
    // Cells 7 and 9 repeat cell 5, cells 8 and 10 cell 6.
    EXPECT_EQ(s.cellCodes, (std::array<quint8, 10>{11, 12, 13, 14, 15, 16, 15, 16, 15, 16}));
    EXPECT_EQ(s.auxDecimals, (std::array<quint8, 2>{5, 3}));
    EXPECT_EQ(s.auxUnits[0], QStringLiteral("mbar"));
    EXPECT_EQ(s.auxUnits[1], QStringLiteral("ABCDEF"));
    EXPECT_FLOAT_EQ(s.no2Share, -0.1f);
    EXPECT_FALSE(s.trhAux.has_value()); // the first family has none

    // 10 cells, 2 decimals and 2 unit texts, the NO2 share; nothing else.
    int configReads = 0;
    for (const MemoryLink::Request &q : r.link.requests)
        if (q.device == KelvraGen::Calibration || q.device == KelvraGen::Configuration)
            ++configReads;
    EXPECT_EQ(configReads, 15);
}

TEST(DownloadReads, CalibrationAndConfigurationValuesOfTheSecondFamily)
{
    AnalyserImageBuilder b(12);
    for (int cell = 1; cell <= 10; ++cell)
        b.setCellCode(cell, quint8(cell));
    b.setTrhAux(1);
    b.setNo2Share(300);
    AuxConfig a0;
    a0.inputType = 2;
    a0.decimals = 9; // gives 3 decimals
    a0.scaleStart = -10;
    a0.scaleEnd = 250.5f;
    a0.text1 = QStringLiteral("Pressure");
    a0.text2 = QStringLiteral("hPa");
    a0.unitCode = 4;
    a0.zero = 0.25f;
    a0.gain = 1.5f;
    AuxConfig a1 = a0;
    a1.inputType = 1;
    a1.decimals = 2;
    a1.zero = -0.5f;
    a1.gain = 2;
    b.setAuxConfig(0, a0);
    b.setAuxConfig(1, a1);
    Reader r(b);
    const AnalyserSettings s = r.readMemory(3).settings;
    EXPECT_EQ(s.cellCodes, (std::array<quint8, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(s.trhAux, quint8(1));
    EXPECT_EQ(s.auxDecimals, (std::array<quint8, 2>{3, 2}));
    EXPECT_EQ(s.auxUnits[0], QStringLiteral("CO      "));
    EXPECT_EQ(s.auxUnits[1], QStringLiteral("CO      "));
    EXPECT_FLOAT_EQ(s.no2Share, 30.0f);
    EXPECT_EQ(s.aux[0].inputType, 2);
    EXPECT_EQ(s.aux[0].decimals, 9);
    EXPECT_EQ(s.aux[0].scaleStart, -10.0f);
    EXPECT_EQ(s.aux[0].scaleEnd, 250.5f);
    EXPECT_EQ(s.aux[0].text1, QStringLiteral("Pressure"));
    EXPECT_EQ(s.aux[0].text2, QString::fromLatin1("hPa\0\0\0", 6)); // as read
    EXPECT_EQ(s.aux[0].unitCode, 4);
    EXPECT_EQ(s.aux[0].zero, 0.25f);
    EXPECT_EQ(s.aux[0].gain, 1.5f);
    EXPECT_EQ(s.aux[1].inputType, 1);
    EXPECT_EQ(s.aux[1].zero, -0.5f);
    EXPECT_EQ(s.aux[1].gain, 2.0f);
    EXPECT_FALSE(s.aux[1].valid);

    // The 18 reads of the auxiliary records, in their order.
    QList<QPair<int, qint64>> aux;
    for (const MemoryLink::Request &q : r.link.requests)
        if ((q.device == KelvraGen::Configuration && q.start >= 1168 && q.start < 1250)
            || (q.device == KelvraGen::Calibration && q.start >= 1698))
            aux << qMakePair(q.device, q.start);
    const QList<QPair<int, qint64>> expected = {
        {1, 1168}, {1, 1169}, {1, 1170}, {1, 1174}, {1, 1178}, {1, 1186}, {1, 1192},
        {1, 1208}, {1, 1209}, {1, 1210}, {1, 1214}, {1, 1218}, {1, 1226}, {1, 1232},
        {0, 1698}, {0, 1702}, {0, 1706}, {0, 1710}};
    // The decimals bytes 1169 and 1209 are read again after the records.
    EXPECT_EQ(aux.mid(0, 18), expected);
}

TEST(DownloadReads, AReplyShorterThanAskedIsAnError)
{
    AnalyserImageBuilder b(10);
    Reader r(b);
    r.link.shortReplyAt = 2; // the third tag block
    r.link.shortReplyBytes = 20;
    try {
        r.readMemory(0);
        FAIL() << "a short reply was taken";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), KelvraGen::ErrSubscript);
        EXPECT_EQ(e.description(),
                  QStringLiteral("The analyser's reply holds 20 bytes where 32 were expected"));
    }
    EXPECT_EQ(r.lastTask, QStringLiteral("Reading Tag at address 64"));
    EXPECT_EQ(r.read, 64); // nothing of the short reply was taken
}

TEST(BlockWrites, ATagBlockIsWrittenFromTheImageAtItsPosition)
{
    AnalyserImageBuilder b(10);
    Reader r(b);
    QByteArray image(64, '\0');
    image.replace(32, 4, QByteArray::fromHex("55010203"));
    QList<float> moved;
    BlockTransfer blocks(*r.instrument, [&](float bytes) { moved << bytes; });
    blocks.WriteTagBlock(5, image, 32, 4);
    blocks.WriteTagBlock(5, image, 0, 0);
    ASSERT_EQ(r.link.requests.size(), 1);
    EXPECT_EQ(r.link.requests[0].cmdh, 0xDC);
    EXPECT_EQ(r.link.requests[0].data, QByteArray::fromHex("022000000055010203"));
    EXPECT_EQ(moved, QList<float>{4});
}
