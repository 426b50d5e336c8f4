#pragma once

#include "transfer/kelvragen.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class Database;
class LastCsvFile;

// What a download read from the analyser's calibration and configuration
// sectors, stored with every analysis of that download.
struct AnalyserSettings {
    std::array<quint8, 10> cellCodes{};   // gas code of cell 1 to 10
    std::array<QString, 2> auxUnits;      // unit text of auxiliary input 1 and 2
    std::array<quint8, 2> auxDecimals{};  // decimals of auxiliary input 1 and 2
    std::array<AuxConfig, 2> aux;         // second family only
    float no2Share = 0;                   // "Perc NO2 into NOx"
};

// Where the storage phase reports to the transfer window.
struct ImportProgress {
    std::function<void()> tagDone;      // after every tag slot, imported or not
    std::function<void()> letEventsRun; // after every stored measure
};

// The import of downloaded analyses into Gas.mdb: for every tag of the tag
// image the plant, boiler and analysis rows, and for every measure of its
// chain one row of tabMeasures and one line of LastFile.csv.
//
// Everything is written through the database handle inside the caller's
// transaction and nothing is caught here: a failure leaves the caller to
// roll the whole download back. Analyser texts reach the database only as
// bound values. Keys found in another letter case keep their stored
// spelling, and new rows under them use it.
class TagImport {
public:
    TagImport(const KelvraGen &instrument, const AnalyserSettings &settings, Database &db);
    ~TagImport();
    TagImport(const TagImport &) = delete;
    TagImport &operator=(const TagImport &) = delete;

    // The storage phase of a download: opens the trace file, writes its
    // heading, imports tag slots 0 to 59 with their measures and closes the
    // file. gLastTask names each step. The measure image holds the bytes
    // read from the analyser; a chain that leaves it is refused.
    void storeAll(const QByteArray &tagImage, const QByteArray &measureImage, LastCsvFile &csv,
                  const ImportProgress &progress = {});

    // One tag slot: true when its plant, boiler and analysis rows are
    // written and its measures are to be stored under groupId. A free slot,
    // a tag without measures, a tag whose chain of measures is broken (noted
    // in refusals()) and a boiler bound to the other family (refused with a
    // message box) answer false and leave the database as it was.
    bool checkmeasuresfortagandstore(qint16 n, const QByteArray &tagImage,
                                     const QByteArray &measureImage, quint16 &first,
                                     qint32 &groupId, QString &plantCode);
    // The checked chain of measure slots of the tag last accepted.
    const QList<qint32> &chain() const { return chain_; }

    // One measure row; `line` receives the measure's line of LastFile.csv.
    void StoreTagMeasures(qint32 n, const QByteArray &measureImage, qint32 groupId, QString &line);
    // First family, first measure of a tag: also completes the analysis row.
    void StoreTagMeasuresFirst(qint32 n, const QByteArray &measureImage, qint32 groupId,
                               QString &line);

    // Tags refused for a broken chain of measures, one plain line each, for
    // the transfer window's details.
    const QStringList &refusals() const { return refusals_; }

private:
    struct Statements;

    void storeFirstFamily(qint32 n, const QByteArray &image, qint32 groupId, QString &line);
    void storeSecondFamily(qint32 n, const QByteArray &image, qint32 groupId, QString &line);
    qint32 insertGroup(qint64 base, quint16 first, const QByteArray &tagImage,
                       const QByteArray &measureImage, const QString &plant,
                       const QString &boiler);

    const KelvraGen &instrument_;
    AnalyserSettings settings_;
    std::unique_ptr<Statements> sql_;
    QList<qint32> chain_;
    QStringList refusals_;
};
