/*
 * Checks the text, list, file and document helpers of core/utils against literal inputs and
 * results. Functions with many variants run from tables whose rows feed one parameterised body,
 * and the rest have single tests. File tests work on real files inside a TestFolder, while
 * ScriptedDialogs and RecordingDocuments stand in for the user and the desktop. Several helpers
 * report through the global gErr, which all tests share, so the file tests that provoke an error
 * put an empty ErrRecord back before they end.
 */
#include "core/errors.h"
#include "core/utils.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Answer;

namespace {

struct PartCase {
    const char *text;
    const char *token;
    // Chooses the result: 0 the whole text if the token is found, 1 what follows it, 2 what
    // precedes it, 3 the whole text if it is absent; 9 stands for other values, which replace the
    // first occurrence.
    int mode;
    const char *replacement;
    // Forces replacement whatever the mode: mode 1 on "a-b-c" would give "b-c", but with true and
    // an empty replacement it gives "ab-c".
    bool replace;
    const char *expected;
};

class StringPartCases : public ::testing::TestWithParam<PartCase> {};

TEST_P(StringPartCases, FirstOccurrence)
{
    const PartCase c = GetParam();
    EXPECT_EQ(StringPart(QString::fromUtf8(c.text), QString::fromUtf8(c.token), c.mode,
                         QString::fromUtf8(c.replacement), c.replace)
                  .toStdString(),
              c.expected);
}

// A token longer than the text counts as absent, and matching is case-sensitive, so "key" is not
// found in "Key".
INSTANTIATE_TEST_SUITE_P(
    Table, StringPartCases,
    ::testing::Values(PartCase{"key=value", "=", 0, "", false, "key=value"},
                      PartCase{"key=value", "=", 1, "", false, "value"},
                      PartCase{"key=value", "=", 2, "", false, "key"},
                      PartCase{"key=value", "=", 3, "", false, ""},
                      PartCase{"key=value", ":", 0, "", false, ""},
                      PartCase{"key=value", ":", 3, "", false, "key=value"},
                      PartCase{"value=", "=", 1, "", false, ""},
                      PartCase{"a", "abc", 3, "", false, "a"},
                      PartCase{"a", "abc", 1, "", false, ""},
                      PartCase{"a-b-c", "-", 9, "+", false, "a+b-c"},
                      PartCase{"a-b-c", "-", 1, "", true, "ab-c"},
                      PartCase{"Key", "key", 0, "", false, ""}));

struct ReplaceCase {
    const char *text;
    const char *token;
    const char *replacement;
    const char *expected;
};

class ReplaceAllCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllCases, EveryOccurrenceInModeThree)
{
    const ReplaceCase c = GetParam();
    EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.token), 3,
                         QString::fromUtf8(c.replacement))
                  .toStdString(),
              c.expected);
}

// Inserted text is not searched again: "aaa" with "a" to "aa" ends at six letters instead of
// growing without end.
INSTANTIATE_TEST_SUITE_P(Table, ReplaceAllCases,
                         ::testing::Values(ReplaceCase{"a.b.c", ".", ",", "a,b,c"},
                                           ReplaceCase{"aaa", "a", "aa", "aaaaaa"},
                                           ReplaceCase{"abc", "x", "y", "abc"},
                                           ReplaceCase{"a--b", "-", "", "ab"}));

TEST(Texts, SqlQuoteDoublesApostrophes)
{
    EXPECT_EQ(SqlQuote("Rossi"), "Rossi");
    EXPECT_EQ(SqlQuote("D'Angelo"), "D''Angelo");
    // Quotes that are already doubled are doubled again, so a text must pass through SqlQuote only
    // once.
    EXPECT_EQ(SqlQuote("a''b"), "a''''b");
    EXPECT_EQ(ReplaceAll("a.b", ".", 1), "b"); // other modes read like StringPart
}

