// bench-startup [RUNS]
// Start-up of the program to a shown main frame, without the 2000 ms the
// splash timer waits: language manager, database, instance lock, parameter
// files, version check, splash with its picture, then the timer's work (the
// main frame shown, the splash closed). Runs against a copy of the built
// program folder on the offscreen platform and prints the times in ms.
#include "core/app.h"
#include "core/database.h"
#include "core/instancelock.h"
#include "platform/settingsstore.h"
#include "ui/frmMDI.h"
#include "ui/frmSplash.h"
#include "ui/startup.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool copyProgramFolder(const QString &from, const QString &to)
{
    for (const char *name : {"Gas.mdb", "Language.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini",
                             "GroupHollin.ini", "Icone/Splash.JPG", "Icone/SplashIndustry.JPG"}) {
        // The program folder's Gas.mdb holds a user's data: the fresh one.
        const QString src = qstrcmp(name, "Gas.mdb") == 0
                                ? QStringLiteral(CINDRAL_FRESH_DATABASE)
                                : from + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::exists(src))
            continue;
        const QString dst = to + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (!QFile::copy(src, dst))
            return false;
        QFile::setPermissions(dst, QFile::permissions(dst) | QFileDevice::WriteOwner);
    }
    return true;
}

// The offscreen platform's notes on window hints are not part of the figures.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && !message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QTemporaryDir folder;
    if (!folder.isValid() || !copyProgramFolder(QStringLiteral(CINDRAL_BUILD_APP_DIR), folder.path())) {
        std::fprintf(stderr, "bench-startup: cannot prepare a program folder\n");
        return 1;
    }
    // A language chosen already, as on every run but the first.
    QFile config(folder.filePath(QStringLiteral("Config.ini")));
    if (!config.open(QIODevice::WriteOnly) || config.write("[Language]\nLanguageIndex=0\n") < 0) {
        std::fprintf(stderr, "bench-startup: cannot write Config.ini\n");
        return 1;
    }
    config.close();
    qputenv("CINDRAL_HOME", folder.path().toLocal8Bit());
    platform::settings::setLocation(folder.filePath(QStringLiteral("user-settings.ini")));
    setEndProgramHandler([](int code) { throw ProgramEnded{code}; });

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        try {
            StartupSequence startup({QStringLiteral("cindral")});
            startup.run();
            frmSplash *splash = startup.splash();
            if (splash)
                splash->timer()->stop(); // the 2000 ms wait is not measured
            frmMDI *frame = StartupSequence::showMainFrame();
            if (splash)
                splash->close();
            while (!frame->windowHandle() || !frame->windowHandle()->isExposed())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            QApplication::processEvents();
        } catch (const ProgramEnded &e) {
            std::fprintf(stderr, "bench-startup: the start-up ended the program (%d)\n", e.exitCode);
            return 1;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        Windows::unloadAllExcept(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gDB.close();
        ProgramInstanceLock().release();
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("start-up to a shown main frame (splash timer excluded), %d runs:\n", runs);
    std::printf("  first %.1f ms, median %.1f ms, min %.1f ms, max %.1f ms\n", times.front(),
                sorted[sorted.size() / 2], sorted.front(), sorted.back());
    return 0;
}
