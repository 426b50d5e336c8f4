#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>

// ---- texts ----------------------------------------------------------------

// The text with every apostrophe doubled, for a literal between apostrophes.
// Statements of the program bind their values; this serves texts that are
// shown as SQL or compared with such literals.
QString SqlQuote(const QString &text);

// First occurrence of token in text (exact). Mode 0: the whole text when
// found; 1: the part right of the token; 2: the part left of it; 3: the text
// when the token does not occur. With a replacement (or the replace flag) the
// text with that first occurrence replaced, whatever the mode.
QString StringPart(const QString &text, const QString &token, int mode,
                   const QString &replacement = QString(), bool replace = false);

// Mode 3: the text with every occurrence of the token replaced (the input
// when the token does not occur). Other modes read the input like StringPart.
QString ReplaceAll(const QString &text, const QString &token, int mode,
                   const QString &replacement = QString(), bool replace = false);

// Splits at the separator, dropping empty pieces. An empty text leaves count
// and parts as they were. The separator must not be empty.
void SplitString(const QString &text, const QString &separator, int &count, QStringList &parts);

// Splits at a one-character separator. skipEmpty drops empty pieces; a limit
// (mostParts > 0) makes the last part the rest of the text, separators and
// all. A trailing separator leaves one empty element at the end.
QStringList GetListFromString(const QString &text, QChar separator, bool skipEmpty,
                              int mostParts = 0);

// The leftmost count characters of the text (the whole text when shorter).
QString LeftText(const QString &text, qint16 count);

// The folder with one path separator at its end.
QString AddBackslash(const QString &path);

// major.minor.revision of the program.
QString GetAppVersion();

// The number of elements of a list.
template <typename C>
qsizetype SizeOFArr(const C &list)
{
    return list.size();
}

// ---- numbers ----------------------------------------------------------------

// Separators of the user's locale.
QString LocaleDecimalSeparator();
QString GetDecimalSeparator();
QString GetThousandSeparator();
// The text with the first decimal separator of the locale turned into ".".
QString ToDotDecimal(const QString &number);

// ---- files and dialogs ----------------------------------------------------

// The non-empty lines of a text file (UTF-8, or Windows-1252 when the file is
// not valid UTF-8). A file without a non-empty line gives one empty text; a
// missing or unreadable file gives an empty list and leaves its error in gErr.
QStringList LoadFileByRow(const QString &path);

// Writes the lines (each ended by CR LF) in UTF-8. An existing file is
// replaced only when overwrite is set or the user agrees; a refusal gives
// error 354 in gErr. The file is replaced atomically: a failed write leaves
// the old file as it was.
bool WriteFileByRow(const QString &path, const QStringList &lines, bool overwrite);

// Fills a file dialog request; an empty title gives "Choose a file name".
void PrepareFileDialog(platform::FileRequest &dialog, const QString &initialFolder,
                       const QString &fileName, const QList<platform::FileFilter> &filters,
                       const QString &title);

// Opens the document with its program; when no program is associated, lets
// the user choose one. False when neither was possible.
bool OpenDocument(const QString &path);
void ShowOpenWith(const QString &path);

// Opens the user manual with the desktop's PDF viewer. When there is none,
// or the file cannot be opened, a message says so and names the file.
void OpenManual(const QString &path);

// ---- waits ----------------------------------------------------------------

// Waits the given time while window events run; Delay ends one tick later.
void WaitMs(qint64 ms);
void Delay(qint64 ms);
