// cindral: the program. Starts as the application core orders it and runs
// the window event loop until the main frame closes.
#include "platform/programfolder.h"
#include "program/registerwindows.h"
#include "ui/eventtrap.h"
#include "ui/startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    // An error that leaves a window's event handler is shown, never the end.
    TrappingApplication app(argc, argv);
    QApplication::setApplicationName(platform::programTitle());
    QApplication::setWindowIcon(QIcon(platform::programFile(QStringLiteral("Icone/Cindral.png"))));
    // The program ends when its main frame closes, not when the language
    // question or the splash, the only windows before it, go away.
    QApplication::setQuitOnLastWindowClosed(false);

    RegisterProgramWindows();
    StartupSequence startup(QApplication::arguments());
    startup.run();
    return QApplication::exec();
}
