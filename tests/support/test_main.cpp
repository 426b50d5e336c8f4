#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/key_audit.h"
#include "tests/support/open_guard.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The cases registered on a desktop of their own run on a private X
    // server with a window manager; the others offscreen. Listing the cases
    // needs neither.
    std::unique_ptr<PrivateDesktop> desktop;
    if (PrivateDesktop::requested() && !GTEST_FLAG_GET(list_tests)) {
        QString why;
        desktop = PrivateDesktop::start(&why);
        if (!desktop) {
            std::fprintf(stderr, "No desktop for the tests: %s\n", qPrintable(why));
            return 1;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Every key the tests look up must be translated (data/lang/README.md).
        installKeyAudit();
        // Before any connection: the tests may watch the engine's waits.
        installEngineWaitWatch();
        // No code of the program but the engine opens a file the engine has
        // open: checked for every case on the desktop (open_guard.h).
        openguard::installCaseCheck();
        result = RUN_ALL_TESTS();
    }
    // The application has let go of the server before it ends.
    return result;
}
