#pragma once

#include <QString>

#include <functional>

// The fuel table a user starts with. The first time a user opens the
// analysis selector (settings store, section "Options", key "AlreadyRun"
// missing or 0), an empty tabFuels gets the default fuels of the user's
// language from Fuels.mdb in the program folder, and the user is offered the
// fuels window to fetch the analyser's own fuels instead.

// The table of Fuels.mdb for a language index of the language manager:
// 1 Italian, 2 French, any other English.
QString DefaultFuelsTable(int languageIndex);

// Copies every row of a table of the fuels file into tabFuels of gDB, in one
// transaction, when tabFuels holds no fuel: true when it copied. A tabFuels
// that holds fuels is left as it is (false). A missing or unreadable file or
// table, or a row tabFuels refuses, raises platform::Error and leaves
// tabFuels empty.
bool loadDefaultFuels(const QString &fuelsFile, const QString &tableName);

// Runs a question now, or hands it on to be asked later.
using QuestionRunner = std::function<void(std::function<void()> question)>;

// The first-run handling of the selector's load. On a first run it copies
// the default fuels of the language of gLM; when they went in and the fuels
// window exists (showFuelsWindow not empty), it asks whether to download the
// analyser's fuels now and shows that window on Yes: at once, or through
// `askWhen` when given (the selector's load asks once the frame is on the
// screen). "AlreadyRun" is then written "1", as on every later load. A
// failed copy is reported in an error message and leaves "AlreadyRun" as it
// was, so that the next load tries again.
void FirstRunFuels(const std::function<void()> &showFuelsWindow,
                   const QuestionRunner &askWhen = {});
