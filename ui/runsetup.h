#pragma once

// The set-up steps of a run that may ask the user (the options dialog on its
// language page), shared by the start-up sequence (ui/startup.h) and the
// database restore.

// Step 7: the language of the run. Asks with the options dialog on its
// language page while Config.ini holds no language (once; a question that
// cannot be asked or stores nothing gives language 0) and sets it on the
// language manager. Returns the index set.
int ChooseLanguage();

// The steps of the start-up that do not concern the splash, after a database
// restore has replaced Gas.mdb, closed the database and released the
// language manager. The fatal checks end the program as at start-up; any
// other failure is shown as the error of "Public Sub ReinitAfterRestore()"
// and the remaining steps are skipped: the main frame stays open when the
// database is open, else the program ends.
void ReinitAfterRestore();
