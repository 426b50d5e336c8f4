#pragma once

#include "analyser/decoded.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class LastCsvFile;

// Where the storage phase reports to whoever runs it.
struct ImportProgress {
    std::function<void()> tagDone;      // after every tag slot, imported or not
    std::function<void()> letEventsRun; // after every stored measure
    // A tag refused because its boiler is bound to an analyser of the other
    // family: the translated message for the user (the import shows none).
    std::function<void(const QString &message)> refused;
};

// The import of downloaded analyses into Gas.mdb: for every tag the plant,
// boiler and analysis rows, and for every measure of its chain one row of
// tabMeasures and one line of LastFile.csv. It takes the records as the
// analyser library decoded them (analyser/decoded.h) and reads no byte of
// the analyser's memory itself.
//
// Everything is written through the database handle inside the caller's
// transaction and nothing is caught here: a failure leaves the caller to
// roll the whole download back. Analyser texts reach the database only as
// bound values. Keys found in another letter case keep their stored
// spelling, and new rows under them use it.
class TagImport {
public:
    TagImport(const DownloadedAnalyses &downloaded, Database &db);
    ~TagImport();
    TagImport(const TagImport &) = delete;
    TagImport &operator=(const TagImport &) = delete;

    // The storage phase of a download: opens the trace file, writes its
    // heading, imports tag slots 0 to 59 with their measures and closes the
    // file. gLastTask names each step.
    void storeAll(LastCsvFile &csv, const ImportProgress &progress = {});

    // One tag: true when its plant, boiler and analysis rows are written and
    // its measures are to be stored under groupId. A tag whose chain of
    // measures is broken (noted in refusals()) and a boiler bound to the
    // other family (told through `refused`) answer false and leave the
    // database as it was.
    bool checkmeasuresfortagandstore(const DownloadedTag &tag, qint32 &groupId,
                                     const ImportProgress &progress = {});

    // One measure row; `line` receives the measure's line of LastFile.csv.
    void StoreTagMeasures(const MeasureRecord &m, qint32 groupId, QString &line);
    // First family, first measure of a tag: also completes the analysis row.
    void StoreTagMeasuresFirst(const MeasureRecord &m, qint32 groupId, QString &line);

    // Tags refused for a broken chain of measures, one plain line each, for
    // the transfer window's details.
    const QStringList &refusals() const { return refusals_; }

private:
    struct Statements;

    void storeFirstFamily(const MeasureRecord &m, qint32 groupId, QString &line);
    void storeSecondFamily(const MeasureRecord &m, qint32 groupId, QString &line);
    qint32 insertGroup(const DownloadedTag &tag, const QString &plant, const QString &boiler);

    const DownloadedAnalyses &downloaded_;
    std::unique_ptr<Statements> sql_;
    QStringList refusals_;
};
