#pragma once

// Registers the live acquisition window ("frmRuntime", a child of the main
// frame) and links the frame's Tools > Runtime Measures to ShowRuntimeWindow
// (frameCommands().showRuntime), which the analysis selector's "Runtime
// Measures" button runs too.
void RegisterLiveWindows();

// Runtime Measures: the live window shown as the active window, on the
// boiler chosen in the analysis selector now; one already loaded is loaded
// again on it, unless it acquires (frmRuntime::showAgain()).
void ShowRuntimeWindow();
