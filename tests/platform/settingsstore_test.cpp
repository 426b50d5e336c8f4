#include "platform/settingsstore.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

TEST(SettingsStore, MissingKeyGivesDefault)
{
    TestFolder folder;
    EXPECT_EQ(platform::settings::read("Options", "ClientType", "0"), "0");
}

TEST(SettingsStore, KeysWithSlashesBackslashesAndPercentSurvive)
{
    TestFolder folder;
    const QStringList keys = {"NO2 mg/m3!Max", "C:\\dir\\file", "100%!Min", "a/b\\c%2F", "plain"};
    for (int i = 0; i < keys.size(); ++i)
        platform::settings::write("Parameter Range", keys[i], QString::number(i));
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(platform::settings::read("Parameter Range", keys[i], "-"), QString::number(i))
            << keys[i].toStdString();
    // Keys that only look alike stay apart.
    EXPECT_EQ(platform::settings::read("Parameter Range", "NO2 mg", "-"), "-");
}

TEST(SettingsStore, ValuesRoundTripAndRemove)
{
    TestFolder folder;
    platform::settings::write("Graph Options", "Title", "a, b; \"c\" = d\nnext");
    EXPECT_EQ(platform::settings::read("Graph Options", "Title", ""), "a, b; \"c\" = d\nnext");
    platform::settings::remove("Graph Options", "Title");
    EXPECT_EQ(platform::settings::read("Graph Options", "Title", "gone"), "gone");
}
