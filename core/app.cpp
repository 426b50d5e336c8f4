/*
 * Ends the process through one replaceable handler; a handler that returns does not prevent the
 * close and exit.
 */
#include "core/app.h"
#include "core/database.h"

#include <cstdlib>

namespace {
std::function<void(int)> g_endHandler;
}

void setEndProgramHandler(std::function<void(int)> handler)
{
    g_endHandler = std::move(handler);
}

void EndProgram(int exitCode)
{
    if (g_endHandler)
        g_endHandler(exitCode);
    gDB.close();
    std::exit(exitCode);
}
