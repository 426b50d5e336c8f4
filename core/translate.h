#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>

// The program's one translation function: the text of a key in the user's
// language (through the language manager gLM), the English default when
// there is none, with the numbered placeholders "%1%", "%2%" ... filled from
// the arguments and "%%" reduced to "%". Without a language manager the
// default is used. Every key needs its translations in data/lang.
QString T(const QString &key, const QString &defaultText, const QVariantList &args = {});

// A caption of a menu as a message names it: the translated text of its key
// without the "&" of its access key ("frmMDI!mnuconfigureserial" gives
// "Serial...").
QString MenuCaption(const QString &key, const QString &defaultText);

// A text made at run time, not by the program's sources (the description of
// an error, as the database engine or the system words it), looked up as its
// own key. Such texts are shown translated where Language.mdb has them, but
// they are not keys of the program: key-collecting mode never adds them and
// the key audit of the tests does not ask for their translations. Only the
// message routines use it, for error descriptions.
QString TRuntimeText(const QString &text);

// The locale of the language the user chose in the program (the language
// database names it, key "locale_Qt": "en", "it", "fr"). Dates keep the
// format of the user's regional settings (QLocale()); the names of months
// and days in them come from this locale, so that an Italian or French
// user never reads English names.
QLocale LanguageLocale();

// A date with its time in the short format of the user's regional
// settings, with the names of the user's language.
QString ShortDateTimeText(const QDateTime &when);
