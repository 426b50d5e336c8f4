#pragma once

// "Clear all data": the options dialog's command and the About box's.
enum class ClearAllCommand { Options, About };

// The whole command: asks (No preselected), deletes (core/cleardata.h) with
// the hourglass shown (the fuels only with the "debug" token), tells the
// windows that show the data (notices analysesChanged and, with the fuels,
// fuelsChanged) and reports "Operation terminated". Answering No changes
// nothing. A failure raises to the caller's handler.
void RunClearAllCommand(ClearAllCommand command);
