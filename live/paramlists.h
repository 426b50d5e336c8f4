#pragma once

#include "core/params.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

// The two lists of measure parameters the live window shows: the chart
// list (the chart's channels and the eight display bars, at most 8) and the
// grid list (no limit). The choice is kept per installation in Settings.ini,
// section "States", one key per parameter of the measure table:
//   "PAR" <code> "VIS"            chart list, not referred to a reference O2
//   "PAR" <code> "[REF.]" "VIS"   chart list, referred
//   "PARMEAS" ... "VIS"           the same for the grid list
// A parameter is in a list when its key reads exactly "True". The keys are
// read and written through the program's own INI module (Windows profile
// semantics), brackets and all.
namespace live {

// The shared lists: copies of entries of gMeasParams in table order.
extern ParamTable gRuntimeParList;
extern ParamTable gRuntimeParMeasList;

constexpr int kMaxChartParams = 8;
constexpr const char kStatesSection[] = "States";

// Codes never offered and never listed (the measure number, its date, and
// a code that is no value).
bool isRuntimeParamCode(quint8 code);

// "2" or "2[REF.]": what a parameter adds to the prefix of its key.
QString runtimeParamTag(quint8 code, qint16 refFlag);
// "PAR2VIS", "PARMEAS2[REF.]VIS" ...
QString runtimeParamKey(bool chart, quint8 code, qint16 refFlag);

// Rebuild a list from gMeasParams and Settings.ini; the chart list keeps
// the first 8 in table order.
void LoadRuntimeParList();
void LoadRuntimeParMeasList();

// Whether the list holds an entry of that code and reference selector.
bool IsChartParamVisible(quint8 code, qint16 refFlag);
bool IsMeasParamVisible(quint8 code, qint16 refFlag);

// One line of the column chooser's lists.
struct ParamChoice {
    QString text; // the parameter's name, and "REF." for a referred one
    QString key;  // "param:<code>:<refFlag>"
    QString tag;  // runtimeParamTag
    quint8 code = 0;
    qint16 refFlag = 0;
    bool checked = false;
};

// The chooser's list of one live list: every parameter of gMeasParams that
// may be listed, checked when it is in the list now.
QVector<ParamChoice> FillParamList(bool chart);

// How many choices are checked.
int CountChecked(const QVector<ParamChoice> &choices);

// Stores the chart list's choices, then reloads the list: first every
// "PAR" key of the measure table is written "False" (also those of codes
// that are never listed), then each choice's key "True" or "False". False,
// and nothing written, when more than 8 are checked. A file that cannot be
// written raises platform::Error.
bool SaveChartColumns(const QVector<ParamChoice> &choices);
// The same for the grid list ("PARMEAS" keys, no limit).
void SaveMeasColumns(const QVector<ParamChoice> &choices);

} // namespace live
