#pragma once

#include "transfer/import.h"

#include <QByteArray>
#include <QStringList>

#include <array>

class Database;
class KelvraGen;
class LastCsvFile;
class TransferProgress;

// The download of the analyses stored in a connected analyser, in three
// phases: the tag sector, then the measure sector up to its first free slot
// and the calibration and configuration values, then the import of every
// tag with its chain of measures into Gas.mdb and LastFile.csv.
//
// The work runs through the protocol object, linked to the window's
// control; gLastTask names each step before it runs. Nothing is caught
// here: the caller owns the database transaction around the whole download
// and rolls it back on any failure.
class DownloadResults {
public:
    DownloadResults(KelvraGen &instrument, TransferProgress &progress);

    // The whole download for the analyser at `addr`.
    void run(quint8 addr, Database &db, LastCsvFile &csv);

    // Phases 1 and 2: the analyser is switched to remote mode, its memory
    // read, and switched back to local mode.
    void readMemory(quint8 addr);
    // Phase 3 on what readMemory read.
    void store(Database &db, LastCsvFile &csv);

    // Whether the analyser was switched to remote mode and not yet back:
    // after a failure the caller tries once to switch it back.
    bool leftInRemoteMode() const { return remote_; }

    // The settings of the two auxiliary inputs of a second-family analyser:
    // 18 reads of the configuration and calibration sectors.
    std::array<AuxConfig, 2> ReadAuxParameters(quint8 addr);

    const QByteArray &tagImage() const { return tagImage_; }
    // The whole measure image (bytes not read stay 0) and the part read.
    const QByteArray &measureImage() const { return measureImage_; }
    qint64 measureBytesRead() const { return measureBytesRead_; }
    const AnalyserSettings &settings() const { return settings_; }
    // Tags refused for a broken chain of measures, one line each.
    const QStringList &refusals() const { return refusals_; }

private:
    void readTagSector(quint8 addr);
    void readMeasureSector(quint8 addr);
    void readConfiguration(quint8 addr);
    quint8 readByte(quint8 addr, qint32 device, qint64 position);

    KelvraGen &instrument_;
    TransferProgress &progress_;
    QByteArray tagImage_;
    QByteArray measureImage_;
    qint64 measureBytesRead_ = 0;
    AnalyserSettings settings_;
    QStringList refusals_;
    bool remote_ = false;
};