TEST(Texts, SplitStringDropsEmptyPiecesAndKeepsPartsOnEmptyText)
{
    // Starts at a value no split can give, so the 2 below proves that the call wrote it.
    int count = -1;
    QStringList parts;
    SplitString("one,,two,", ",", count, parts);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(parts, QStringList({"one", "two"}));
    // An empty text leaves both outputs as the previous call set them; a caller that reuses its
    // variables still sees the old pieces.
    SplitString("", ",", count, parts);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(parts, QStringList({"one", "two"}));
}

struct ListCase {
    const char *text;
    bool skipEmpty;
    // Largest number of pieces, the last one keeping the unsplit rest: 2 turns "a;b;c" into "a"
    // and "b;c". 0 means no limit.
    int limit;
    QStringList expected;
};

class GetListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(GetListCases, Splits)
{
    const ListCase c = GetParam();
    // A stale error number shows that the function clears gErr itself; it also records its own
    // name when it succeeds.
    gErr.Number = 99;
    EXPECT_EQ(GetListFromString(QString::fromUtf8(c.text), QLatin1Char(';'), c.skipEmpty, c.limit),
              c.expected);
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_EQ(gErr.Procedure, "Public Function GetListFromString");
}

// Skipping empties does not shorten the list: "a;;b" still gives three items, with the empty one
// moved to the end. An empty text gives one empty item, not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, GetListCases,
    ::testing::Values(ListCase{"a;b;c", false, 0, {"a", "b", "c"}},
                      ListCase{"a;b;c", false, 2, {"a", "b;c"}},
                      ListCase{"a;;b", false, 0, {"a", "", "b"}},
                      ListCase{"a;;b", true, 0, {"a", "b", ""}},
                      ListCase{"a;b;", false, 0, {"a", "b", ""}},
                      ListCase{"", false, 0, {""}},
                      ListCase{"abc", false, 0, {"abc"}}));

TEST(Texts, AddBackslashAddsOneSeparator)
{
    EXPECT_EQ(AddBackslash("/opt/cindral"), "/opt/cindral/");
    EXPECT_EQ(AddBackslash("/"), "/");
    // A trailing backslash also counts as a separator, so no slash is added after it.
    EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
}

TEST(Texts, AppVersionIsThreeNumbers)
{
    EXPECT_EQ(GetAppVersion(), QStringLiteral(CINDRAL_VERSION));
    EXPECT_EQ(GetAppVersion().split('.').size(), 3);
}

TEST(Texts, SizeOfArrIsNotLimitedToAByte)
{
    EXPECT_EQ(SizeOFArr(QStringList()), 0);
    // 300 is above 255; a count held in a byte would wrap to 44.
    EXPECT_EQ(SizeOFArr(QStringList(300, "x")), 300);
}

TEST(Files, LoadFileByRowKeepsNonEmptyLinesInOrder)
{
    TestFolder folder;
    const QString path = folder.write("rows.txt", "first\r\n\r\nsecond\nthird\r\n\r\n");
    EXPECT_EQ(LoadFileByRow(path), QStringList({"first", "second", "third"}));
    EXPECT_EQ(gErr.Number, 0);

    // A file of blank lines gives one empty row, which keeps it distinct from the empty list of a
    // file that cannot be read.
    const QString blank = folder.write("blank.txt", "\r\n\r\n");
    EXPECT_EQ(LoadFileByRow(blank), QStringList({""}));
}

TEST(Files, LoadFileByRowReadsWindows1252WhenNotUtf8)
{
    TestFolder folder;
    // The byte e0 followed by a semicolon is not valid UTF-8, so the whole file is read as
    // Windows-1252. The pair c3 a0 below is valid and must become one letter, not two.
    const QString path = folder.write("old.csv", "Citt\xe0;Caf\xe9\r\n");
    EXPECT_EQ(LoadFileByRow(path), QStringList({QString::fromUtf8("Città;Café")}));
    const QString utf8 = folder.write("new.csv", "Citt\xc3\xa0\r\n");
    EXPECT_EQ(LoadFileByRow(utf8), QStringList({QString::fromUtf8("Città")}));
}

