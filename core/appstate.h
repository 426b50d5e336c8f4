#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Program-wide state that start-up fills and the windows read.

// The command line holds the token "debug".
extern bool gDebugMode;
// 0: "HVAC" wording (client) and picture; any other value "Industry" (plant).
extern quint8 gClientType;
// The user locale's decimal separator, read once at start-up.
extern QString gDecimalSep;
// The factor that turns hPa into pressure unit n (hPa, mbar, mmH2O, inH2O,
// g/cm2, mmHg, inHg, matm, psi, psf).
extern float gPressureFactors[10];
void FillPressureFactors();

// The measures window's grid value and print settings; start-up and the
// re-initialisation after a restore empty them.
extern QVariant gMeasuresGridValue;
extern QVariant gGridPrintSettings;

// View flags of the main frame's Settings menu (1 shown, 0 hidden), stored
// in the settings store section "Options".
extern quint8 gGroupsXShowed;   // "GroupsXShowed", default 1
extern quint8 gGroupsItaShowed; // "GroupsItaShowed", default 0
extern quint8 gEmissParShowed;  // "EmissParShowed", default 1
// Reads the three flags from the settings store ("1" or "0"; anything
// else but a number gives the default).
void LoadViewFlags();
// Stores one flag under its key as "1" or "0".
void StoreViewFlag(const QString &key, quint8 value);

// The measures grid column whose heading was last clicked with the right
// button.
extern qint16 gGraphColumn;

// Whether the blank-separated tokens of the command line hold "debug"
// (whole token, letter case as written).
bool HasDebugToken(const QString &commandLine);
// The command line of the program: its arguments joined by blanks.
QString ProgramCommandLine(const QStringList &arguments);
