#pragma once

#include "analyser/linkparameters.h"

#include <QString>
#include <QStringList>

#include <optional>

// The link to the analyser as the options dialog keeps it for the run:
// read from Config.ini section "Serial" when first used, changed only by OK
// on the dialog's serial page. The infrared adapter is on at every start and
// never stored.

// The line rates the link offers (the settings dialog lists them), slowest
// first.
const QStringList &LinkBaudRates();

// Reads [Serial] "Serialport", "Baudrate" and "Addr" of Config.ini. A value
// that is not a whole number in its range (port 1 to 9, as the dialog offers
// them; address 0 to 255), and a rate the dialog does not list, gives its
// default.
LinkSettings ReadLinkSettings();

// The analyser address a text gives: a whole number from 0 to 255 in
// decimal digits (blanks around it allowed); nothing for any other text.
std::optional<quint8> LinkAddressFromText(const QString &text);

// Writes [General] "FileVersion" and then the three [Serial] keys.
void SaveLinkSettings(const LinkSettings &settings);
// Writes [General] "FileVersion" and then [Language] "LanguageIndex".
void SaveLanguageIndex(int index);

// The settings of the run (loaded on first use).
LinkSettings &CurrentLinkSettings();
// Forgets them, so that the next use reads Config.ini again (tests).
void ForgetLinkSettings();
