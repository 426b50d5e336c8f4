/*
 * Exercises the reading and writing of ini files on disk, with a test folder for each case.
 * Reading is checked against one shared sample text, value by value through a parameterized test
 * and section by section as a list of lines. Writing goes both through the one-call function,
 * whose effect is in the file when it returns, and through an IniFile object, which is given its
 * values first and then saved. What was written is read back through the same reading functions,
 * so a fault in reading can also show in the writing tests.
 */
#include "platform/inifile.h"
#include "tests/support/test_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// CO stands twice with a comment between, to show which entry wins and that comments drop out. In
// Escaped the file holds a backslash followed by the letter n, not a line break.
const QByteArray kSample = "; a comment line\r\n"
                           "[Serial]\r\n"
                           "Serialport=3\r\n"
                           "Baudrate = 19200 \r\n"
                           "[Parameters]\r\n"
                           "O2=1,G,%,1,0\r\n"
                           "CO=2,G,ppm,1.25,1\r\n"
                           "; not an entry\r\n"
                           "CO=99,G,ppm,1,1\r\n"
                           "Tgas=10,D,T,1,0\r\n"
                           "  CO2 without a separator  \r\n"
                           "Quoted=\"a b\"\r\n"
                           "Escaped=a\\nb;c\r\n";

struct ReadCase {
    const char *name;
    const char *section;
    const char *key;
    const char *expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesValueOrDefault)
{
    TestFolder folder;
    const QString path = folder.write(QStringLiteral("Config.ini"), kSample);
    const ReadCase c = GetParam();
    // The default is a text found nowhere in the sample, so a missing entry can't pass for one
    // that was read.
    EXPECT_EQ(platform::readIniString(path, QString::fromUtf8(c.section),
                                      QString::fromUtf8(c.key), QStringLiteral("<default>"))
                  .toStdString(),
              c.expected);
}

// The last argument names the cases after their name field; GoogleTest allows only letters, digits
// and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(ReadCase{"plain", "Serial", "Serialport", "3"},
                      ReadCase{"sectionCase", "SERIAL", "Serialport", "3"},
                      ReadCase{"keyCase", "serial", "SERIALPORT", "3"},
                      ReadCase{"blanksTrimmed", "Serial", "Baudrate", "19200"},
                      ReadCase{"missingKey", "Serial", "Addr", "<default>"},
                      ReadCase{"missingSection", "Language", "LanguageIndex", "<default>"},
                      ReadCase{"firstOfTwoWins", "Parameters", "CO", "2,G,ppm,1.25,1"},
                      ReadCase{"quotesKept", "Parameters", "Quoted", "\"a b\""},
                      ReadCase{"noEscaping", "Parameters", "Escaped", "a\\nb;c"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IniFile, MissingFileGivesDefaultsAndEmptySections)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("none.ini"));
    EXPECT_EQ(platform::readIniString(path, "A", "b", "d"), QStringLiteral("d"));
    EXPECT_TRUE(platform::readIniSection(path, "A").isEmpty());
    // Reading must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(IniFile, SectionKeepsFileOrderAndSkipsComments)
{
    TestFolder folder;
    const QString path = folder.write(QStringLiteral("Meas.ini"), kSample);
    // The section is asked for in lower case. Both CO lines come back here, while readIniString
    // gives only the first.
    const QStringList lines = platform::readIniSection(path, QStringLiteral("parameters"));
    // A line without "=" is in the section too, for its reader to refuse.
    EXPECT_EQ(lines, QStringList({"O2=1,G,%,1,0", "CO=2,G,ppm,1.25,1", "CO=99,G,ppm,1,1",
                                  "Tgas=10,D,T,1,0", "CO2 without a separator",
                                  "Quoted=\"a b\"", "Escaped=a\\nb;c"}));
}

TEST(IniFile, WriteCreatesFileSectionAndKeyAndKeepsTheRest)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("sub.ini"));
    ASSERT_TRUE(platform::writeIniString(path, "Language", "LanguageIndex", "2"));
    EXPECT_EQ(platform::readIniString(path, "language", "languageindex", "-1"), "2");

    ASSERT_TRUE(platform::writeIniString(path, "Serial", "Addr", "7"));
    // The other case must find the existing section: a second one added behind it would leave the
    // first value, 2, to be read below.
    ASSERT_TRUE(platform::writeIniString(path, "LANGUAGE", "LanguageIndex", "1"));
    EXPECT_EQ(platform::readIniString(path, "Language", "LanguageIndex", "-1"), "1");
    EXPECT_EQ(platform::readIniString(path, "Serial", "Addr", ""), "7");
    // One entry per key: the rewrite replaced the value in place.
    EXPECT_EQ(platform::readIniSection(path, "Language").size(), 1);
}

TEST(IniFile, LongValuesAndLargeSectionsAreKeptWhole)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("big.ini"));
    const QString longValue(10000, QLatin1Char('x'));
    platform::IniFile ini(path);
    ini.setValue("Big", "Value", longValue);
    // Keys run from key0 to key499, so the first and last lines read back show the order of
    // writing as well as the count.
    for (int i = 0; i < 500; ++i)
        ini.setValue("Many", QStringLiteral("key%1").arg(i), QString::number(i));
    ASSERT_TRUE(ini.save());

    EXPECT_EQ(platform::readIniString(path, "Big", "Value", ""), longValue);
    const QStringList many = platform::readIniSection(path, "Many");
    ASSERT_EQ(many.size(), 500);
    EXPECT_EQ(many.first(), "key0=0");
    EXPECT_EQ(many.last(), "key499=499");
}

TEST(IniFile, UnwritableFolderReportsFailureAndCreatesNothing)
{
    TestFolder folder;
    // The parent folder doesn't exist, and writing must not make it.
    const QString path = folder.file(QStringLiteral("missing-folder/x.ini"));
    EXPECT_FALSE(platform::writeIniString(path, "A", "b", "c"));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
