/*
 * Resolves a relative path one part at a time, each looked up in the folder found so far.
 */
#include "reports/nocasepath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString FindPathNoCase(const QString &folder, const QString &relativePath)
{
    QString path = folder;
    const QStringList parts =
        relativePath.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString name = part;
        // An exact match wins, and the folder is listed only without one; of several entries
        // differing in case, the first listed is taken.
        if (!QFileInfo::exists(QDir(path).filePath(part))) {
            const QStringList entries =
                QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString &entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
        }
        path = QDir(path).filePath(name);
    }
    return path;
}
