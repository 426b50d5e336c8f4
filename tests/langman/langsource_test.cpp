/*
 * Checks the way from text sources to a language database at two levels. The first tests hand byte
 * strings to the parser and look at the entries and error messages it appends to lists the caller
 * owns; the duplicate check is a separate call over the lists once the files are parsed. The last
 * two tests run the database tool as a child process on files in a test folder and judge it by
 * exit code, output and the file at the output path. The successful run ends by opening that file
 * through a language manager, so writer and reader are checked against each other.
 */
#include "langman/languagemanager.h"
#include "tests/support/language_db.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "tools/mklangdb/langsource.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using langsource::Entry;

TEST(LangSource, ReadsBlocksWithTheirValuesAsWritten)
{
    // The first block has a byte order mark and CRLF line ends, the second bare LF, so one text
    // covers both kinds of input.
    const QByteArray text = "\xEF\xBB\xBF# comment\r\n"
                            "key = frmMDI!mnuFile\r\n"
                            "en = &File\r\n"
                            "it = &File\r\n"
                            "fr = &Fichier\r\n"
                            "\n"
                            "   # indented comment\n"
                            "key = msg = with equals\n"
                            "en =  two blanks, then a \\\\ and\\na line\n"
                            "fr = Fin\\r\n"
                            "it =\n";
    QList<Entry> entries;
    QStringList errors;
    langsource::parseLang(text, "a.lang", entries, errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].key, "frmMDI!mnuFile");
    EXPECT_EQ(*entries[0].fr, "&Fichier");
    EXPECT_EQ(entries[0].line, 2);
    // A line is split at its first equals sign; later ones belong to the value.
    EXPECT_EQ(entries[1].key, "msg = with equals");
    // One blank after the equals sign is the separator, so the second blank stays in the value.
    // The source holds two backslashes, which become one, and a backslash with n, which becomes a
    // line feed.
    EXPECT_EQ(*entries[1].en, " two blanks, then a \\ and\na line");
    // This carriage return comes from the written escape on a line that ends in a bare LF, so it
    // must not be dropped as part of a line end.
    EXPECT_EQ(*entries[1].fr, "Fin\r");
    // A bare "it =" is a value that is present and empty, not a missing field, which would be an
    // error.
    ASSERT_TRUE(entries[1].it.has_value());
    EXPECT_EQ(*entries[1].it, "");
}

// One malformed source; the name becomes the test's suffix, so it must be unique and hold just
// letters, digits and underscores.
struct BadSource {
    const char *name;
    const char *text;
    const char *error; // part of the message, with its line
};

class MalformedSource : public ::testing::TestWithParam<BadSource> {};

TEST_P(MalformedSource, IsRefusedWithFileAndLine)
{
    QList<Entry> entries;
    QStringList errors;
    langsource::parseLang(GetParam().text, "x.lang", entries, errors);
    ASSERT_FALSE(errors.isEmpty());
    // A fragment is enough, because one malformed line may bring further messages, for instance
    // about the fields its block then lacks.
    EXPECT_TRUE(errors.join('\n').contains(QString::fromUtf8(GetParam().error)))
        << errors.join('\n').toStdString();
}

