/*
 * Reads an analyser's stored memory over the link, either as whole sector images or as single
 * fields. A full read takes the tag sector first, then the measure sector up to its first free
 * record, then follows the tags' chains to fetch records lying beyond that point, and last the
 * configuration. The list of held analyses takes a cheaper way and fetches just the few bytes it
 * shows. An observer is told of the progress.
 */
#include "analyser/memoryreader.h"

#include "analyser/blocktransfer.h"
#include "analyser/kelvragen.h"
#include "analyser/records.h"

namespace {

// Bytes per transfer. The search for a free measure record looks only at the first byte of a
// block, so it relies on records starting where blocks start.
constexpr qint16 kBlock = 32;

// The decimals of an auxiliary input: the configuration byte up to 5, else 3.
quint8 auxDecimals(quint8 stored)
{
    return stored <= 5 ? stored : 3;
}

} // namespace

// The last-task texts of one sector's reading.
struct AnalyserMemoryReader::SectorTexts {
    const char *start;
    const char *block; // %1: the block's position
    const char *rest;
};

AnalyserMemoryReader::AnalyserMemoryReader(KelvraGen &instrument, ReadObserver observer)
    : instrument_(instrument), observer_(std::move(observer))
{
}

void AnalyserMemoryReader::task(const QString &text) const
{
    // The observer's callbacks are optional; an unset one is skipped.
    if (observer_.task)
        observer_.task(text);
}

AnalyserMemory AnalyserMemoryReader::read(quint8 addr)
{
    AnalyserMemory memory;
    memory.tagImage = readTagSector(addr);
    if (observer_.measuresBegin)
        observer_.measuresBegin();
    // Sets measureBytesRead as well as the image. The next step needs both, along with the tag
    // image, to know which chained records are still to be fetched.
    memory.measureImage = readMeasureSector(addr, memory.measureBytesRead);
    memory.measureSlotsBeyond = readChainsBeyond(addr, memory);
    memory.settings = readConfiguration(addr);
    return memory;
}

// Fills an image that the caller has already sized to the sector, and returns how many bytes from
// its start were read. That is less than the size only when a free measure record ended the read
// early.
qint64 AnalyserMemoryReader::readSector(quint8 addr, qint32 device, QByteArray &image,
                                        const SectorTexts &texts, bool untilFreeMeasure)
{
    BlockTransfer blocks(instrument_, observer_.advance);
    const qint64 size = image.size();
    if (observer_.begin)
        observer_.begin(float(size));
    task(QString::fromLatin1(texts.start));
    qint64 p = 0;
    // Leaves the last 1 to 32 bytes to the closing read. A size of 100 gives blocks at 0, 32 and
    // 64 and a rest of 4 bytes; a size of 96 gives blocks at 0 and 32 and a rest of 32. The
    // free-record test is made on these full blocks, not on the rest.
    for (; p <= size - 1 - kBlock; p += kBlock) {
        task(QString::fromLatin1(texts.block).arg(p));
        blocks.readInto(addr, device, image, p, kBlock);
        // The status byte of the first free measure record ends the read.
        if (untilFreeMeasure && p > kMeasureSectorStart - 1 && p % kMeasureRecordSize == 0
            && quint8(image.at(p)) == kFreeMeasure)
            return p + kBlock;
    }
    task(QString::fromLatin1(texts.rest));
    blocks.readInto(addr, device, image, p, qint16(size - p));
    return size;
}

QByteArray AnalyserMemoryReader::readTagSector(quint8 addr)
{
    static const SectorTexts texts = {"Reading Tag", "Reading Tag at address %1",
                                      "Reading remaining Tag block"};
    QByteArray image(qsizetype(instrument_.Tagsector_size()), '\0');
    readSector(addr, KelvraGen::Tags, image, texts, false);
    return image;
}

QByteArray AnalyserMemoryReader::readMeasureSector(quint8 addr, qint64 &bytesRead)
{
    static const SectorTexts texts = {"Reading Measures", "Reading Measure at offset %1",
                                      "Reading remaining Measure block"};
    // Zero-filled, so after an early end the bytes from bytesRead on are zeros and not analyser
    // data until readChainsBeyond fills some of them.
    QByteArray image(qsizetype(instrument_.Measuresector_size()), '\0');
    bytesRead = readSector(addr, KelvraGen::Measures, image, texts, true);
    return image;
}

