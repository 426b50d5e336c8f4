/*
 * Quotes, cuts and splits texts, converts numbers from the user's locale, reads and writes text
 * files line by line, and opens documents or waits through the platform layer. The text helpers
 * build on one another: SqlQuote goes through ReplaceAll, which hands each mode but 3 to
 * StringPart. The two line functions report through the global gErr beside their result, so a
 * caller has to read it before another call assigns it. OpenDocument and OpenManual both try the
 * associated program first and differ in what they do when there is none.
 */
#include "core/utils.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/documents.h"
#include "platform/error.h"
#include "platform/waits.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QLocale>

// Mode 3 is the one that replaces all occurrences, so "it's" becomes "it''s"; another mode would
// only cut the text.
QString SqlQuote(const QString &text)
{
    return ReplaceAll(text, QStringLiteral("'"), 3, QStringLiteral("''"));
}

// With "a=b" and the token "=", mode 1 gives "b", mode 2 gives "a" and mode 3 gives an empty text,
// because the token was found.
QString StringPart(const QString &text, const QString &token, int mode,
                   const QString &replacement, bool replace)
{
    if (text.size() < token.size())
        return mode == 3 ? text : QString();
    // An empty token counts as not found; indexOf alone would report it at position 0.
    const qsizetype at = token.isEmpty() ? -1 : text.indexOf(token);
    if (at < 0)
        return mode == 3 ? text : QString();
    // The flag is what allows a deletion: without it an empty replacement means that nothing is to
    // be replaced.
    if (replace || !replacement.isEmpty())
        return text.left(at) + replacement + text.mid(at + token.size());
    switch (mode) {
    case 0: return text;
    case 1: return text.mid(at + token.size());
    case 2: return text.left(at);
    default: return QString();
    }
}

QString ReplaceAll(const QString &text, const QString &token, int mode,
                   const QString &replacement, bool replace)
{
    if (mode != 3)
        return StringPart(text, token, mode);
    // QString::replace with an empty token would insert the replacement around all the characters,
    // so that case returns the input.
    if (token.isEmpty() || !text.contains(token))
        return text;
    Q_UNUSED(replace);
    QString out = text;
    return out.replace(token, replacement);
}

void SplitString(const QString &text, const QString &separator, int &count, QStringList &parts)
{
    // A text made of separators alone goes on from here: it sets count to 0 and empties parts.
    if (text.isEmpty())
        return;
    parts = text.split(separator, Qt::SkipEmptyParts);
    count = int(parts.size());
}

// The list starts with one empty element and grows by one at each separator, so the slot at stored
// exists whenever a piece is written. With skipEmpty off, "a;b;" gives "a", "b" and an empty text.
QStringList GetListFromString(const QString &text, QChar separator, bool skipEmpty,
                              int mostParts)
{
    QStringList parts;
    QString current;
    parts.append(QString());
    int stored = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // With mostParts 2, "a;b;c" first stores "a"; at the "b" stored is 1, so the rest, "b;c",
        // becomes the last part.
        if (mostParts > 0 && stored >= mostParts - 1) {
            parts[stored] = text.mid(i);
            current.clear();
            gErr = GetErrorInfo(nullptr, QStringLiteral("Public Function GetListFromString"));
            return parts;
        }
        const QChar c = text.at(i);
        if (c != separator) {
            current += c;
            continue;
        }
        parts.append(QString());
        if (skipEmpty && current.isEmpty())
            continue;
        parts[stored++] = current;
        current.clear();
    }
    if (!current.isEmpty())
        parts[stored] = current;
    gErr = GetErrorInfo(nullptr, QStringLiteral("Public Function GetListFromString"));
    return parts;
}

// Either separator at the end is accepted as it is; the one added is a forward slash, which Qt
// takes on all platforms.
QString AddBackslash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

QString GetAppVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(CINDRAL_VERSION_MAJOR)
        .arg(CINDRAL_VERSION_MINOR)
        .arg(CINDRAL_VERSION_PATCH);
}

QString LeftText(const QString &text, qint16 count)
{
    // QString::left returns the whole text for a negative count, so the count is raised to 0 to
    // give an empty one.
    if (count < 0)
        count = 0;
    return text.left(count);
}

QString LocaleDecimalSeparator()
{
    return QLocale().decimalPoint();
}

QString GetDecimalSeparator()
{
    return QLocale().decimalPoint();
}

QString GetThousandSeparator()
{
    return QLocale().groupSeparator();
}

QString ToDotDecimal(const QString &number)
{
    QString out = number;
    const QString sep = GetDecimalSeparator();
    // The separator is replaced over its full length, since a locale can have one of several
    // characters. With a decimal comma, "3,7" becomes "3.7".
    const qsizetype at = sep.isEmpty() ? -1 : out.indexOf(sep);
    if (at >= 0)
        out.replace(at, sep.size(), QStringLiteral("."));
    return out;
}

