#pragma once

class QWidget;

// The transfers other windows start, each with the window that calls it
// (the main frame), which stays disabled until the transfer window closes.
// Each opens the transfer window through its registered maker and returns
// when the transfer has ended; the transfer window's events, and the
// caller's painting, run meanwhile.

// The download of the analyses stored in the analyser (the browser's
// "Download" button).
void DownloadAnalyses(QWidget *caller);
// The analyser's clock set to the computer's date and time (the main frame's
// Settings menu).
void SetAnalyserClock(QWidget *caller);

// Registers the transfer window "frmadvance" with the window registry.
void RegisterTransferWindows();
