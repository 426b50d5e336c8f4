#include "platform/documents.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

DocumentOpener *g_opener = nullptr;

// Whether the desktop names a program for the document's type. The desktop
// opener starts whether or not it finds one, so the desktop's own table is
// asked first (xdg-mime, Debian's xdg-utils); without that tool nothing can
// be told and the open is tried.
enum class Handler { Known, None, Unknown };

Handler handlerFor(const QString &path)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return Handler::Unknown;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QMimeDatabase().mimeTypeForFile(path).name()});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return Handler::Unknown;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return Handler::Unknown;
    return query.readAllStandardOutput().trimmed().isEmpty() ? Handler::None : Handler::Known;
}

} // namespace

OpenOutcome QtDocumentOpener::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        return OpenOutcome::Failed;
    if (handlerFor(path) == Handler::None)
        return OpenOutcome::NoAssociatedProgram;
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
