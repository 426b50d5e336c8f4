/*
 * Keeps the program's single table of frame commands, created empty on first use.
 */
#include "ui/framecommands.h"

FrameCommands &frameCommands()
{
    static FrameCommands commands;
    return commands;
}
