/*
 * Checks that the program folder comes from CINDRAL_HOME when that is set, and otherwise from the
 * folder of the executable.
 */
#include "platform/programfolder.h"
#include "tests/support/test_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(ProgramFolder, HomeVariableWinsOverExecutableFolder)
{
    {
        TestFolder folder;
        EXPECT_EQ(platform::programFolder(), folder.path());
        EXPECT_EQ(platform::programFile("Gas.mdb"), folder.path() + "/Gas.mdb");
    }
    const QByteArray saved = qgetenv("CINDRAL_HOME");
    qunsetenv("CINDRAL_HOME");
    EXPECT_EQ(platform::programFolder(), QCoreApplication::applicationDirPath());
    // A variable that was empty or unset stays unset.
    if (!saved.isEmpty())
        qputenv("CINDRAL_HOME", saved);
}
