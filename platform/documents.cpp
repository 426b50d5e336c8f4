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
// be told here and the open is tried.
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
    const Handler handler = handlerFor(path);
    if (handler == Handler::None)
        return OpenOutcome::NoAssociatedProgram;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return OpenOutcome::Opened;
    // Without the desktop's table the opener refuses an existing file only
    // when it finds no program at all to hand it to (a desktop without
    // xdg-utils or a tool of its own): there is then no program for the
    // document either. A program the table names that does not start is a
    // failure.
    return handler == Handler::Unknown ? OpenOutcome::NoAssociatedProgram : OpenOutcome::Failed;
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
