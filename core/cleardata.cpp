#include "core/cleardata.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/measures.h"
#include "core/translate.h"
#include "core/windows.h"

#include <QApplication>
#include <QCursor>

namespace {

// The hourglass for the lifetime of the object.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void DeleteAllRecords(bool includeFuels)
{
    Transaction t(gDB);
    gDB.exec(QStringLiteral("DELETE FROM tabOperators"));
    gDB.exec(QStringLiteral("DELETE FROM tabPlants"));
    if (includeFuels)
        gDB.exec(QStringLiteral("DELETE FROM tabFuels"));
    t.commit();
}

void RunClearAllCommand(ClearAllCommand command)
{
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
        Windows::invoke(QStringLiteral("frmAnalysisSel"), "resync");
        Windows::invoke(QStringLiteral("frmSelected"), "resync");
        ResyncMeasuresIfVisible();
        if (gDebugMode)
            Windows::invoke(QStringLiteral("frmfuels"), "getfuelscount");
        if (command == ClearAllCommand::About)
            Windows::invoke(QStringLiteral("frmAnalysisSel"), "clearTree");
    }
    ShowInfoMsg(T(QStringLiteral("endop"), QStringLiteral("Operation terminated")));
}
