#include "core/translate.h"
#include "core/language.h"

#include "langman/placeholders.h"

#include <QDateTime>

QString T(const QString &key, const QString &defaultText, const QVariantList &args)
{
    if (gLM)
        return gLM->TranslateString(key, defaultText, args);
    return FillPlaceholders(defaultText, args);
}

QString MenuCaption(const QString &key, const QString &defaultText)
{
    return T(key, defaultText).remove(QLatin1Char('&'));
}

QString TRuntimeText(const QString &text)
{
    if (!gLM)
        return FillPlaceholders(text, {});
    // Looked up without ever being collected as a missing key.
    return gLM->TranslateUncollected(text, text);
}

QLocale LanguageLocale()
{
    // Asked for every date shown: the locale is made once per name.
    thread_local QString name;
    thread_local QLocale locale;
    const QString now = T(QStringLiteral("locale_Qt"), QStringLiteral("en")).trimmed();
    if (now != name) {
        name = now;
        locale = now.isEmpty() ? QLocale(QLocale::English) : QLocale(now);
    }
    return locale;
}

QString ShortDateTimeText(const QDateTime &when)
{
    return LanguageLocale().toString(when, QLocale().dateTimeFormat(QLocale::ShortFormat));
}
