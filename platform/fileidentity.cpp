/*
 * Compares two paths first in resolved form, then by device and inode, which catches hard links.
 */
#include "platform/fileidentity.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {

bool isSameFile(const QString &a, const QString &b)
{
    const QFileInfo ia(a);
    const QFileInfo ib(b);
    // Two missing files would both resolve to an empty path and compare equal.
    if (!ia.exists() || !ib.exists())
        return false;
    if (ia.canonicalFilePath() == ib.canonicalFilePath())
        return true;
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
           && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

} // namespace platform
