#pragma once

// "Clear all data": the options dialog's command and the About box's.
enum class ClearAllCommand { Options, About };

// Empties tabOperators and tabPlants (the relations take the boilers,
// analyses and measures with them) and, when includeFuels is set, tabFuels,
// in one transaction: a failure leaves every table as it was and raises.
void DeleteAllRecords(bool includeFuels);

// The whole command: asks (No preselected), deletes with the hourglass
// shown (the fuels only with the "debug" token), refreshes the windows that
// show the data and reports "Operation terminated". Answering No changes
// nothing. A failure raises to the caller's handler.
void RunClearAllCommand(ClearAllCommand command);
