#pragma once

#include "core/datarow.h"

#include <QString>
#include <QVector>

class QWidget;

// The transfers other windows start, each with the window that calls it
// (the main frame), which stays disabled until the transfer window closes.
// Each opens the transfer window through its registered maker, starts the
// transfer there and returns at once: the transfer runs off the window
// thread, and what it stores is announced by the typed notices of
// core/notices.h once it is committed.

// The download of the analyses stored in the analyser (the browser's
// "Download" button).
void DownloadAnalyses(QWidget *caller);
// The upload of the boilers selected for the next visits, with the
// operator's name (the selected-boilers window's "Send"); the boilers are
// rows of QuerySelecttoDownload (transfer/upload.h).
void UploadSelectedBoilers(QWidget *caller, const QString &operatorName,
                           const QVector<DataRow> &boilers);
// The download of the analyser's fuel table (the fuels window's "Get from
// instrument").
void DownloadFuelTable(QWidget *caller);
// The analyser's clock set to the computer's date and time (the main frame's
// Settings menu).
void SetAnalyserClock(QWidget *caller);

// Registers the transfer window "frmadvance" with the window registry.
void RegisterTransferWindows();
