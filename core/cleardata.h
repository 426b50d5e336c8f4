#pragma once

// Empties tabOperators and tabPlants (the relations take the boilers,
// analyses and measures with them) and, when includeFuels is set, tabFuels,
// in one transaction: a failure leaves every table as it was and raises.
// The command of the options dialog and the About box is in
// ui/clearcommand.h.
void DeleteAllRecords(bool includeFuels);
