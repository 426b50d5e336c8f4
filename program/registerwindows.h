#pragma once

// Registers the windows and commands of the subsystems with the window
// registry and the analyser-type factory's maker, once, before start-up.
void RegisterProgramWindows();
