#include "core/translate.h"
#include "core/language.h"

#include "langman/placeholders.h"

QString T(const QString &key, const QString &defaultText, const QVariantList &args)
{
    if (gLM)
        return gLM->TranslateString(key, defaultText, args);
    return FillPlaceholders(defaultText, args);
}

QString TRuntimeText(const QString &text)
{
    if (!gLM)
        return FillPlaceholders(text, {});
    // Looked up without ever being collected as a missing key.
    struct CollectingOff {
        LanguageManager *lm;
        bool was;
        explicit CollectingOff(LanguageManager *m) : lm(m), was(m->MakeDB()) { lm->setMakeDB(false); }
        ~CollectingOff() { lm->setMakeDB(was); }
    } off(gLM);
    return gLM->TranslateString(text, text);
}
