#pragma once

#include <QString>

namespace platform {

// The per-user settings store: program name, section, key, text value.
// Sections and keys are kept exactly as given, "/" and "\" included.
namespace settings {

// A value holding a comma that was written into the file without quotes
// reads as its text with the blanks around each comma dropped ("3, 5" as
// "3,5").
QString read(const QString &section, const QString &key, const QString &defaultValue);
void write(const QString &section, const QString &key, const QString &value);
void remove(const QString &section, const QString &key);

// The file that holds the store. By default the user's configuration folder
// ($XDG_CONFIG_HOME/Cindral/Cindral.ini); tests point it at a temporary file.
QString location();
void setLocation(const QString &path); // empty restores the default

} // namespace settings
} // namespace platform
