#pragma once

#include <QString>

namespace platform {

// The program folder: $CINDRAL_HOME when set, else the executable's folder.
// It holds the databases, the INI files, pictures, backups and the manual.
QString programFolder();

// A file of the program folder: the folder, "/" and the name.
QString programFile(const QString &name);

// The program's title, used by message boxes that name no title of their own.
QString programTitle();

} // namespace platform
