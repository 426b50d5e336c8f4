/*
 * Locates, lists and vets chart settings files. A typed name goes through ChartBaseName, then
 * CheckChartBaseName, and only an Ok name is fit for ChartFilePath, which joins it to the folder
 * without checking. Deletion is judged by name alone: CheckChartDelete neither touches the disk
 * nor reads the stored default, which the caller passes in.
 */
#include "core/chartfiles.h"

#include "platform/programfolder.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kExtension = QStringLiteral(".cfg");
const QString kSection = QStringLiteral("Graph Options");
const QString kDefaultKey = QStringLiteral("SkinName");

// The file name of a path written with either separator (a stored path may
// come from a settings store written elsewhere).
QString fileNameOf(const QString &path)
{
    // Without a separator both searches give -1, so mid(0) keeps the whole text; a path ending in
    // a separator gives an empty name.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                               path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

bool sameFileName(const QString &a, const QString &b)
{
    return fileNameOf(a).compare(fileNameOf(b), Qt::CaseInsensitive) == 0;
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-')
        || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

QString ChartFolder()
{
    return platform::programFile(QStringLiteral("Resource"));
}

QString StandardChartFile()
{
    return ChartFolder() + QLatin1Char('/') + QLatin1String(kStandardChartName);
}

QString DefaultChartFile()
{
    return platform::settings::read(kSection, kDefaultKey, StandardChartFile());
}

void StoreDefaultChartFile(const QString &path)
{
    platform::settings::write(kSection, kDefaultKey, path);
}

QStringList ListChartFiles(const QString &folder)
{
    QDir dir(folder);
    // Name filters of QDir ignore letter case unless told otherwise.
    QStringList names = dir.entryList({QLatin1Char('*') + kExtension}, QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case, such as "A.cfg" and "a.cfg", fall back to exact order, so the
        // result does not depend on the folder's order.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString ChartBaseName(const QString &typed)
{
    QString name = typed.trimmed();
    // Only one extension goes: "Test .cfg" becomes "Test", "a.cfg.cfg" becomes "a.cfg".
    if (name.endsWith(kExtension, Qt::CaseInsensitive))
        name = name.left(name.size() - kExtension.size()).trimmed();
    return name;
}

ChartNameCheck CheckChartBaseName(const QString &baseName)
{
    // Must come first, since front() and back() below need a character.
    if (baseName.isEmpty())
        return ChartNameCheck::Empty;
    if (baseName.contains(QLatin1Char('/')) || baseName.contains(QLatin1Char('\\')))
        return ChartNameCheck::PathSeparator;
    // Tested before the leading dot, so "..x" reports ParentFolder.
    if (baseName.contains(QStringLiteral("..")))
        return ChartNameCheck::ParentFolder;
    if (baseName.startsWith(QLatin1Char('.')))
        return ChartNameCheck::LeadingDot;
    if (!std::all_of(baseName.begin(), baseName.end(), isNameCharacter)
        || baseName.front().isSpace() || baseName.back().isSpace())
        return ChartNameCheck::BadCharacter;
    // Counted in UTF-8 bytes with the extension: 125 two-byte letters make 254 and pass, 126 make
    // 256 and fail.
    if ((baseName + kExtension).toUtf8().size() > 255)
        return ChartNameCheck::TooLong;
    return ChartNameCheck::Ok;
}

QString ChartFilePath(const QString &baseName)
{
    return ChartFolder() + QLatin1Char('/') + baseName + kExtension;
}

bool ChartFileExists(const QString &baseName)
{
    return QFileInfo::exists(ChartFilePath(baseName));
}

ChartDeleteCheck CheckChartDelete(const QString &file, const QString &defaultFile)
{
    if (fileNameOf(file).isEmpty())
        return ChartDeleteCheck::NoFile;
    // Comes before the default test, so standard.cfg reports Standard even when it is also the
    // default.
    if (sameFileName(file, QLatin1String(kStandardChartName)))
        return ChartDeleteCheck::Standard;
    if (!fileNameOf(defaultFile).isEmpty() && sameFileName(file, defaultFile))
        return ChartDeleteCheck::CurrentDefault;
    return ChartDeleteCheck::Allowed;
}
