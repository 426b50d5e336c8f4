#pragma once

// Registers the browser's windows with the program's window registry
// ("frmAnalysisSel", "frmSelected", "frmselectout", "frmfuels"), the selector's commands of the main frame
// (ui/framecommands.h), and links the analysis selector to the other
// windows: when the selector loads, a toolbar button is enabled only when
// the window it opens is registered (frmMeasures, frmSelected, frmselectout,
// frmUMSettings, frmRuntime), and the frame's menus and tree pop-up menu are
// those of the loaded main frame.
void RegisterBrowserWindows();

// Fills the selector's links from the window registry (what
// RegisterBrowserWindows installs to run at every load of the selector).
struct SelectorLinks;
void LinkSelectorThroughRegistry(SelectorLinks &links);
