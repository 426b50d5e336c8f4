/*
 * Counts the transfers under way in one number for the whole program, and answers from it and the
 * port claims whether a new action must wait.
 */
#include "ui/transferguard.h"
#include "analyser/portclaim.h"
#include "core/errors.h"
#include "core/translate.h"

#include <atomic>

namespace {

std::atomic<int> gTransfersUnderWay{0};

} // namespace

TransferUnderWay::TransferUnderWay()
{
    ++gTransfersUnderWay;
}

TransferUnderWay::~TransferUnderWay()
{
    end();
}

void TransferUnderWay::end()
{
    // Ended by hand and then destroyed, a guard lowers the count once: 1 to 0, not on to -1.
    if (!held_)
        return;
    held_ = false;
    --gTransfersUnderWay;
}

bool TransferUnderWay::any()
{
    return gTransfersUnderWay > 0;
}

bool TransferRuns()
{
    return TransferUnderWay::any() || PortClaim::anyClaimed();
}

bool RefusedWhileTransferRuns()
{
    if (!TransferRuns())
        return false;
    ShowInfoMsg(T(QStringLiteral("msg_WaitForTransfer"),
                  QStringLiteral("A transfer with the analyser is running. Try again when it has "
                                 "ended")));
    return true;
}
