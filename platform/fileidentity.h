#pragma once

#include <QString>

namespace platform {

// Whether two paths name one existing file: the same path once symbolic
// links are resolved, or another name (a hard link) of the same file.
bool isSameFile(const QString &a, const QString &b);

} // namespace platform
