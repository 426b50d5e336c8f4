#pragma once

#include <functional>

class QWidget;

// What the main frame's menus start in the windows of the feature folders,
// which the frame does not know. The feature (or the program, where one
// feature starts another) fills an entry when it registers; a menu item
// whose entry is empty is disabled.
struct FrameCommands {
    // Tools: the plant list CSV of the analysis selector (run only while the
    // selector is loaded; it switches the items on).
    std::function<void()> importPlants;
    std::function<void()> exportAllPlants;
    std::function<void()> exportSelectedPlant;
    // The frame's load, once the selector is shown: it reads the analyses
    // of its current boiler again.
    std::function<void()> refreshAnalyses;
    // The tree menu's "Expand all" on the selector's tree; false when no
    // selector took it (the frame then expands the tree view itself).
    std::function<bool()> expandTree;
    // Its "Collapse all", the same way.
    std::function<bool()> collapseTree;
    // Tools > Restore Database, before the windows go: takes the plant,
    // boiler and analysis chosen in the analysis selector and gives the step
    // that chooses them again in the selector shown on the restored file,
    // where that file holds them (empty when no selector is loaded).
    std::function<std::function<void()>()> keepSelectorChoice;
    // Settings: the analyser's clock set, with the frame as the caller.
    std::function<void(QWidget *frame)> setClock;
    // ?: find which serial port a USB adapter is on.
    std::function<void()> findSerialAdapter;
    // Tools: the live acquisition window, shown not modal.
    std::function<void()> showRuntime;
};

FrameCommands &frameCommands();
