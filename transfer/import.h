#pragma once

#include "analyser/decoded.h"
#include "core/plantids.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Database;
class LastCsvFile;

// Where the storage phase reports to whoever runs it. Every member may be
// left empty; they run on the thread that runs the import.
struct ImportProgress {
    std::function<void()> tagDone;      // after every tag slot, imported or not
    // After every stored measure; it may raise to end the import (an abort).
    std::function<void()> afterMeasure;
    // A tag refused because its boiler is bound to an analyser of the other
    // family, by its plant code (FamilyRefusalText words it for the user;
    // the import shows nothing).
    std::function<void(const QString &plant)> refused;
};

// The message that tells the user of a tag refused for a boiler bound to an
// analyser of the other family (translated: call it on the window thread).
QString FamilyRefusalText(const QString &plant);

// A tag refused for a plant or boiler ID that the program takes neither
// from the keyboard nor from a plant list, as the tag gives it.
struct RefusedId {
    qint16 slot = 0;
    QString plant;
    QString boiler;
    bool ofPlant = true; // the plant ID is refused, else the boiler ID
    IdFault fault = IdFault::None;
};

// The line of the transfer window's details that tells the user of such a
// tag, its IDs shown on one line (translated: call it on the window thread).
QString RefusedIdText(const RefusedId &refused);

// A tag refused because its chain of measures is broken
// (analyser/records.h), with its IDs as the tag gives them.
struct RefusedChain {
    qint16 slot = 0;
    QString plant;
    QString boiler;
    ChainFault fault;
};

// The line of the transfer window's details that tells the user of such a
// tag and where its chain fails (translated: call it on the window thread).
QString RefusedChainText(const RefusedChain &refused);

// An analysis the import stored: its plant, boiler and starting date, and
// how many measures it holds.
struct StoredAnalysis {
    QString plant;
    QString boiler;
    QDateTime startingDate;
    int measures = 0;
    qint32 groupId = 0;
};

// The import of downloaded analyses into Gas.mdb: for every tag the plant,
// boiler and analysis rows, and for every measure of its chain one row of
// tabMeasures and one line of LastFile.csv. It takes the records as the
// analyser library decoded them (analyser/decoded.h), with the analyser's
// settings among them (the auxiliary selector of a second-family analyser
// included), and reads no byte of the analyser's memory and no program-wide
// state itself.
//
// Everything is written through the given connection inside the caller's
// transaction, each kind of row by one statement prepared once, and nothing
// is caught here: a failure leaves the caller to roll the whole download
// back, and lastTask() then names the step that failed. Analyser texts reach
// the database only as bound values. A plant or boiler is found by an ID
// that differs from the stored one only in the case of any of its letters
// (core/plantids.h); such keys keep their stored spelling, and new rows
// under them use it.
class TagImport {
public:
    TagImport(const DownloadedAnalyses &downloaded, Database &db);
    ~TagImport();
    TagImport(const TagImport &) = delete;
    TagImport &operator=(const TagImport &) = delete;

    // The storage phase of a download: opens the trace file, writes its
    // heading, imports tag slots 0 to 59 with their measures and closes the
    // file.
    void storeAll(LastCsvFile &csv, const ImportProgress &progress = {});

    // One tag: true when its plant, boiler and analysis rows are written and
    // its measures are to be stored under groupId. A tag whose chain of
    // measures is broken (noted in refusedChains()), a plant or boiler ID the
    // program refuses (noted in refusedIds()) and a boiler bound to the
    // other family (told through `refused`) answer false and leave the
    // database as it was.
    bool checkmeasuresfortagandstore(const DownloadedTag &tag, qint32 &groupId,
                                     const ImportProgress &progress = {});

    // One measure row; `line` receives the measure's line of LastFile.csv.
    // The measure must stay while trace() may be asked for.
    void StoreTagMeasures(const MeasureRecord &m, qint32 groupId, QString &line);
    // First family, first measure of a tag: also completes the analysis row.
    void StoreTagMeasuresFirst(const MeasureRecord &m, qint32 groupId, QString &line);

    // The step the storage phase was at, in the words of the transfer
    // window's last-task line ("Storing measures 7 in DB."), followed, while
    // a measure was being stored by StoreTagMeasures, by the values of that
    // measure (trace()). Made when asked: after a failure.
    QString lastTask() const;
    // The values the last StoreTagMeasures stored, one line each, every line
    // after a CR LF ("\r\nNUM=7\r\nDATE=..."); empty when none.
    QString trace() const;

    // Tags refused for a broken chain of measures, in the order of their
    // slots.
    const QList<RefusedChain> &refusedChains() const { return refusedChains_; }
    // Tags refused for their plant or boiler ID, in the order of their slots.
    const QList<RefusedId> &refusedIds() const { return refusedIds_; }
    // The analyses stored, in the order of their tags.
    const QList<StoredAnalysis> &stored() const { return stored_; }

private:
    struct Statements;
    enum class Step { None, Heading, CheckTag, StoreSecond, StoreFirst, StoreLater, WriteCsv, NextMeasure };

    // The measures with their lines as bytes (every character is ASCII).
    void storeMeasure(const MeasureRecord &m, qint32 groupId, QByteArray &line);
    void storeFirstMeasure(const MeasureRecord &m, qint32 groupId, QByteArray &line);
    void storeFirstFamily(const MeasureRecord &m, qint32 groupId, QByteArray &line);
    void storeSecondFamily(const MeasureRecord &m, qint32 groupId, QByteArray &line);
    qint32 insertGroup(const DownloadedTag &tag, const QString &plant, const QString &boiler);

    const DownloadedAnalyses &downloaded_;
    const Database &db_;
    quint8 trhAux_ = 0;
    std::unique_ptr<Statements> sql_;
    // The plants of Gas.mdb, read when the first tag asks for one; the
    // plants the download adds join them.
    std::optional<IdIndex> plants_;
    QList<RefusedChain> refusedChains_;
    QList<RefusedId> refusedIds_;
    QList<StoredAnalysis> stored_;
    // The analyses this download stored: a later tag never replaces them.
    QSet<qint32> storedGroups_;
    Step step_ = Step::None;
    qint32 stepNumber_ = 0;               // the tag slot or the measure of the step
    const MeasureRecord *traced_ = nullptr; // the measure of the last StoreTagMeasures
};
