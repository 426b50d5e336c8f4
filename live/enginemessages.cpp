/*
 * Shows the live window's messages as platform boxes and gives the timeout text in the user's
 * language; a recorded failure goes from gErr to its box.
 */
#include "live/enginemessages.h"

#include "analyser/portclaim.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"

namespace live {

void showLiveMessage(const LiveMessage &message)
{
    if (!message.isEmpty())
        platform::showMessage(message.text, message.icon);
}

} // namespace live

namespace live::engine_messages {

void showCritical(const QString &text)
{
    platform::showMessage(text, platform::Icon::Critical);
}

QString timeoutText()
{
    return T(QStringLiteral("err_AcqTimeout"),
             QStringLiteral("Timeout error during measures acquisition."));
}

void showRecordedFailure()
{
    // Only the description is replaced, at the moment of showing; other errors keep the text they
    // were recorded with.
    if (gErr.Number == kErrPortInUse)
        gErr.Description =
            T(QLatin1String(kPortInUseKey),
              QStringLiteral("The serial port is in use by another transfer or acquisition"));
    sendErrorMessagge(QString());
}

} // namespace live::engine_messages
