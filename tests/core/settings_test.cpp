/*
 * Checks the settings kept in Config.ini, the unit options kept in the settings store, and the
 * conversions of stored texts. LoadOptions reads the options, writes them to program-wide
 * variables and returns the same values; a text it cannot use gives the default of that option
 * alone. Those variables and the default locale outlive a test, so several tests put them back at
 * their end.
 */
#include "core/settings.h"
#include "platform/settingsstore.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

TEST(Config, ReadsAndWritesConfigIniOfTheProgramFolder)
{
    TestFolder folder;
    // Nothing is written yet, so the caller's default comes back.
    EXPECT_EQ(ReadConfig("Language", "LanguageIndex", "-1"), "-1");
    WriteConfig("Language", "LanguageIndex", "2");
    // Section and key are found in any letter case.
    EXPECT_EQ(ReadConfig("language", "languageindex", "-1"), "2");
    EXPECT_TRUE(QFile::exists(folder.file("Config.ini")));
}

TEST(Options, DefaultsWithNothingStored)
{
    TestFolder folder;
    // Set away from the defaults first, so the checks show that LoadOptions writes each of them
    // even when nothing is stored.
    gUnitCO = 3;
    gXTimeScale = false;
    gRefO2[0] = 5;
    LoadOptions();
    EXPECT_EQ(gUnitCO, 0);
    EXPECT_EQ(gUnitPress, 0);
    EXPECT_EQ(gDecimal, 0);
    EXPECT_EQ(gRefO2[0], 0.0f);
    EXPECT_TRUE(gXTimeScale);
}

TEST(Options, StoredValuesAreReadInTheUserLocale)
{
    TestFolder folder;
    // Under this locale the comma in 3,5 is the decimal separator. The default locale belongs to
    // the whole process, so it is put back right after the load.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const auto put = [](const char *k, const char *v) {
        platform::settings::write("Options", k, v);
    };
    put("UnitCO", "1");
    put("UnitOth", "2");
    put("Fuels", "4");
    put("UnitTemp", "2");
    // The highest pressure unit tried that is accepted; the next test shows 12 refused.
    put("UnitPress", "9");
    put("UnitEmessi", "5");
    put("UMCamino", "3");
    put("Decimal", "1");
    put("refO2forCO", "3,5");
    put("refO2forOthers", "15");
    put("XTimeScale", "False");
    const UnitOptions read = LoadOptions();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The value handed to the callers is what the program-wide state keeps.
    EXPECT_EQ(read, CurrentUnitOptions());
    EXPECT_EQ(read.umCamino, 3);
    EXPECT_FLOAT_EQ(read.refO2[0], 3.5f);
    EXPECT_FALSE(read.xTimeScale);
    EXPECT_EQ(gUnitCO, 1);
    EXPECT_EQ(gUnitOth, 2);
    EXPECT_EQ(gFuels, 4);
    EXPECT_EQ(gUnitTemp, 2);
    EXPECT_EQ(gUnitPress, 9);
    EXPECT_EQ(gUnitEmessi, 5);
    EXPECT_EQ(gUMCamino, 3);
    EXPECT_EQ(gDecimal, 1);
    EXPECT_FLOAT_EQ(gRefO2[0], 3.5f);
    EXPECT_FLOAT_EQ(gRefO2[1], 15.0f);
    EXPECT_FALSE(gXTimeScale);
}

TEST(Options, BadStoredValuesFallBackToTheirDefaults)
{
    TestFolder folder;
    const auto put = [](const char *k, const char *v) {
        platform::settings::write("Options", k, v);
    };
    put("UnitCO", "abc");
    put("UnitPress", "12"); // no such pressure unit
    put("Decimal", "-1");
    put("refO2forCO", "lots");
    // Beyond 100, so it counts as not stored and gives 0; it is not lowered to 20.
    put("refO2forOthers", "250");
    put("XTimeScale", "maybe");
    put("Fuels", "-1"); // stored when no fuel was chosen: kept
    LoadOptions();
    EXPECT_EQ(gUnitCO, 0);
    EXPECT_EQ(gUnitPress, 0);
    EXPECT_EQ(gDecimal, 0);
    EXPECT_EQ(gRefO2[0], 0.0f);
    EXPECT_EQ(gRefO2[1], 0.0f);
    EXPECT_TRUE(gXTimeScale);
    EXPECT_EQ(gFuels, -1);
}