// Fetches the measure records that the tags' chains reach past the end of the sector read,
// straight into the same image, and returns their slot numbers in the order they were found.
QList<qint32> AnalyserMemoryReader::readChainsBeyond(quint8 addr, AnalyserMemory &memory)
{
    QByteArray &image = memory.measureImage;
    const qint64 readUpTo = memory.measureBytesRead;
    const qint32 slotCount = measureSlotsIn(image.size());
    // The read already covered the last slot, so no chain can lead to an unread one.
    if (readUpTo >= MeasureAddress(slotCount))
        return {};
    BlockTransfer blocks(instrument_, observer_.advance);
    // Shared by the chains of all tags. It ends a chain that loops, as in 5, 9, 5, and one that
    // runs into a chain already followed, so each slot is visited at most once.
    QList<bool> reached(slotCount, false);
    QList<qint32> beyond;
    for (qint16 n = 0; n < kTagSlots; ++n) {
        if (!holdsTag(memory.tagImage, n))
            continue;
        quint32 index = KelvraGen::Getfrombuffer(memory.tagImage, dtword,
                                                 TagAddress(n) + TagField::FirstMeasure)
                            .value<quint16>();
        // Up to the end of the chain, a slot outside the sector, or a slot
        // that this or an earlier chain reached (from there on it is read).
        while (index < quint32(slotCount) && !reached[index]) {
            reached[index] = true;
            const qint64 at = MeasureAddress(qint32(index));
            // A record counts as read only if its last byte lies before readUpTo; one that was cut
            // off is completed here.
            if (at + kMeasureRecordSize > readUpTo) {
                // The blocks of the record not read yet (its first one is,
                // when it is the free slot that ended the read).
                for (qint64 p = qMax(at, readUpTo); p < at + kMeasureRecordSize; p += kBlock) {
                    task(QStringLiteral("Reading Measure at offset %1").arg(p));
                    blocks.readInto(addr, KelvraGen::Measures, image, p, kBlock);
                }
                // Noted before the status is tested, so a free slot that a chain points to is
                // listed too.
                beyond << qint32(index);
            }
            // Can only be tested once the record is in the image. The link stored in a free record
            // is not followed.
            if (quint8(image.at(at + MeasureField::Status)) == kFreeMeasure)
                break;
            index =
                KelvraGen::Getfrombuffer(image, dtword, at + MeasureField::Next).value<quint16>();
        }
    }
    return beyond;
}

quint8 AnalyserMemoryReader::readByte(quint8 addr, qint32 device, qint64 position)
{
    // Made without the advance callback, so these small reads do not move the observer's progress.
    BlockTransfer blocks(instrument_);
    return KelvraGen::Getfrombuffer(blocks.read(addr, device, position, 1), dtbyte, 0)
        .value<quint8>();
}

AnalyserSettings AnalyserMemoryReader::readConfiguration(quint8 addr)
{
    BlockTransfer blocks(instrument_);
    const bool second = instrument_.family() == AnalyserFamily::Second;
    AnalyserSettings settings;

    task(QStringLiteral("Reading cell configuration."));
    // Cells are numbered from 1, the array from 0: cell 10 goes to element 9.
    for (int cell = 1; cell <= 10; ++cell)
        settings.cellCodes[cell - 1] =
            readByte(addr, KelvraGen::Calibration, instrument_.CellCodeOffset(cell));

    // For the other family trhAux and aux keep the defaults of AnalyserSettings.
    if (second) {
        task(QStringLiteral("Reading Trh and Aux"));
        settings.trhAux = readByte(addr, KelvraGen::Configuration, KelvraGen::TrhAuxOffset);
        task(QStringLiteral("Get aux parameters"));
        settings.aux = ReadAuxParameters(addr);
    }

    task(QStringLiteral("Reading Auxdec and auxeng"));
    for (int k = 0; k < 2; ++k) {
        // A stored 2 stays 2, while a stored 255 is replaced by 3.
        settings.auxDecimals[k] =
            auxDecimals(readByte(addr, KelvraGen::Configuration, instrument_.AuxDecimalsOffset(k)));
        // The second family gets a fixed unit text here; for the other one the text is read from
        // the configuration.
        if (second) {
            settings.auxUnits[k] = QStringLiteral("CO      ");
        } else {
            const QByteArray unit = blocks.read(addr, KelvraGen::Configuration,
                                                KelvraGen::AuxUnitOffset(k), KelvraGen::AuxUnitSize);
            settings.auxUnits[k] = KelvraGen::TranslateString(
                KelvraGen::Getfrombuffer(unit, dtstring, 0, KelvraGen::AuxUnitSize).toString(), 0, 6);
        }
    }

    task(QStringLiteral("Reading percno2innox"));
    const QByteArray share = blocks.read(addr, KelvraGen::Configuration, KelvraGen::No2ShareOffset, 2);
    // Stored as a signed whole number of tenths: 50 gives 5.0.
    settings.no2Share = float(KelvraGen::Getfrombuffer(share, dtint, 0).value<qint16>()) / 10.0f;
    return settings;
}