TEST(Files, LoadFileByRowOfAMissingFileRecordsTheError)
{
    TestFolder folder;
    EXPECT_TRUE(LoadFileByRow(folder.file("none.txt")).isEmpty());
    EXPECT_NE(gErr.Number, 0);
    EXPECT_EQ(gErr.Procedure, "Public Function LoadFileByRow");
    gErr = ErrRecord();
}

// Reads raw bytes without text translation, so line endings and encoding are compared exactly. A
// file that cannot be opened looks the same as an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Files, WriteFileByRowAsksBeforeOverwriting)
{
    TestFolder folder;
    const QString path = folder.write("out.txt", "old\r\n");
    ScriptedDialogs dialogs;

    dialogs.expectMessage(Answer::No, "File Already Exist. Do you want to overwrite it ?");
    EXPECT_FALSE(WriteFileByRow(path, {"new"}, false));
    // Declining returns false like a real failure; the number and description tell the two apart,
    // and the old file stays untouched.
    EXPECT_EQ(gErr.Number, 354);
    EXPECT_EQ(gErr.Description, "Don't Give Message");
    EXPECT_EQ(contents(path), "old\r\n");
    gErr = ErrRecord();

    dialogs.expectMessage(Answer::Yes);
    EXPECT_TRUE(WriteFileByRow(path, {"new", QString::fromUtf8("città")}, false));
    // Rows are written as UTF-8, and each one, the last included, ends with CR LF.
    EXPECT_EQ(contents(path), "new\r\ncitt\xc3\xa0\r\n");

    EXPECT_TRUE(WriteFileByRow(path, {"again"}, true)); // no question
    EXPECT_EQ(contents(path), "again\r\n");
    EXPECT_EQ(dialogs.messages().size(), 2);
}

TEST(Files, WriteFileByRowThatCannotWriteReportsIt)
{
    TestFolder folder;
    // Missing parent folders are not created, so the write fails.
    EXPECT_FALSE(WriteFileByRow(folder.file("no/such/folder.txt"), {"x"}, true));
    EXPECT_NE(gErr.Number, 0);
    EXPECT_EQ(gErr.Procedure, "Private Function WriteFileByRow");
    gErr = ErrRecord();
}

TEST(Files, PrepareFileDialogFillsTheRequest)
{
    platform::FileRequest request;
    // The empty last argument selects the default title; the second call reuses the request and
    // must replace that title.
    PrepareFileDialog(request, "/tmp", "plants.csv", {{"*.csv", "CSV File (*.csv)"}}, "");
    EXPECT_EQ(request.title, "Choose a file name");
    EXPECT_EQ(request.initialFolder, "/tmp");
    EXPECT_EQ(request.fileName, "plants.csv");
    ASSERT_EQ(request.filters.size(), 1);
    PrepareFileDialog(request, "/tmp", "", {}, "Export");
    EXPECT_EQ(request.title, "Export");
}

TEST(Shell, OpenDocumentOutcomes)
{
    RecordingDocuments docs;
    docs.outcome = platform::OpenOutcome::Opened;
    EXPECT_TRUE(OpenDocument("/m.pdf"));
    EXPECT_TRUE(docs.openedWith.isEmpty());

    docs.outcome = platform::OpenOutcome::NoAssociatedProgram;
    EXPECT_TRUE(OpenDocument("/m.xyz"));
    // Without an associated program the path goes on to a second way of opening, recorded here,
    // and the call still counts as a success.
    EXPECT_EQ(docs.openedWith, QStringList({"/m.xyz"}));

    docs.outcome = platform::OpenOutcome::Failed;
    EXPECT_FALSE(OpenDocument("/gone.pdf"));
}

TEST(LeftTextOf, TakesAtMostCountCharacters)
{
    // Counts beyond the length give the whole text, and zero or negative counts give an empty one.
    struct Case {
        const char *text;
        int count;
        const char *left;
    } cases[] = {{"Cindral", 3, "Cin"}, {"Cindral", 7, "Cindral"}, {"Cindral", 50, "Cindral"},
                 {"Cindral", 0, ""},    {"", 4, ""},               {"Cindral", -2, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(LeftText(QString::fromUtf8(c.text), qint16(c.count)), c.left);
    }
}

} // namespace
