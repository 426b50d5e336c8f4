#pragma once

#include "core/unitoptions.h"

#include <QString>
#include <QStringList>

// ---- INI files of the program folder --------------------------------------

QString ReadIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue);
void WriteIniString(const QString &path, const QString &section, const QString &key,
                    const QString &value);

// Config.ini: link settings and language of this installation.
QString configPath();
QString ReadConfig(const QString &section, const QString &key, const QString &defaultValue);
void WriteConfig(const QString &section, const QString &key, const QString &value);

// Settings.ini: grid layouts and the live column choice.
QString settingsIniPath();

// ---- unit options (settings store, section "Options") ----------------------

// The options as the program-wide state keeps them. They are written by
// SetUnitOptions alone and read as one value by CurrentUnitOptions. Code that
// computes, shows, prints or exports values takes a UnitOptions value (from
// LoadOptions, CurrentUnitOptions or the notice optionsChanged,
// core/notices.h).
extern qint16 gUnitCO;
extern qint16 gUnitOth;
extern qint16 gFuels;
extern qint16 gUnitTemp;
extern qint16 gUnitPress;
extern qint16 gUnitEmessi;
extern qint16 gUMCamino;
extern quint8 gDecimal;
extern float gRefO2[2];
extern bool gXTimeScale;

// Reads the unit options, keeps them in the globals above and gives them as
// one value. A stored value that is not a number (or not a truth value), or
// lies outside its list (a reference oxygen outside 0 to 100), gives that
// option its default. A stored reference oxygen above kMaxReferenceO2 (up to
// 100) gives kMaxReferenceO2, the value values are referred to.
UnitOptions LoadOptions();

// The reference oxygen options whose stored text is no percentage from 0 to
// 100, each as "key=text" ("refO2forCO=lots"): LoadOptions reads them as
// 0, their default. Empty when both read.
QStringList UnreadableReferenceOptions();

// The program-wide options as one value.
UnitOptions CurrentUnitOptions();
// The one writer of the globals above: every option from the value.
void SetUnitOptions(const UnitOptions &options);

// ---- conversions of stored texts -------------------------------------------

// The leading decimal number of a text with a point as decimal separator;
// 0 when the text starts with no number ("12.5abc" gives 12.5).
double leadingNumber(const QString &text);
// A number in the user's locale (or with a point); ok tells whether it was one.
double localeNumber(const QString &text, bool *ok);
// A truth text as the program stores it: "True"/"False" in any case, or a
// number (non-zero is true); ok tells whether the text was one of them.
bool truthValue(const QString &text, bool *ok);
