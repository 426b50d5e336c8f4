#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace live {

// A message of the live window: a box without a title of its own.
struct LiveMessage {
    QString text;
    platform::Icon icon = platform::Icon::Critical;
    bool isEmpty() const { return text.isEmpty(); }
};

// Shows a message (nothing for an empty one).
void showLiveMessage(const LiveMessage &message);

} // namespace live

// The messages of the acquisition engine, shared by its state machine and
// its start sequences.
namespace live::engine_messages {

// One critical message box.
void showCritical(const QString &text);
// "Timeout error during measures acquisition." in the user's language.
QString timeoutText();
// Shows the failure the error record holds and clears it; a port another
// user holds is named in the user's language.
void showRecordedFailure();

} // namespace live::engine_messages
