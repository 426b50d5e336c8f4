/*
 * Runs a tag import inside one database transaction, gathers what it stored and refused into one
 * result, and on failure names the step reached before passing the exception on.
 */
#include "transfer/download.h"

#include "core/database.h"
#include "transfer/lastcsv.h"

#include <utility>

StoredDownload StoreDownload(const DownloadedAnalyses &downloaded, Database &db,
                             const QString &csvPath, const ImportProgress &progress,
                             QString *lastTask)
{
    LastCsvFile csv(csvPath);
    TagImport import(downloaded, db);
    // The step outside the import's own.
    QString step = QStringLiteral("Begin transaction");
    try {
        Transaction transaction(db);
        // While step is empty, the handler below reports the import's own last task instead.
        step.clear();
        import.storeAll(csv, progress);
        step = QStringLiteral("Commit");
        transaction.commit();
    } catch (...) {
        if (lastTask)
            *lastTask = step.isEmpty() ? import.lastTask() : step;
        // Rethrows the caught exception itself, so callers still see its original type.
        throw;
    }
    StoredDownload stored;
    stored.analyses = import.stored();
    for (const StoredAnalysis &a : stored.analyses)
        stored.measures += a.measures;
    stored.refusedChains = import.refusedChains();
    stored.refusedIds = import.refusedIds();
    return stored;
}
