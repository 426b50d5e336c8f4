#include "transfer/download.h"

#include "core/translate.h"
#include "transfer/blocktransfer.h"
#include "transfer/globals.h"
#include "transfer/kelvragen.h"
#include "transfer/lastcsv.h"
#include "transfer/records.h"
#include "transfer/transferprogress.h"

namespace {

constexpr qint16 kBlock = 32;

// The decimals of an auxiliary input: the configuration byte up to 5, else 3.
quint8 auxDecimals(quint8 stored)
{
    return stored <= 5 ? stored : 3;
}

} // namespace

DownloadResults::DownloadResults(KelvraGen &instrument, TransferProgress &progress)
    : instrument_(instrument), progress_(progress)
{
}

void DownloadResults::run(quint8 addr, Database &db, LastCsvFile &csv)
{
    readMemory(addr);
    store(db, csv);
}

void DownloadResults::readMemory(quint8 addr)
{
    tagImage_ = QByteArray(qsizetype(instrument_.Tagsector_size()), '\0');
    measureImage_ = QByteArray(qsizetype(instrument_.Measuresector_size()), '\0');
    measureBytesRead_ = 0;

    gLastTask = QStringLiteral("Setting RemLoc");
    remote_ = true;
    instrument_.SetRemLoc(addr, 1);

    readTagSector(addr);

    progress_.setStatus(T(QStringLiteral("getop2"), QStringLiteral("Receiving (Phase 2)...In progress")));
    readMeasureSector(addr);
    readConfiguration(addr);

    gLastTask = QStringLiteral("Set Instrument as local");
    instrument_.SetRemLoc(addr, 0);
    remote_ = false;
}

void DownloadResults::readTagSector(quint8 addr)
{
    BlockTransfer blocks(instrument_, progress_);
    const qint64 size = tagImage_.size();
    progress_.InitProgress(float(size));
    gLastTask = QStringLiteral("Reading Tag");
    qint64 p = 0;
    for (; p <= size - 1 - kBlock; p += kBlock) {
        gLastTask = QStringLiteral("Reading Tag at address %1").arg(p);
        blocks.ReadTagBlock(addr, tagImage_, p, kBlock);
        progress_.letEventsRun();
    }
    gLastTask = QStringLiteral("Reading remaining Tag block");
    blocks.ReadTagBlock(addr, tagImage_, p, qint16(size - p));
}

void DownloadResults::readMeasureSector(quint8 addr)
{
    BlockTransfer blocks(instrument_, progress_);
    const qint64 size = measureImage_.size();
    progress_.InitProgress(float(size));
    gLastTask = QStringLiteral("Reading Measures");
    qint64 p = 0;
    for (; p <= size - 1 - kBlock; p += kBlock) {
        gLastTask = QStringLiteral("Reading Measure at offset %1").arg(p);
        blocks.ReadMeasureBlock(addr, measureImage_, p, kBlock);
        measureBytesRead_ = p + kBlock;
        progress_.letEventsRun();
        // The status byte of the first free measure record ends the read.
        if (p > kMeasureSectorStart - 1 && p % kMeasureRecordSize == 0
            && quint8(measureImage_.at(p)) == kFreeMeasure)
            return;
    }
    gLastTask = QStringLiteral("Reading remaining Measure block");
    blocks.ReadMeasureBlock(addr, measureImage_, p, qint16(size - p));
    measureBytesRead_ = size;
}

quint8 DownloadResults::readByte(quint8 addr, qint32 device, qint64 position)
{
    BlockTransfer blocks(instrument_, progress_);
    return KelvraGen::Getfrombuffer(blocks.read(addr, device, position, 1), dtbyte, 0).value<quint8>();
}

