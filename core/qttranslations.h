#pragma once

// Qt's own texts (standard buttons, file dialogs, the context menus of text
// fields) in the language the user chose: the translations that come with
// Qt (Debian: qt6-translations-l10n) for the locale that the language
// database gives the current language (key "locale_Qt": "en", "it", "fr").
// Called at start-up and whenever the language changes; English, or a
// locale Qt has no translation for, leaves Qt's texts as they are built in.
// Returns whether a translation is installed.
bool InstallQtTranslations();
