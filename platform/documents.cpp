#include "platform/documents.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {
DocumentOpener *g_opener = nullptr;
}

OpenOutcome QtDocumentOpener::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        return OpenOutcome::Failed;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? OpenOutcome::Opened
                                                                : OpenOutcome::Failed;
}

bool QtDocumentOpener::openWith(const QString &path)
{
    // The desktop has no portable "open with" dialog; show the document's
    // folder, where the file manager offers its programs.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

DocumentOpener &documents()
{
    static QtDocumentOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void setDocuments(DocumentOpener *opener)
{
    g_opener = opener;
}

} // namespace platform
