#pragma once

#include <QString>

// A path below a folder as the files are really named, each part of the
// relative path matched without regard to letter case ("icone/whitepaper.bmp"
// finds "Icone/WhitePaper.BMP"), as the desktop the program folder comes
// from matches them. A part that matches nothing keeps its spelling, so a
// missing file gives a path that does not exist.
QString FindPathNoCase(const QString &folder, const QString &relativePath);
