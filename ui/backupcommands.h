#pragma once

class QWidget;

// The two commands of the main frame's Tools menu over the database backup
// and restore of core/backup.h: the file dialogs, the questions and the
// messages, and after a restore the windows unloaded and the run set up
// again (ui/runsetup.h).
void RunBackupCommand();
void RunRestoreCommand(QWidget *frame);

// True, and the user told so, while a transfer or an acquisition holds the
// serial port: its work may still write to Gas.mdb, so the database is
// neither replaced nor emptied meanwhile (the restore, the clear-all
// commands).
bool RefusedWhileTransferRuns();
