#include "ui/backupcommands.h"
#include "core/backup.h"
#include "core/database.h"
#include "core/dbfile.h"
#include "core/errors.h"
#include "core/language.h"
#include "core/translate.h"
#include "core/utils.h"
#include "platform/dialogs.h"
#include "ui/framecommands.h"
#include "ui/runsetup.h"
#include "ui/transferguard.h"
#include "ui/windows.h"

#include <QDate>
#include <QDir>

namespace {

const QList<platform::FileFilter> &backupFilters()
{
    static const QList<platform::FileFilter> filters = {
        {QStringLiteral("*.mdb"), QStringLiteral("Access Database File (*.mdb)")}};
    return filters;
}

// The file dialog adds its default extension only to a name without any
// point; a name typed with points ("Backup_dec._17_2026") must still end in
// ".mdb", or the restore's filter would not list it.
QString withDatabaseExtension(const QString &path)
{
    const QString extension = QStringLiteral(".mdb");
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

} // namespace

void RunBackupCommand()
{
    QDir().mkpath(BackupFolder());
    platform::FileRequest request;
    PrepareFileDialog(request, BackupFolder(), DefaultBackupFileName(QDate::currentDate()),
                      backupFilters(),
                      T(QStringLiteral("msg_ChooseBackupFileName"),
                        QStringLiteral("Choose File name to export")));
    request.defaultExtension = QStringLiteral("mdb");
    // The name the copy gets, checked before the generic check of database
    // names, which follows: the database in use has a reason of its own.
    const QString chosen = ChooseFileToWrite(request, [](const QString &name) {
        if (!IsDatabaseInUse(withDatabaseExtension(name)))
            return false;
        platform::showMessage(T(QStringLiteral("msg_BackupOntoDatabase"),
                                QStringLiteral("The backup cannot be written over the database in "
                                               "use. Choose another file name.")),
                              platform::Icon::Critical);
        return true;
    });
    if (chosen.isEmpty())
        return; // cancelled, or refused
    const QString target = withDatabaseExtension(chosen);
    // A copy moved over Language.mdb would replace the translations.
    if (RefusedAsDatabaseFile(target))
        return;
    if (BackupDatabaseTo(target))
        platform::showMessage(T(QStringLiteral("msg_BackupOK"),
                                QStringLiteral("Database backup successfully completed.")),
                              platform::Icon::Information);
    else
        platform::showMessage(T(QStringLiteral("msg_BackupFailed"),
                                QStringLiteral("Database backup has failed, Please retry.")),
                              platform::Icon::Critical);
}

void RunRestoreCommand(QWidget *frame)
{
    if (RefusedWhileTransferRuns())
        return;
    const platform::Answer offer = platform::showMessage(
        T(QStringLiteral("msg_DBRestoreStart"),
          QStringLiteral("Make a backup copy of the database in use before restoring. Do you "
                         "want to make a Backup copy now ?")),
        platform::Icon::None, platform::Buttons::YesNo, platform::Answer::Yes);
    if (offer == platform::Answer::Yes)
        RunBackupCommand();

    platform::FileRequest request;
    PrepareFileDialog(request, BackupFolder(), QString(), backupFilters(),
                      T(QStringLiteral("msg_ChooseRestoreFileName"),
                        QStringLiteral("Choose the DB file that will be restored.")));
    request.defaultExtension = QStringLiteral("mdb");
    // The database in use is no copy of itself: its restore would take the
    // file from under the program, and fail whatever the user does.
    const QString source = ChooseFileToRead(request, [](const QString &name) {
        if (!IsDatabaseInUse(name))
            return false;
        platform::showMessage(T(QStringLiteral("msg_RestoreFromDatabase"),
                                QStringLiteral("The database in use cannot be restored from "
                                               "itself. Choose a backup copy of it.")),
                              platform::Icon::Critical);
        return true;
    });
    if (source.isEmpty())
        return; // cancelled, or refused
    if (!isRestorableDatabase(source)) {
        platform::showMessage(T(QStringLiteral("msg_RestoreInvalid"),
                                QStringLiteral("The chosen file is not a database of this "
                                               "program. Nothing has been restored.")),
                              platform::Icon::Critical);
        return;
    }

    // The selector shown again afterwards stays on the choice of the user.
    std::function<void()> chooseAgain;
    if (frameCommands().keepSelectorChoice)
        chooseAgain = frameCommands().keepSelectorChoice();
    Windows::unloadAllExcept(frame);
    gDB.close();
    ReleaseLanguageManager();
    const bool copied = ReplaceDatabaseFile(source, DatabaseFilePath());
    ReinitAfterRestore();
    if (copied) {
        platform::showMessage(T(QStringLiteral("msg_RestoreOK"),
                                QStringLiteral("Database restore successfully completed.")));
        WaitMs(300);
    } else {
        platform::showMessage(T(QStringLiteral("msg_RestoreFailed"),
                                QStringLiteral("Database restore has failed, Please retry.")),
                              platform::Icon::Critical);
    }
    Windows::showMaximized(QStringLiteral("frmAnalysisSel"));
    if (chooseAgain)
        chooseAgain();
}