std::array<AuxConfig, 2> AnalyserMemoryReader::ReadAuxParameters(quint8 addr)
{
    BlockTransfer blocks(instrument_);
    // Fetches one field per request, so decoding starts at 0 in each reply, whatever the field's
    // position on the device.
    auto read = [&](qint32 device, qint64 position, qint16 count, qint32 type) {
        const QByteArray reply = blocks.read(addr, device, position, count);
        qint64 at = 0;
        return KelvraGen::Getfrombufferinc(reply, type, at, count);
    };
    std::array<AuxConfig, 2> aux;
    for (int k = 0; k < 2; ++k) {
        const qint64 b = KelvraGen::AuxRecordOffset(k);
        const qint32 cfg = KelvraGen::Configuration;
        AuxConfig &a = aux[k];
        a.inputType = read(cfg, b + KelvraGen::AuxInputType, 1, dtbyte).value<quint8>();
        // Taken as stored, without the limit that auxDecimals applies in readConfiguration.
        a.decimals = read(cfg, b + KelvraGen::AuxDecimals, 1, dtbyte).value<quint8>();
        a.scaleStart = read(cfg, b + KelvraGen::AuxScaleStart, 4, dtsingle).toFloat();
        a.scaleEnd = read(cfg, b + KelvraGen::AuxScaleEnd, 4, dtsingle).toFloat();
        a.text1 = read(cfg, b + KelvraGen::AuxText1, 8, dtstring).toString();
        a.text2 = read(cfg, b + KelvraGen::AuxText2, 6, dtstring).toString();
        a.unitCode = read(cfg, b + KelvraGen::AuxUnitCode, 1, dtbyte).value<quint8>();
    }
    // Zero and gain lie on the calibration device, not in the configuration records the loop walks
    // through.
    aux[0].zero = read(KelvraGen::Calibration, KelvraGen::AuxZeroOffset(0), 4, dtsingle).toFloat();
    aux[1].zero = read(KelvraGen::Calibration, KelvraGen::AuxZeroOffset(1), 4, dtsingle).toFloat();
    aux[0].gain = read(KelvraGen::Calibration, KelvraGen::AuxGainOffset(0), 4, dtsingle).toFloat();
    aux[1].gain = read(KelvraGen::Calibration, KelvraGen::AuxGainOffset(1), 4, dtsingle).toFloat();
    return aux;
}

QByteArray AnalyserMemoryReader::readConfigSector(quint8 addr)
{
    static const SectorTexts texts = {"Reading Config", "Reading Config at address %1",
                                      "Reading remaining Config block"};
    QByteArray image(qsizetype(instrument_.Configsector_size()), '\0');
    readSector(addr, KelvraGen::Configuration, image, texts, false);
    return image;
}

// Lists the tags that have a first measure, in slot order. Each step reads only what the next
// decision needs, so an empty tag slot costs a single byte.
QList<HeldAnalysis> AnalyserMemoryReader::readHeldAnalyses(quint8 addr)
{
    BlockTransfer blocks(instrument_);
    // Sparse images of the two sectors, filled where the fields are read, so
    // that the record decoders read them as they read a download.
    QByteArray tags(qsizetype(instrument_.Tagsector_size()), '\0');
    QByteArray measures(qsizetype(instrument_.Measuresector_size()), '\0');
    const qint32 measureSlots = measureSlotsIn(measures.size());
    QList<HeldAnalysis> held;
    for (qint16 n = 0; n < instrument_.TotalTagsinSector(); ++n) {
        const qint64 base = TagAddress(n);
        task(QStringLiteral("Reading Tag at address %1").arg(base));
        // The mark has to be in the image before holdsTag can judge the slot.
        blocks.readInto(addr, KelvraGen::Tags, tags, base + TagField::Mark, 1);
        if (!holdsTag(tags, n))
            continue;
        blocks.readInto(addr, KelvraGen::Tags, tags, base + TagField::FirstMeasure, 2);
        const quint16 first = KelvraGen::Getfrombuffer(tags, dtword, base + TagField::FirstMeasure)
                                  .value<quint16>();
        if (first == kNoMeasure)
            continue;
        blocks.readInto(addr, KelvraGen::Tags, tags, base + TagField::PlantCode, kTagTextSize);
        blocks.readInto(addr, KelvraGen::Tags, tags, base + TagField::BoilerCode, kTagTextSize);
        // Only the fields fetched above are real; the rest of this tag is still zero in the image,
        // so just plant and boiler are taken from the result.
        const TagRecord tag = decodeTag(tags, n, instrument_.family());
        HeldAnalysis h;
        h.slot = n;
        h.plant = tag.plant;
        h.boiler = tag.boiler;
        // A link outside the sector is not followed. The analysis is still listed, but its
        // startingDate keeps its default.
        if (first < measureSlots) {
            const qint64 at = MeasureAddress(first);
            // One request covers the fields from Day to Minute; the + 1 includes the minute byte
            // itself.
            blocks.readInto(addr, KelvraGen::Measures, measures, at + MeasureField::Day,
                            MeasureField::Minute - MeasureField::Day + 1);
            h.startingDate = TagDateFromBuffer(first, measures);
        }
        held << h;
    }
    return held;
}
