#pragma once

#include <QString>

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