#define BLOCK_TAIL "en = E\nit = I\nfr = F\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSource,
    ::testing::Values(
        BadSource{"noEquals", "key = k\nen E\n", "x.lang:2: expected"},
        BadSource{"noBlankAfterEquals", "key = k\nen =E\nit = I\nfr = F\n", "x.lang:2: expected \"= \""},
        BadSource{"indentedField", "key = k\n en = E\nit = I\nfr = F\n", "x.lang:2: unknown field"},
        BadSource{"unknownField", "key = k\n" BLOCK_TAIL "de = D\n", "x.lang:5: unknown field \"de\""},
        BadSource{"valueBeforeKey", "en = E\n", "x.lang:1: \"en\" before any"},
        BadSource{"secondLine", "key = k\n" BLOCK_TAIL "it = again\n", "x.lang:5: second \"it\""},
        BadSource{"emptyKey", "key =\n" BLOCK_TAIL, "x.lang:1: empty key"},
        BadSource{"missingFrench", "key = k\nen = E\nit = I\n", "x.lang:1: key \"k\" has no \"fr\""},
        BadSource{"missingEnglish", "key = k\nit = I\nfr = F\nkey = l\n" BLOCK_TAIL,
                  "x.lang:1: key \"k\" has no \"en\""},
        BadSource{"unknownEscape", "key = k\nen = a\\tb\nit = I\nfr = F\n", "x.lang:2: unknown escape"},
        BadSource{"trailingBackslash", "key = k\nen = a\\\nit = I\nfr = F\n", "x.lang:2: unknown escape"},
        BadSource{"notUtf8", "key = k\nen = caf\xE9\nit = I\nfr = F\n", "x.lang:1: the file is not valid UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LangSource, AKeyGivenTwiceInAnyLetterCaseIsRefused)
{
    QList<Entry> entries;
    QStringList errors;
    langsource::parseLang("key = Exit\n" BLOCK_TAIL, "a.lang", entries, errors);
    langsource::parseLang("key = other\n" BLOCK_TAIL "key = EXIT\n" BLOCK_TAIL, "b.lang", entries, errors);
    // Parsing accepts repeated keys, even within one file; they are found afterwards, because the
    // two places may lie in different files.
    ASSERT_TRUE(errors.isEmpty());
    langsource::checkDuplicates(entries, errors);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "b.lang:5: key \"EXIT\" already given at a.lang:1");

    QStringList keys;
    langsource::parseExclusions("# comment\nfrmX!lblA\n\n  FRMX!LBLA  \nfrmX!lblB\n", "exclusions.txt",
                                keys, errors);
    EXPECT_EQ(keys, QStringList({"frmX!lblA", "FRMX!LBLA", "frmX!lblB"}));
    langsource::checkDuplicateExclusions(keys, "exclusions.txt", errors);
    // The list still holds the message about the key, so one duplicate exclusion, differing in
    // letter case alone, makes two.
    EXPECT_EQ(errors.size(), 2);
}

namespace {

// Returns the tool's exit code, or -1 with the messages untouched if it does not start or does not
// end within 30 seconds. The channels are merged so that errors are caught whichever stream they
// are written to.
int runMklangdb(const QString &out, const QStringList &inputs, QString *messages)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(MKLANGDB), QStringList{out} + inputs);
    if (!p.waitForFinished(30000))
        return -1;
    *messages = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

} // namespace

TEST(Mklangdb, MakesADatabaseTheManagerReads)
{
    TestFolder folder;
    folder.write("exclusions.txt", "frmX!lblSkip\n");
    folder.write("a.lang", "key = frmX!lblTitle\nen = Title\nit = Titolo\nfr = Titre\n"
                           "key = frmX!lblSkip\nen = Skip\nit = Salta\nfr = Saute\n");
    folder.write("b.lang", "key = multi\nen = one\\ntwo\nit =\nfr = un\\ndeux\n");
    const QString out = folder.file("Language.mdb");
    QString messages;
    ASSERT_EQ(runMklangdb(out, {folder.file("exclusions.txt"), folder.file("a.lang"), folder.file("b.lang")},
                          &messages),
              0)
        << messages.toStdString();

    ScriptedDialogs dialogs;
    std::unique_ptr<LanguageManagerHandler> factory(vqlm_create_handler());
    auto lm = factory->CreateLanguageManager(out);
    EXPECT_EQ(lm->LanguageCount(), 3);
    EXPECT_EQ(lm->Language(0), "English");
    EXPECT_EQ(lm->Language(1), "Italiano");
    EXPECT_EQ(lm->Language(2), "Français");
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->TranslateString("FRMX!LBLTITLE", "d"), "Titolo");
    // The key has an Italian text in a.lang, but the exclusions file names it, so the caller's
    // default comes back.
    EXPECT_EQ(lm->TranslateString("frmX!lblSkip", "d"), "d");
    // The empty Italian value survives the trip through the database as an empty text and is not
    // replaced by the default.
    EXPECT_EQ(lm->TranslateString("multi", "d"), "");
    lm->setLanguageIndex(2);
    EXPECT_EQ(lm->TranslateString("multi", "d"), "un\ndeux");
}

TEST(Mklangdb, FailsOnABrokenSourceAndLeavesNoDatabase)
{
    TestFolder folder;
    folder.write("exclusions.txt", "");
    folder.write("a.lang", "key = k\nen = E\nit = I\nfr = F\n");
    // This block has two faults, a missing French line and a key that repeats the one in a.lang.
    // Both must be reported in one run, so an incomplete entry still takes part in the duplicate
    // check.
    folder.write("b.lang", "key = K\nen = E\nit = I\n");
    const QString out = folder.file("Language.mdb");
    QString messages;
    EXPECT_EQ(runMklangdb(out, {folder.file("exclusions.txt"), folder.file("a.lang"), folder.file("b.lang")},
                          &messages),
              1);
    EXPECT_TRUE(messages.contains("b.lang:1: key \"K\" has no \"fr\" line")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("already given at")) << messages.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}
