#pragma once

#include "langman/vqlm_global.h"

#include <QString>
#include <QStringList>

// The host process's command line, as the language manager reads it.
namespace Parameters {

// The arguments of the host's command line (the text after the program's own
// path, split at blanks and tabs): element 0 stays empty, the arguments follow
// from element 1. At most maxArgs arguments are taken; the walk stops where
// the next one would begin. The first call splits the command line and keeps
// the result for the life of the process; later calls return it unchanged,
// whatever maxArgs they pass.
VQLM_EXPORT QStringList GetCommandLine(int maxArgs = 10);

// Whether one argument of the command line equals the text exactly (letter
// case counts, whole argument).
VQLM_EXPORT bool IsParameter(const QString &text);

// The splitting rule of GetCommandLine applied to a given text.
VQLM_EXPORT QStringList SplitCommandLine(const QString &text, int maxArgs = 10);

} // namespace Parameters
