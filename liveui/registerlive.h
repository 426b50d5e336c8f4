#pragma once

// Registers the live acquisition window ("frmRuntime", a child of the main
// frame). The analysis selector's "Runtime Measures" button opens it by its
// name; the program wires the frame's menu entry.
void RegisterLiveWindows();
