#include "transfer/download.h"

#include "analyser/records.h"

#include "core/translate.h"
#include "platform/dialogs.h"
#include "transfer/import.h"
#include "transfer/transferprogress.h"

QStringList StoreDownload(const DownloadedAnalyses &downloaded, Database &db, LastCsvFile &csv,
                          TransferProgress &progress)
{
    progress.setStatus(T(QStringLiteral("getop3"), QStringLiteral("Receiving (Phase 3)...In progress")));
    progress.letEventsRun();
    progress.InitProgress(float(kTagSlots));

    TagImport import(downloaded, db);
    ImportProgress hooks;
    hooks.tagDone = [&progress] { progress.AddProgress(1); };
    hooks.letEventsRun = [&progress] { progress.letEventsRun(); };
    hooks.refused = [](const QString &message) {
        platform::showMessage(message, platform::Icon::Exclamation, platform::Buttons::Ok);
    };
    import.storeAll(csv, hooks);
    progress.SetProgress(100);
    return import.refusals();
}
