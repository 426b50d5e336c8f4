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

// A file edited by hand: a value holding a comma without quotes (which Qt
// takes for a list) reads as its text, also after the store has written
// the file again (a list is written back "3, 5").
TEST(SettingsStore, ACommaWrittenByHandReadsAsItsText)
{
    TestFolder folder;
    folder.write("user-settings.ini",
                 "[Options]\nrefO2forCO=3,5\nrefO2forOthers=3.5\nTitle=a,b, c\n");
    const auto read = [](const char *key) { return platform::settings::read("Options", key, "-"); };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(read("refO2forCO"), "3,5");
        EXPECT_EQ(read("refO2forOthers"), "3.5");
        EXPECT_EQ(read("Title"), "a,b,c");
        platform::settings::write("Options", "UnitCO", "1"); // the file is written again
    }
}
