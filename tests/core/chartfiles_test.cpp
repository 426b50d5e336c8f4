/*
 * Checks the rules for chart settings files by name and place: which names can be saved, how a
 * typed name becomes a base name, which files may be deleted, what is listed and which file is the
 * default. The name and delete rules are tables of input and expected result that need no disk.
 * The other tests create a TestFolder first, because the functions are not told a folder and must
 * find their Resource folder inside it.
 */
#include "core/chartfiles.h"
#include "core/chartsettingsfile.h"
#include "tests/support/test_folder.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(ChartFiles, BaseNamesForSaving)
{
    // A name gets one reason even when several fit: ".." also starts with a dot but counts as
    // ParentFolder. The length limit is in UTF-8 bytes with the extension, so 251 + 4 = 255
    // passes, 252 + 4 = 256 does not, and 126 two-byte letters also make 256.
    const struct {
        QString name;
        ChartNameCheck check;
    } cases[] = {
        {QStringLiteral("test"), ChartNameCheck::Ok},
        {QStringLiteral("Boiler 2 - winter_v1.5"), ChartNameCheck::Ok},
        {QStringLiteral("température"), ChartNameCheck::Ok},
        {QString(), ChartNameCheck::Empty},
        {QStringLiteral("a/b"), ChartNameCheck::PathSeparator},
        {QStringLiteral("/etc/passwd"), ChartNameCheck::PathSeparator},
        {QStringLiteral("a\\b"), ChartNameCheck::PathSeparator},
        {QStringLiteral(".."), ChartNameCheck::ParentFolder},
        {QStringLiteral("a..b"), ChartNameCheck::ParentFolder},
        {QStringLiteral(".hidden"), ChartNameCheck::LeadingDot},
        {QStringLiteral("a:b"), ChartNameCheck::BadCharacter},
        {QStringLiteral("a*b?"), ChartNameCheck::BadCharacter},
        {QStringLiteral("tab\tname"), ChartNameCheck::BadCharacter},
        {QStringLiteral("line\nbreak"), ChartNameCheck::BadCharacter},
        {QStringLiteral(" lead"), ChartNameCheck::BadCharacter},
        {QStringLiteral("trail "), ChartNameCheck::BadCharacter},
        {QString(251, QLatin1Char('x')), ChartNameCheck::Ok}, // 255 bytes with ".cfg"
        {QString(252, QLatin1Char('x')), ChartNameCheck::TooLong},
        {QString(126, QChar(0xe9)), ChartNameCheck::TooLong}, // two bytes each in UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(CheckChartBaseName(c.name), c.check);
    }
}

TEST(ChartFiles, TypedNamesLoseBlanksAndTheExtension)
{
    // One extension is removed, in upper or lower case, so "a.cfg.cfg" keeps its first one. A bare
    // ".cfg" leaves an empty name, which CheckChartBaseName reports as Empty.
    const struct {
        const char *typed;
        const char *base;
    } cases[] = {
        {"  test  ", "test"}, {"test.cfg", "test"}, {"Test.CFG", "Test"},
        {"a.cfg.cfg", "a.cfg"}, {".cfg", ""},   {"config", "config"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChartBaseName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.base)) << c.typed;
}

TEST(ChartFiles, TheStandardFileAndTheDefaultAreNotDeleted)
{
    // The file names are compared without folder or case, and the default may be written with
    // backslashes. standard.cfg is refused even when another file is the default. A path that ends
    // in a slash has no file name and gives NoFile.
    const struct {
        const char *file;
        const char *defaultFile;
        ChartDeleteCheck check;
    } cases[] = {
        {"standard.cfg", "/p/Resource/mine.cfg", ChartDeleteCheck::Standard},
        {"/p/Resource/STANDARD.CFG", "/p/Resource/mine.cfg", ChartDeleteCheck::Standard},
        {"mine.cfg", "/p/Resource/Mine.cfg", ChartDeleteCheck::CurrentDefault},
        {"mine.cfg", "C:\\Program\\Resource\\MINE.cfg", ChartDeleteCheck::CurrentDefault},
        {"/p/Resource/other.cfg", "/p/Resource/mine.cfg", ChartDeleteCheck::Allowed},
        {"mine.cfg", "", ChartDeleteCheck::Allowed},
        {"mine.cfg", "/p/Resource/mine.cfg.bak", ChartDeleteCheck::Allowed},
        {"", "/p/Resource/mine.cfg", ChartDeleteCheck::NoFile},
        {"/p/Resource/", "/p/Resource/mine.cfg", ChartDeleteCheck::NoFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.defaultFile);
        EXPECT_EQ(CheckChartDelete(QString::fromUtf8(c.file), QString::fromUtf8(c.defaultFile)),
                  c.check);
    }
}

TEST(ChartFiles, ListsTheCfgFilesOfTheResourceFolderInNameOrder)
{
    TestFolder folder;
    EXPECT_TRUE(ListChartFiles().isEmpty()); // no Resource folder
    // "A.cfg" and "a.cfg" are two files only where the file system tells case apart; elsewhere the
    // second would overwrite the first and the expected list would not fit.
    for (const char *name : {"b.cfg", "A.cfg", "c.CFG", "a.cfg", "notes.txt", "x.cfg.bak", ".hidden.cfg"})
        folder.write(QStringLiteral("Resource/") + QLatin1String(name), "{}");
    // A folder with a fitting name, to show that the listing takes files only.
    QDir(folder.path()).mkpath(QStringLiteral("Resource/folder.cfg"));

    EXPECT_EQ(ListChartFiles(), QStringList({"A.cfg", "a.cfg", "b.cfg", "c.CFG"}));
}

TEST(ChartFiles, SaveTargetsAreInTheResourceFolder)
{
    TestFolder folder;
    const QString path = ChartFilePath(QStringLiteral("winter"));
    EXPECT_EQ(path, folder.file(QStringLiteral("Resource/winter.cfg")));
    // Asking for the path creates nothing; the file exists only after the save below.
    EXPECT_FALSE(ChartFileExists(QStringLiteral("winter")));

    ASSERT_TRUE(SaveChartSettings(path, ChartSettings(), QStringLiteral("save")));
    EXPECT_TRUE(ChartFileExists(QStringLiteral("winter")));
    EXPECT_TRUE(ListChartFiles().contains(QStringLiteral("winter.cfg")));
}

TEST(ChartFiles, TheDefaultFileIsStandardUntilAnotherIsStored)
{
    TestFolder folder;
    EXPECT_EQ(StandardChartFile(), folder.file(QStringLiteral("Resource/standard.cfg")));
    EXPECT_EQ(DefaultChartFile(), StandardChartFile());

    const QString mine = folder.file(QStringLiteral("Resource/mine.cfg"));
    StoreDefaultChartFile(mine);
    // mine.cfg was never written, so the stored path is returned without the file having to exist.
    EXPECT_EQ(DefaultChartFile(), mine);
}