// ---- files ----------------------------------------------------------------

namespace {

QString decodeText(const QByteArray &data)
{
    // Stateless makes an incomplete sequence at the end of the data an error too, instead of
    // keeping it for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when its result is turned into a text, so hasError() has a meaning
    // only after this assignment.
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // Files of older installations are in the Windows code page.
    QStringDecoder cp1252("windows-1252");
    // Qt can be built without this converter. Latin-1 then differs only in the bytes 0x80 to 0x9F.
    if (cp1252.isValid())
        return cp1252.decode(data);
    return QString::fromLatin1(data);
}

} // namespace

QStringList LoadFileByRow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        gErr = GetErrorInfo(std::make_exception_ptr(platform::Error(
                                53, QStringLiteral("File not found: %1").arg(path),
                                QStringLiteral("Cindral"))),
                            QStringLiteral("Public Function LoadFileByRow"));
        return {};
    }
    QString text = decodeText(file.readAll());
    // A byte-order mark left in place would become part of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    // Splitting at LF and chopping one CR takes both kinds of line end. A line of blanks is not
    // empty and stays.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (!l.isEmpty())
            lines << l;
    }
    if (lines.isEmpty())
        lines << QString();
    gErr = GetErrorInfo(nullptr, QStringLiteral("Public Function LoadFileByRow"));
    return lines;
}

bool WriteFileByRow(const QString &path, const QStringList &lines, bool overwrite)
{
    const QString procedure = QStringLiteral("Private Function WriteFileByRow");
    gErr.Procedure = procedure;
    if (QFileInfo::exists(path) && !overwrite) {
        const platform::Answer answer = platform::showMessage(
            QStringLiteral("File Already Exist. Do you want to overwrite it ?"),
            platform::Icon::None, platform::Buttons::YesNo, platform::Answer::Yes);
        if (answer != platform::Answer::Yes) {
            // A refusal returns false just like a failed write; this number in gErr tells the two
            // apart.
            gErr.Number = kErrNoMessage;
            gErr.Description = QStringLiteral("Don't Give Message");
            return false;
        }
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray data;
        for (const QString &line : lines) {
            data += line.toUtf8();
            data += "\r\n";
        }
        // The order matters: commit() puts the new file in place, so it runs only after a complete
        // write. Without it QSaveFile discards its temporary file.
        if (file.write(data) == data.size() && file.commit())
            return true;
    }
    gErr = GetErrorInfo(std::make_exception_ptr(platform::Error(
                            75, QStringLiteral("Path/File access error: %1").arg(path),
                            QStringLiteral("Cindral"))),
                        procedure);
    return false;
}

void PrepareFileDialog(platform::FileRequest &dialog, const QString &initialFolder,
                       const QString &fileName, const QList<platform::FileFilter> &filters,
                       const QString &title)
{
    dialog.filters = filters;
    dialog.fileName = fileName;
    dialog.initialFolder = initialFolder;
    dialog.title = !title.isEmpty()
                       ? title
                       : T(QStringLiteral("msg_ChooseFileName"),
                           QStringLiteral("Choose a file name"));
}

bool OpenDocument(const QString &path)
{
    switch (platform::documents().open(path)) {
    case platform::OpenOutcome::Opened:
        return true;
    case platform::OpenOutcome::NoAssociatedProgram:
        // True means here that the choice of a program was offered; its outcome is not looked at.
        ShowOpenWith(path);
        return true;
    case platform::OpenOutcome::Failed:
        break;
    }
    return false;
}

void OpenManual(const QString &path)
{
    switch (platform::documents().open(path)) {
    case platform::OpenOutcome::Opened:
        return;
    // Both message routines end the text with its full stop.
    case platform::OpenOutcome::NoAssociatedProgram:
        ShowInfoMsg(T(QStringLiteral("msg_NoPdfViewer"),
                      QStringLiteral("No program to show PDF files is installed. The manual is "
                                     "the file %1%"),
                      {path}));
        return;
    case platform::OpenOutcome::Failed:
        ShowErrorMsg(T(QStringLiteral("msg_ManualNotOpened"),
                       QStringLiteral("The manual %1% could not be opened"), {path}));
        return;
    }
}

void ShowOpenWith(const QString &path)
{
    platform::documents().openWith(path);
}

void WaitMs(qint64 ms)
{
    // Other slots can run during the wait, and can even enter the caller again, before this
    // returns.
    platform::waitWithEvents(ms, false);
}

void Delay(qint64 ms)
{
    platform::waitWithEvents(ms, true);
}
