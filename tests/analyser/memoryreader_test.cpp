// The reading phases of a download against an analyser in memory: which
// requests read which parts of the memory, and what the configuration reads
// give.
#include "tests/transfer/memory_link.h"
#include "transfer/blocktransfer.h"
#include "transfer/download.h"
#include "transfer/globals.h"
#include "transfer/records.h"
#include "transfer/transferprogress.h"

#include <gtest/gtest.h>

namespace {

struct Reader {
    explicit Reader(const AnalyserImageBuilder &b)
        : link(b), instrument(KelvraGen::create(b.typeCode())), download(*instrument, progress)
    {
        instrument->linktoquilinkctrl(&link);
    }
    MemoryLink link;
    std::unique_ptr<KelvraGen> instrument;
    TransferProgress progress;
    DownloadResults download;
};

MeasureSpec measure()
{
    MeasureSpec m;
    m.when = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    return m;
}

TagSpec tag()
{
    TagSpec t;
    t.plant = QStringLiteral("P");
    t.boiler = QStringLiteral("B");
    return t;
}

} // namespace

TEST(DownloadReads, TheModeIsSwitchedAroundTheReadsAndTheTagSectorIsReadWhole)
{
    AnalyserImageBuilder b(10);
    Reader r(b);
    r.download.readMemory(0);

    const QList<MemoryLink::Request> &all = r.link.requests;
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all.first().cmdh, 0xDF);
    EXPECT_EQ(all.first().data, QByteArray::fromHex("01"));
    EXPECT_EQ(all.last().cmdh, 0xDF);
    EXPECT_EQ(all.last().data, QByteArray::fromHex("00"));
    EXPECT_FALSE(r.link.remote);
    EXPECT_FALSE(r.download.leftInRemoteMode());

    const QList<MemoryLink::Request> tags = r.link.reads(KelvraGen::Tags);
    ASSERT_EQ(tags.size(), 512);
    for (int i = 0; i < tags.size(); ++i) {
        ASSERT_EQ(tags[i].start, 32 * i);
        ASSERT_EQ(tags[i].count, 32);
    }
    EXPECT_EQ(r.download.tagImage(), b.tagImage());
    EXPECT_EQ(gLastTask, QStringLiteral("Set Instrument as local"));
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
        r.download.readMemory(0);

        const QList<MemoryLink::Request> reads = r.link.reads(KelvraGen::Measures);
        ASSERT_EQ(reads.size(), c.requests);
        EXPECT_EQ(reads.last().start, c.lastStart);
        EXPECT_EQ(reads.last().count, c.lastCount);
        EXPECT_EQ(r.download.measureBytesRead(), c.lastStart + c.lastCount);
        EXPECT_EQ(r.download.measureImage().size(), b.measureImage().size());
        // What was read is the analyser's; the rest stays 0.
        EXPECT_EQ(r.download.measureImage().left(r.download.measureBytesRead()),
                  b.measureImage().left(r.download.measureBytesRead()));
        EXPECT_EQ(r.download.measureImage().mid(r.download.measureBytesRead()).count('\0'),
                  b.measureImage().size() - r.download.measureBytesRead());
    }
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
    gTrhAux = 7;
    Reader r(b);
    r.download.readMemory(0);

    const AnalyserSettings &s = r.download.settings();
    // Cells 7 and 9 repeat cell 5, cells 8 and 10 cell 6.
    EXPECT_EQ(s.cellCodes, (std::array<quint8, 10>{11, 12, 13, 14, 15, 16, 15, 16, 15, 16}));
    EXPECT_EQ(s.auxDecimals, (std::array<quint8, 2>{5, 3}));
    EXPECT_EQ(s.auxUnits[0], QStringLiteral("mbar"));
    EXPECT_EQ(s.auxUnits[1], QStringLiteral("ABCDEF"));
    EXPECT_FLOAT_EQ(s.no2Share, -0.1f);
    EXPECT_EQ(gTrhAux, 7); // the first family leaves it as it was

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
    gTrhAux = 0;
    Reader r(b);
    r.download.readMemory(3);

    const AnalyserSettings &s = r.download.settings();
    EXPECT_EQ(s.cellCodes, (std::array<quint8, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(gTrhAux, 1);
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

TEST(DownloadReads, AReplyShorterThanAskedIsAnErrorAndTheAnalyserStaysRemote)
{
    AnalyserImageBuilder b(10);
    Reader r(b);
    r.link.shortReplyAt = 3; // the third tag block
    r.link.shortReplyBytes = 20;
    try {
        r.download.readMemory(0);
        FAIL() << "a short reply was taken";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), KelvraGen::ErrSubscript);
        EXPECT_EQ(e.description(),
                  QStringLiteral("The analyser's reply holds 20 bytes where 32 were expected"));
    }
    EXPECT_EQ(gLastTask, QStringLiteral("Reading Tag at address 64"));
    EXPECT_TRUE(r.download.leftInRemoteMode());
    EXPECT_TRUE(r.link.remote);
    // Nothing of the short reply reached the image.
    EXPECT_EQ(r.download.tagImage().mid(64, 32), QByteArray(32, '\0'));
}

TEST(BlockWrites, ATagBlockIsWrittenFromTheImageAtItsPosition)
{
    AnalyserImageBuilder b(10);
    Reader r(b);
    QByteArray image(64, '\0');
    image.replace(32, 4, QByteArray::fromHex("55010203"));
    BlockTransfer blocks(*r.instrument, r.progress);
    r.progress.InitProgress(64);
    blocks.WriteTagBlock(5, image, 32, 4);
    blocks.WriteTagBlock(5, image, 0, 0);
    ASSERT_EQ(r.link.requests.size(), 1);
    EXPECT_EQ(r.link.requests[0].cmdh, 0xDC);
    EXPECT_EQ(r.link.requests[0].data, QByteArray::fromHex("022000000055010203"));
    EXPECT_EQ(r.progress.value(), 6); // 4 of 64 bytes: 6.25 %
}
