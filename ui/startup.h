#pragma once

#include "ui/frmSplash.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class frmMDI;

// The start-up of the program, in this order: a second instance ends
// silently, the language manager for Language.mdb, Gas.mdb opened, key
// collecting off, the "debug" token, the language asked on the first run, the
// client/plant wording, the splash, the group and then the measure parameter
// files, the database version check and upgrade, and the splash timer whose
// tick shows the main frame. The steps without a window are in
// core/startupsteps.h, the language question in ui/runsetup.h.
//
// The fatal checks end the program through EndProgram (core/app.h): a
// second instance silently, a parameter file with "File %1% missing or
// invalid", a file without tabVersion with "Incompatible version of %1%
// file ...". Any other failure (a database that another program holds
// locked: "Database busy") is shown as the error of "Public Sub Main()"
// and ends the program too.
class StartupSequence {
public:
    // arguments: the program's arguments, the program itself first.
    explicit StartupSequence(QStringList arguments);

    // Without the splash window the sequence runs its other steps only (the
    // picture file is still checked); tests and the benchmark use it.
    void setShowSplash(bool show) { showSplash_ = show; }

    // Runs the sequence up to the armed splash timer.
    void run();

    // The splash (nullptr without one or once it is gone).
    frmSplash *splash() const { return splash_; }

    // The tick's work: shows the main frame (where the last run left it,
    // maximised the first time) and closes the splash. Also what the splash
    // timer calls. An error on the way is shown; the program ends only when
    // no main frame is left.
    static frmMDI *showMainFrame();

private:
    void steps();

    QStringList arguments_;
    bool showSplash_ = true;
    QPointer<frmSplash> splash_;
};
