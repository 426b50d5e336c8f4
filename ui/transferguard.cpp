#include "ui/transferguard.h"
#include "analyser/portclaim.h"
#include "core/errors.h"
#include "core/translate.h"

bool RefusedWhileTransferRuns()
{
    if (!PortClaim::anyClaimed())
        return false;
    ShowInfoMsg(T(QStringLiteral("msg_WaitForTransfer"),
                  QStringLiteral("A transfer with the analyser is running. Try again when it has "
                                 "ended")));
    return true;
}
