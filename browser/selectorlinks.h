#pragma once

#include <QPoint>

#include <functional>

class QWidget;

// What the analysis selector starts in other windows of the program. The
// entries that open a window by its registered name are filled each time the
// selector loads (resolve, installed by RegisterBrowserWindows,
// registerbrowser.h): a window registers under its name and the selector's
// button for it works from its next load. The download is linked by the
// program (program/registerwindows.cpp), which knows the transfer window. A
// toolbar button whose entry is empty stays disabled, so a window that is
// not there is never faked. After filling an entry while the selector is
// open, call frmAnalysisSel::refreshToolbar().
//
// The windows that follow the selector's choice need no entry: they
// subscribe to the notices analysisChosen, boilersDeleted and boilersEdited
// (core/notices.h).
struct SelectorLinks {
    // Fills the entries below; run by the selector at every load.
    std::function<void(SelectorLinks &)> resolve;

    // The main frame window, handed to the transfer window as its caller.
    std::function<QWidget *()> mainFrame;

    // Transfer window: runs the whole download of analyses with the given
    // caller disabled and returns when it has finished (button "Download").
    std::function<void(QWidget *caller)> getresults;

    // Measures window: show it (not modal), reload it from the hand-over
    // (its resync) and bring it to the front ("View Analysis", the double
    // click on an analysis).
    std::function<void()> showMeasures;

    // Boilers selected for upload: show not modal and bring to front
    // ("Show Selected").
    std::function<void()> showSelected;

    // Selection of boilers due for a visit, shown modally ("Select to Do").
    std::function<void()> selectToDo;

    // Units-of-measure settings, shown not modal in front of the frame
    // ("Settings").
    std::function<void()> showUnitSettings;

    // Live acquisition window, shown not modal ("Runtime Measures").
    std::function<void()> showRuntime;

    // First-run handling of the fuel table (firstrunfuels.h), run at every
    // load after the data views have opened; it offers the fuels window.
    std::function<void()> firstRunFuels;

    // Main frame: switches its plant-list entries and its stack-columns
    // entry on (selector loaded) and off (selector closed).
    std::function<void(bool enabled)> enableFrameMenus;
    // Main frame: pops up its tree menu (expand all, collapse all).
    std::function<void(const QPoint &globalPos)> popupTreeMenu;
};

SelectorLinks &selectorLinks();
