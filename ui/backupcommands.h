#pragma once

class QWidget;

// The two commands of the main frame's Tools menu over the database backup
// and restore of core/backup.h: the file dialogs, the questions and the
// messages, and after a restore the windows unloaded and the run set up
// again (ui/runsetup.h).
void RunBackupCommand();
void RunRestoreCommand(QWidget *frame);