// The store holds a reference oxygen from 0 to 100 %; values are referred
// to at most 20 %, which is the value read and used. A text that is no
// number, or a number beyond 100, reads as if nothing were stored.
TEST(Options, AStoredReferenceOxygenAboveTwentyReadsAsTwenty)
{
    TestFolder folder;
    // Each LoadOptions below overwrites the program-wide options, so they are kept here and put
    // back after the loop.
    const UnitOptions before = CurrentUnitOptions();
    const struct {
        const char *stored;
        float read;
    } cases[] = {{"3.5", 3.5f},  {"20", 20.0f},   {"20.5", 20.0f}, {"21", 20.0f}, {"25", 20.0f},
                 {"100", 20.0f}, {"100.5", 0.0f}, {"-1", 0.0f},    {"lots", 0.0f}};
    // The limits work in two steps: 20.5 and 100 are valid percentages and are lowered to 20,
    // while 100.5 and -1 are none and give 0.
    for (const auto &c : cases) {
        platform::settings::write("Options", "refO2forCO", c.stored);
        platform::settings::write("Options", "refO2forOthers", c.stored);
        const UnitOptions read = LoadOptions();
        EXPECT_EQ(read.refO2[0], c.read) << c.stored;
        EXPECT_EQ(read.refO2[1], c.read) << c.stored;
        EXPECT_EQ(gRefO2[0], c.read) << c.stored;
    }
    SetUnitOptions(before);
}

// Cindral.ini edited by hand: a reference oxygen written "3,5" (without
// the quotes the store writes) reads as "3.5" does, under either decimal
// separator; one that is no percentage reads as 0 and is named.
TEST(Options, AReferenceOxygenWrittenByHandWithACommaReads)
{
    const UnitOptions before = CurrentUnitOptions();
    struct Case {
        QLocale::Language language;
        const char *file;
        float co, others;
        QStringList unreadable;
    };
    // A blank after the comma is accepted, so "3, 5" gives 3.5, but a comma alone is no number.
    // The Italian cases show that a point still reads as decimal separator there: 3.5 does not
    // become 35.
    const Case cases[] = {
        {QLocale::English, "refO2forCO=3,5\nrefO2forOthers=3.5", 3.5f, 3.5f, {}},
        {QLocale::Italian, "refO2forCO=3,5\nrefO2forOthers=3.5", 3.5f, 3.5f, {}},
        {QLocale::English, "refO2forCO=3, 5\nrefO2forOthers=11", 3.5f, 11.0f, {}},
        {QLocale::Italian,
         "refO2forCO=lots\nrefO2forOthers=250",
         0.0f,
         0.0f,
         {"refO2forCO=lots", "refO2forOthers=250"}},
        {QLocale::English, "refO2forCO=,\nrefO2forOthers=4", 0.0f, 4.0f, {"refO2forCO=,"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new folder for each case, so no settings of the case before are read.
        TestFolder folder;
        QLocale::setDefault(QLocale(c.language));
        folder.write("user-settings.ini", QByteArray("[Options]\n") + c.file + "\n");
        const UnitOptions read = LoadOptions();
        EXPECT_EQ(read.refO2[0], c.co);
        EXPECT_EQ(read.refO2[1], c.others);
        // Lists key and text as they stand in the file, with refO2forCO first. It tells of the
        // latest load only: the case with two bad values is followed by one that lists a single
        // text.
        EXPECT_EQ(UnreadableReferenceOptions(), c.unreadable);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetUnitOptions(before);
}

TEST(Conversions, LeadingNumberAndTruthTexts)
{
    EXPECT_DOUBLE_EQ(leadingNumber("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(leadingNumber("12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(leadingNumber("-3"), -3);
    EXPECT_DOUBLE_EQ(leadingNumber("abc"), 0);
    // Reading stops at the comma, so this gives 12 and not 12.5; a decimal comma is understood for
    // the options, not here.
    EXPECT_DOUBLE_EQ(leadingNumber("12,5"), 12);
    bool ok = false;
    EXPECT_TRUE(truthValue("TRUE", &ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(truthValue("False", &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(truthValue("-1", &ok));
    EXPECT_FALSE(truthValue("0", &ok));
    // Only ok is checked: for a text that is no truth value the result itself means nothing, so
    // callers have to look at ok.
    truthValue("Yes", &ok);
    EXPECT_FALSE(ok);
}
