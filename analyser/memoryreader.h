#pragma once

#include "analyser/decoded.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

class KelvraGen;

// A tag of the analyser that holds measures, as the check before an upload
// reads it: its slot, plant and boiler, and the starting date of its
// analysis (invalid when its first measure lies outside the measure sector).
struct HeldAnalysis {
    qint16 slot = 0;
    QString plant;
    QString boiler;
    QDateTime startingDate;
};

// What the reading of an analyser's memory tells whoever watches it. Every
// member may be left empty.
struct ReadObserver {
    // The step about to run, in the words of the last-task trace
    // ("Reading Tag at address 64").
    std::function<void(const QString &task)> task;
    // A new stretch of the progress bar of `total` bytes, then the bytes of
    // every block read.
    std::function<void(float total)> begin;
    std::function<void(float bytes)> advance;
    // The measure sector is about to be read (phase 2 of a download).
    std::function<void()> measuresBegin;
};

// The reading phases of a download: the tag sector, then the measure sector
// up to its first free slot, the records past it that the tags' chains of
// measures reach, and the calibration and configuration values, every read
// one request through the protocol object. The caller owns the link and the
// analyser's mode (a session switches it to remote mode around the reading,
// analyser/session.h). Nothing is caught here.
class AnalyserMemoryReader {
public:
    explicit AnalyserMemoryReader(KelvraGen &instrument, ReadObserver observer = {});

    // Phases 1 and 2 of a download from the analyser at `addr`.
    AnalyserMemory read(quint8 addr);

    // The whole tag sector in 32-byte blocks.
    QByteArray readTagSector(quint8 addr);
    // The measure sector in 32-byte blocks up to and including the block of
    // the first free measure slot. The image has the sector's size; bytes
    // not read stay 0. bytesRead: how far it was read.
    QByteArray readMeasureSector(quint8 addr, qint64 &bytesRead);
    // After readMeasureSector stopped at a free slot: every record past the
    // part read that the chains of the tags in memory.tagImage reach, read
    // whole (two 32-byte blocks) into memory.measureImage, once, up to a
    // free slot, a slot outside the sector or one reached before. A slot
    // marked free among used ones so costs no analysis behind it, and a
    // sector whose records all lie before its first free slot costs no
    // request more. Returns the slots read, in the order they were.
    QList<qint32> readChainsBeyond(quint8 addr, AnalyserMemory &memory);
    // The cell codes, the auxiliary inputs and the NO2 share.
    AnalyserSettings readConfiguration(quint8 addr);
    // The settings of the two auxiliary inputs of a second-family analyser:
    // 18 reads of the configuration and calibration sectors.
    std::array<AuxConfig, 2> ReadAuxParameters(quint8 addr);

    // The whole configuration sector in 32-byte blocks (the fuel table's
    // download).
    QByteArray readConfigSector(quint8 addr);

    // The tags that hold measures, with the starting dates of their
    // analyses, read field by field (much less than the whole sector): the
    // mark of every slot, the first measure of a marked one, and for a tag
    // with measures its codes and its first measure's date.
    QList<HeldAnalysis> readHeldAnalyses(quint8 addr);

private:
    struct SectorTexts;
    qint64 readSector(quint8 addr, qint32 device, QByteArray &image, const SectorTexts &texts,
                      bool untilFreeMeasure);
    quint8 readByte(quint8 addr, qint32 device, qint64 position);
    void task(const QString &text) const;

    KelvraGen &instrument_;
    ReadObserver observer_;
};
