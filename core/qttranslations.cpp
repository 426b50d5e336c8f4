/*
 * Swaps the installed Qt translator for the one of the current language; the old one goes first,
 * so a failed load leaves Qt's built-in texts.
 */
#include "core/qttranslations.h"
#include "core/translate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> g_installed;

} // namespace

bool InstallQtTranslations()
{
    if (g_installed) {
        QCoreApplication::removeTranslator(g_installed.get());
        g_installed.reset();
    }
    const QString locale = T(QStringLiteral("locale_Qt"), QStringLiteral("en")).trimmed();
    if (locale.isEmpty() || locale == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // installTranslator does not take ownership, so the object is kept here until the next call
    // removes it.
    g_installed = std::move(translator);
    return true;
}
