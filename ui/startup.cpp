/*
 * Runs the program's set-up steps in a fixed order and hands over to the main frame. run() wraps
 * steps() so that a failure closes the splash and ends the program with an error. steps() ends by
 * arming the splash timer, and the main frame appears later, from the event loop, through
 * showMainFrame. Without a splash no timer is armed, and the caller has to show the frame itself.
 */
#include "ui/startup.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/errors.h"
#include "core/startupsteps.h"
#include "core/translate.h"
#include "core/utils.h"
#include "ui/formutils.h"
#include "ui/frmMDI.h"
#include "ui/frmSplash.h"
#include "ui/runsetup.h"

#include <QImageReader>

StartupSequence::StartupSequence(QStringList arguments) : arguments_(std::move(arguments)) {}

void StartupSequence::run()
{
    try {
        steps();
    } catch (const ProgramEnded &) {
        // This handler must stand before the general one, which would otherwise treat a regular
        // end of the program as an error.
        throw; // a test's end of the program
    } catch (...) {
        if (splash_)
            splash_->close();
        EndThroughTrap(QStringLiteral("Public Sub Main()"));
    }
}

void StartupSequence::steps()
{
    OpenSharedResources();                                       // 1-4
    ResetRunState();                                             // 5
    gDecimalSep = LocaleDecimalSeparator();
    TakeCommandLine(arguments_);                                 // 6
    ChooseLanguage();                                            // 7
    ReadClientType();                                            // 8

    const QString picture = SplashPicturePath();                 // 9-10
    QImageReader reader(picture);
    QImage image = reader.read();
    // The picture is checked before showSplash_ is looked at, so a missing or unreadable file
    // counts as a failure without a splash too.
    if (image.isNull())
        raiseError(53, QStringLiteral("File not found: %1").arg(picture));
    if (showSplash_) {
        splash_ = new frmSplash();
        // The lambda captures nothing, because showMainFrame is static. The tick therefore does
        // not need this StartupSequence to be still alive.
        QObject::connect(splash_, &frmSplash::expired, [] { showMainFrame(); });
        splash_->show();
        splash_->setPicture(image);
        // This fixed English text stands while TranslateForm works, and the translated text
        // replaces it afterwards.
        splash_->setStatus(QStringLiteral("Loading language manager..."));   // 11
        TranslateForm(splash_);
        splash_->setStatus(T(QStringLiteral("loadlangman"),
                             QStringLiteral("Loading language manager...")));
        splash_->setStatus(T(QStringLiteral("loaddatabase"), QStringLiteral("Loading database...")));
    }
    LoadParameterTables();                                       // 12-13
    CheckDatabaseVersionOrEnd();                                 // 14
    // The timer starts after the tables and the database check, so its tick cannot bring up the
    // main frame before they are done. The QPointer is tested again because it turns null if the
    // splash has been destroyed.
    if (splash_)
        splash_->startTimer();                                   // 15
    gErr = GetErrorInfo(nullptr, QStringLiteral("Public Sub Main()")); // 16
    sendErrorMessagge(QString());
}

frmMDI *StartupSequence::showMainFrame()
{
    try {
        // An existing frame is reused, so a second call does not create another one.
        frmMDI *frame = frmMDI::instance();
        if (!frame)
            frame = new frmMDI();
        frame->showAtStart();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        // The tick runs from the event loop: nothing may leave it unshown.
        ShowThroughTrap(QStringLiteral("Private Sub tmrexpiration_Timer()"));
        if (!frmMDI::instance())
            EndProgram(1); // no window left to run in
    }
    // The instance is asked for again because the error path also arrives here.
    return frmMDI::instance();
}
