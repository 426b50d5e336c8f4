#include "platform/fileicons.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>

namespace platform {

namespace {

// The type of a file by its name: the first type its name matches, the
// type of any data for a name that matches none.
QMimeType typeByName(const QFileInfo &info)
{
    QMimeDatabase types;
    const QList<QMimeType> byName = types.mimeTypesForFileName(info.fileName());
    return byName.isEmpty() ? types.mimeTypeForName(QStringLiteral("application/octet-stream"))
                            : byName.constFirst();
}

class IconsByName : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QMimeType type = typeByName(info);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(), icon(File)));
    }

    // Drives, folders and links are told by what the system says of the
    // entry (its status, never its content); files by name.
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile() || info.isRoot())
            return QFileIconProvider::type(info);
        const QMimeType type = typeByName(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }
};

// A desktop's native file dialog (a platform theme's) runs in the process
// and reads the files it lists as Qt's own provider does; the program's
// dialogs are Qt's, with the provider above. Qt decides which one a dialog
// is while it makes it, so the choice is the application's.
void noNativeDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}
Q_COREAPP_STARTUP_FUNCTION(noNativeDialogs)

} // namespace

QAbstractFileIconProvider *fileIconsByName()
{
    static QAbstractFileIconProvider *const icons = new IconsByName;
    return icons;
}

} // namespace platform