void DownloadResults::readConfiguration(quint8 addr)
{
    BlockTransfer blocks(instrument_, progress_);
    const bool second = instrument_.family() == AnalyserFamily::Second;

    gLastTask = QStringLiteral("Reading cell configuration.");
    for (int cell = 1; cell <= 10; ++cell) {
        settings_.cellCodes[cell - 1] =
            readByte(addr, KelvraGen::Calibration, instrument_.CellCodeOffset(cell));
        progress_.letEventsRun();
    }

    if (second) {
        gLastTask = QStringLiteral("Reading Trh and Aux");
        gTrhAux = readByte(addr, KelvraGen::Configuration, KelvraGen::TrhAuxOffset);
        gLastTask = QStringLiteral("Get aux parameters");
        settings_.aux = ReadAuxParameters(addr);
    } else {
        settings_.aux = {};
    }

    gLastTask = QStringLiteral("Reading Auxdec and auxeng");
    for (int k = 0; k < 2; ++k) {
        settings_.auxDecimals[k] =
            auxDecimals(readByte(addr, KelvraGen::Configuration, instrument_.AuxDecimalsOffset(k)));
        if (second) {
            settings_.auxUnits[k] = QStringLiteral("CO      ");
        } else {
            const QByteArray unit = blocks.read(addr, KelvraGen::Configuration,
                                                KelvraGen::AuxUnitOffset(k), KelvraGen::AuxUnitSize);
            settings_.auxUnits[k] = KelvraGen::TranslateString(
                KelvraGen::Getfrombuffer(unit, dtstring, 0, KelvraGen::AuxUnitSize).toString(), 0, 6);
        }
        progress_.letEventsRun();
    }

    gLastTask = QStringLiteral("Reading percno2innox");
    const QByteArray share = blocks.read(addr, KelvraGen::Configuration, KelvraGen::No2ShareOffset, 2);
    settings_.no2Share = float(KelvraGen::Getfrombuffer(share, dtint, 0).value<qint16>()) / 10.0f;
}

std::array<AuxConfig, 2> DownloadResults::ReadAuxParameters(quint8 addr)
{
    BlockTransfer blocks(instrument_, progress_);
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
        a.decimals = read(cfg, b + KelvraGen::AuxDecimals, 1, dtbyte).value<quint8>();
        a.scaleStart = read(cfg, b + KelvraGen::AuxScaleStart, 4, dtsingle).toFloat();
        a.scaleEnd = read(cfg, b + KelvraGen::AuxScaleEnd, 4, dtsingle).toFloat();
        a.text1 = read(cfg, b + KelvraGen::AuxText1, 8, dtstring).toString();
        a.text2 = read(cfg, b + KelvraGen::AuxText2, 6, dtstring).toString();
        a.unitCode = read(cfg, b + KelvraGen::AuxUnitCode, 1, dtbyte).value<quint8>();
    }
    aux[0].zero = read(KelvraGen::Calibration, KelvraGen::AuxZeroOffset(0), 4, dtsingle).toFloat();
    aux[1].zero = read(KelvraGen::Calibration, KelvraGen::AuxZeroOffset(1), 4, dtsingle).toFloat();
    aux[0].gain = read(KelvraGen::Calibration, KelvraGen::AuxGainOffset(0), 4, dtsingle).toFloat();
    aux[1].gain = read(KelvraGen::Calibration, KelvraGen::AuxGainOffset(1), 4, dtsingle).toFloat();
    return aux;
}

void DownloadResults::store(Database &db, LastCsvFile &csv)
{
    progress_.setStatus(T(QStringLiteral("getop3"), QStringLiteral("Receiving (Phase 3)...In progress")));
    progress_.letEventsRun();
    progress_.InitProgress(float(instrument_.TotalTagsinSector()));

    TagImport import(instrument_, settings_, db);
    ImportProgress hooks;
    hooks.tagDone = [this] { progress_.AddProgress(1); };
    hooks.letEventsRun = [this] { progress_.letEventsRun(); };
    // Only what was read: a chain that runs into the part not read is
    // refused, not stored from zero bytes.
    import.storeAll(tagImage_, measureImage_.left(qsizetype(measureBytesRead_)), csv, hooks);
    refusals_ = import.refusals();
    progress_.SetProgress(100);
}
