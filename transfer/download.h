#pragma once

#include "analyser/decoded.h"

#include <QStringList>

class Database;
class LastCsvFile;
class TransferProgress;

// Phase 3 of a download, on the window thread: what the analyser gave,
// decoded, is stored in Gas.mdb and LastFile.csv inside the caller's
// transaction, with the transfer window's status, progress bar and event
// pump. A tag whose boiler is bound to the other family of analysers is
// refused with an exclamation box. gLastTask names each step; nothing is
// caught. Returns the tags refused for a broken chain of measures, one line
// each, for the window's details.
QStringList StoreDownload(const DownloadedAnalyses &downloaded, Database &db, LastCsvFile &csv,
                          TransferProgress &progress);
