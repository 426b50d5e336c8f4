#include "ui/clearcommand.h"
#include "core/appstate.h"
#include "core/cleardata.h"
#include "core/errors.h"
#include "core/notices.h"
#include "core/translate.h"
#include "ui/busycursor.h"
#include "ui/transferguard.h"

void RunClearAllCommand(ClearAllCommand command)
{
    if (RefusedWhileTransferRuns())
        return;
    const QString question =
        command == ClearAllCommand::About
            ? QStringLiteral("! WARNING ! This action will delete all records and theirs related "
                             "data (including analysis)")
            : QStringLiteral("! WARNING! This action will delete all records and theirs related "
                             "data (including analysis)");
    if (!AskConfirm(T(QStringLiteral("delrecordall"), question), QStringLiteral("NO")))
        return;
    {
        BusyCursor busy;
        DeleteAllRecords(gDebugMode);
        // The selector reads everything again (its tree empty with the
        // tables), and with it the boilers for upload and a shown measures
        // window.
        notices().analysesChanged.notify();
        if (gDebugMode)
            notices().fuelsChanged.notify();
    }
    ShowInfoMsg(T(QStringLiteral("endop"), QStringLiteral("Operation terminated")));
}
