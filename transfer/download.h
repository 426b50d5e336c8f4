#pragma once

#include "analyser/decoded.h"
#include "transfer/import.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the storage phase of a download stored.
struct StoredDownload {
    QList<StoredAnalysis> analyses; // in the order of their tags
    int measures = 0;
    // Tags not imported for a broken chain of measures.
    QList<RefusedChain> refusedChains;
    // Tags not imported for a plant or boiler ID the program refuses.
    QList<RefusedId> refusedIds;
};

// Phase 3 of a download: what the analyser gave, decoded, is stored in
// Gas.mdb through `db` and in LastFile.csv at csvPath, in one transaction of
// its own that is committed only once every tag is in. It runs on the thread
// that owns `db` (a database worker's, core/dbworker.h) and reports through
// `progress`. What fails is raised, the database is then as it was, and
// *lastTask names the step that failed (the import's trace of the values
// included; "Commit" for the commit). LastFile.csv keeps the lines written
// before a failure.
StoredDownload StoreDownload(const DownloadedAnalyses &downloaded, Database &db,
                             const QString &csvPath, const ImportProgress &progress = {},
                             QString *lastTask = nullptr);
