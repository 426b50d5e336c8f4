#pragma once

#include <QString>
#include <QStringList>

// The chart settings files of the program folder (Resource/*.cfg) and the
// checks of the live window's file commands.

// The file delivered with the program, the one a chart falls back to when
// its own file cannot be loaded.
constexpr const char kStandardChartName[] = "standard.cfg";

// <program folder>/Resource
QString ChartFolder();
// <program folder>/Resource/standard.cfg
QString StandardChartFile();

// The default chart settings file: the full path stored under "SkinName" in
// the settings-store section "Graph Options", StandardChartFile() when none
// is stored. Both charts read it; "Set as default" stores it.
QString DefaultChartFile();
void StoreDefaultChartFile(const QString &path);

// The names (without folder) of the .cfg files of folder, the extension in
// any letter case, sorted without regard to letter case. Sub-folders and
// hidden files are not listed; a missing folder lists nothing.
QStringList ListChartFiles(const QString &folder = ChartFolder());

// The base name typed for "Save Cfg" as the checks below take it: without
// surrounding blanks and without a ".cfg" the user typed anyway.
QString ChartBaseName(const QString &typed);

// Whether a base name can name a new file of the chart folder. Only letters,
// digits, blanks, "-", "_" and "." are taken, so that the name is a plain
// file name on every system the files may be copied to.
enum class ChartNameCheck {
    Ok,
    Empty,
    PathSeparator, // "/" or "\"
    ParentFolder,  // ".." anywhere
    LeadingDot,    // would be a hidden file
    BadCharacter,  // anything else outside the characters above, or a blank at either end
    TooLong,       // the file name would exceed 255 bytes
};
ChartNameCheck CheckChartBaseName(const QString &baseName);

// <program folder>/Resource/<baseName>.cfg, and whether it exists already
// (the window asks before it overwrites a file).
QString ChartFilePath(const QString &baseName);
bool ChartFileExists(const QString &baseName);

// Whether "Delete Cfg" may delete the chart file of the given name (or
// path): the delivered file and the current default (a full path, as
// DefaultChartFile gives it) are kept. Names compare by file name only,
// without regard to letter case.
enum class ChartDeleteCheck {
    Allowed,
    NoFile,         // no file chosen
    Standard,       // the delivered standard.cfg
    CurrentDefault, // the file stored as the default
};
ChartDeleteCheck CheckChartDelete(const QString &file, const QString &defaultFile);
