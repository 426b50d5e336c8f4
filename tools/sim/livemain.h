#pragma once

// The live mode of cindral-sim: a simulated analyser speaking the live
// protocol (see livesim.h), chosen with --live or --listen.
namespace sim {

// True when the command line asks for the live mode.
bool wantsLiveSim(int argc, char **argv);
// Runs the live simulator until Ctrl-C; the program's exit code.
int runLiveSim(int argc, char **argv);
// The options of the live mode, for the usage text.
const char *liveUsage();

} // namespace sim
