/*
 * Checks the language manager against small databases written afresh for each test. A test writes
 * the file, creates a manager on it through the factory, selects a language by index and compares
 * the looked-up texts; where the manager may write, the rows are read back from the file
 * independently. The order matters: dialogs that creation will show are scripted before it, and
 * key collecting is switched on before the lookups that should add rows. Two tests look up keys
 * from a second thread, one while the language changes and one while keys are collected.
 */
#include "langman/languagemanager.h"
#include "tests/support/event_wait.h"
#include "tests/support/language_db.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <thread>

using platform::Answer;

namespace {

// The first column holds the keys, whatever it is called; the others are the languages, and
// language index 0 is the second column.
const QStringList kColumns = {"Chiave", "English", "Italiano", "Français"};

// The rows follow the order of kColumns. Tests that count rows compare with the size of this list,
// so a row can be added here without touching them.
QList<QVariantList> fixtureRows()
{
    // Becomes a NULL in the table, which a lookup treats differently from an empty text: NULL
    // gives the caller's default, an empty text is used as it is.
    const QVariant null;
    return {
        {"exitprogram", "Exit from program", "Uscire dal programma", "Quitter le programme"},
        {"fileparamnotfound", "File %1% missing or invalid", "File %1% mancante o non valido",
         "Fichier %1% manquant ou invalide"},
        {"onlyEnglish", "Only English", null, null},
        {"emptyText", "Empty elsewhere", "", ""},
        {"excluded", "Excluded EN", "Escluso", "Exclu"},
        {"frmX!a.b(1):2", "Odd key", "Chiave strana", "Clé bizarre"},
        {"Città", "City", "Città", "Ville"},
        {"progress", "%1%%% done", "%1%%% fatto", "%1%%% fait"},
        {"full", "100%% full", "100%% pieno", "100%% plein"},
    };
}

// The factory is destroyed on return, so the tests that use this helper also show that a manager
// can outlive the factory that made it.
std::unique_ptr<LanguageManager> create(const QString &path)
{
    std::unique_ptr<LanguageManagerHandler> factory(vqlm_create_handler());
    return factory->CreateLanguageManager(path);
}

// The access mode of the descriptors the process holds on a file.
QList<int> openModes(const QString &path)
{
    QList<int> modes;
    // The links under /proc name the resolved path, so the path must be made canonical before the
    // two can be compared.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() != target)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        // The flags are printed in octal, and the access mode is in the lowest bits: a value of
        // 0100002 masked with O_ACCMODE leaves 2, which is O_RDWR.
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("flags:"))
                modes << (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE);
    }
    return modes;
}

// Gives each test its own folder and dialog script. Managers are locals of the test bodies, so
// they are gone before these members are destroyed.
class LanguageDb : public ::testing::Test {
protected:
    // Without exclusions a null pointer is passed, which leaves the exclusions table out. The
    // exclusion is in capitals while the row's key is in small letters, so matching them needs a
    // comparison that ignores case.
    QString writeFixture(bool withExclusions = true)
    {
        const QStringList exclusions = {"EXCLUDED"};
        return writeLanguageDb(folder.file("Language.mdb"), kColumns, fixtureRows(),
                               withExclusions ? &exclusions : nullptr);
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(LanguageDb, OpensTheDatabaseAndListsItsLanguages)
{
    const QString path = writeFixture();
    auto lm = create(path);
    EXPECT_TRUE(lm->CanChangeLanguage());
    EXPECT_EQ(lm->LanguageCount(), 3);
    EXPECT_EQ(lm->Language(0), "English");
    EXPECT_EQ(lm->Language(1), "Italiano");
    EXPECT_EQ(lm->Language(2), "Français");
    // An index outside the list, above or below, gives an empty name and no failure.
    EXPECT_EQ(lm->Language(3), "");
    EXPECT_EQ(lm->Language(-1), "");
    EXPECT_EQ(lm->DatabaseName(), path);
    EXPECT_EQ(lm->LanguageIndex(), 0);
    // Key collecting is off unless it is asked for, by the command line switch or by setMakeDB.
    EXPECT_FALSE(lm->MakeDB());
    EXPECT_EQ(lm->Version(), "3.0.1");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// One key with the text expected in each language; the position in the array is the language
// index.
struct LookupCase {
    const char *name;
    const char *key;
    const char *defaultText;
    const char *text[3]; // English, Italian, French
};

// LanguageDb is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Lookup : public LanguageDb, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, GivesTheTextOfTheSelectedLanguageOrTheDefault)
{
    const LookupCase &c = GetParam();
    auto lm = create(writeFixture());
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        lm->setLanguageIndex(language);
        // Stops the case if the language was not taken, since the text would then be compared with
        // that of another language.
        ASSERT_EQ(lm->LanguageIndex(), language);
        const QString got =
            lm->TranslateString(QString::fromUtf8(c.key), QString::fromUtf8(c.defaultText));
        // Compared as UTF-8 strings, so that a failure prints readable text.
        EXPECT_EQ(got.toStdString(), c.text[language]);
    }
}

// The accented key needs case folding beyond ASCII, which SQLite's own NOCASE does not do. The key
// "exit%" would find "exitprogram" if it were used as a LIKE pattern, and "exitprogra" guards
// against matching by prefix. The last case shows that "%%" is reduced to "%" even when no
// arguments are given.
INSTANTIATE_TEST_SUITE_P(
    Keys, Lookup,
    ::testing::Values(
        LookupCase{"found", "exitprogram", "Exit", {"Exit from program", "Uscire dal programma", "Quitter le programme"}},
        LookupCase{"otherLetterCase", "EXITProgram", "Exit", {"Exit from program", "Uscire dal programma", "Quitter le programme"}},
        LookupCase{"accentedKeyOtherCase", "CITTÀ", "x", {"City", "Città", "Ville"}},
        LookupCase{"nullTextGivesDefault", "onlyEnglish", "Default", {"Only English", "Default", "Default"}},
        LookupCase{"emptyTextIsUsed", "emptyText", "Default", {"Empty elsewhere", "", ""}},
        LookupCase{"excludedKeyGivesDefault", "excluded", "Default", {"Default", "Default", "Default"}},
        LookupCase{"keyCharactersAreLiteral", "frmX!a.b(1):2", "d", {"Odd key", "Chiave strana", "Clé bizarre"}},
        LookupCase{"noPatternMatching", "exit%", "d", {"d", "d", "d"}},
        LookupCase{"noPrefixMatching", "exitprogra", "d", {"d", "d", "d"}},
        LookupCase{"unknownKey", "nowhere", "Nowhere", {"Nowhere", "Nowhere", "Nowhere"}},
        LookupCase{"percentReduced", "full", "d", {"100% full", "100% pieno", "100% plein"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LanguageDb, FillsPlaceholdersOfTheTranslatedText)
{
    auto lm = create(writeFixture());
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->TranslateString("fileparamnotfound", "File %1% missing or invalid", {"Meas.ini"}),
              "File Meas.ini mancante o non valido");
    // The key variable receives the text before "%%" is reduced.
    QString s = QStringLiteral("progress");
    // This overload takes the key from the variable and writes the text back into it. "%1%%%
    // fatto" with 50 first becomes "50%% fatto", which the variable keeps, and then "50% fatto",
    // which is returned.
    EXPECT_EQ(lm->TranslateString(&s, "d", {50}), "50% fatto");
    EXPECT_EQ(s, "50%% fatto");
}

TEST_F(LanguageDb, TranslateStringCanBeCalledByName)
{
    auto lm = create(writeFixture());
    lm->setLanguageIndex(2);
    QString text;
    // The call is resolved at run time by name and argument types, so it depends on the method
    // being registered with Qt's meta-object system with two QString parameters. It returns false
    // if there is no match, which the compiler could not tell.
    ASSERT_TRUE(QMetaObject::invokeMethod(lm.get(), "TranslateString", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, text),
                                          Q_ARG(QString, QStringLiteral("exitprogram")),
                                          Q_ARG(QString, QStringLiteral("Exit from program"))));
    EXPECT_EQ(text, "Quitter le programme");
}

TEST_F(LanguageDb, WithoutExclusionsTableNothingIsExcluded)
{
    // A database without the exclusions table is a valid one: no message is shown, and the key
    // that the other tests find excluded is translated.
    auto lm = create(writeFixture(false));
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->TranslateString("excluded", "Default"), "Escluso");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// An index to set, the index expected to be read back, and the text that proves which language is
// really in use.
struct IndexCase {
    int put;
    int stored;
    const char *exitText;
};

class LanguageIndexBounds : public LanguageDb, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(LanguageIndexBounds, OutOfRangeSelectsTheFirstLanguage)
{
    auto lm = create(writeFixture());
    // Starts from French, so that an index which is merely ignored, leaving 2, can be told from
    // one that selects the first language, giving 0.
    lm->setLanguageIndex(2);
    lm->setLanguageIndex(GetParam().put);
    EXPECT_EQ(lm->LanguageIndex(), GetParam().stored);
    EXPECT_EQ(lm->TranslateString("exitprogram", "d").toStdString(), GetParam().exitText);
}

// With three languages 0 to 2 are valid; 3 is the first index beyond the end and -1 the first
// before the start.
INSTANTIATE_TEST_SUITE_P(Indexes, LanguageIndexBounds,
                         ::testing::Values(IndexCase{1, 1, "Uscire dal programma"},
                                           IndexCase{2, 2, "Quitter le programme"},
                                           IndexCase{0, 0, "Exit from program"},
                                           IndexCase{3, 0, "Exit from program"},
                                           IndexCase{40, 0, "Exit from program"},
                                           IndexCase{-1, 0, "Exit from program"},
                                           IndexCase{-7, 0, "Exit from program"}));

TEST_F(LanguageDb, ColumnNamesNeverReachTheStatements)
{
    // One name has a blank; the other has a double quote, which would end a quoted identifier,
    // followed by SQL that would drop the table. Both languages must still be selectable, and
    // their names are reported as they stand.
    const QStringList columns = {"Key", "English", "Ital iano",
                                 "Fr\"ench FROM Languages; DROP TABLE Languages; --"};
    const QString path = writeLanguageDb(folder.file("Language.mdb"), columns,
                                         {{"exitprogram", "Exit", "Esci", "Quitter"}});
    auto lm = create(path);
    EXPECT_EQ(lm->Language(1), "Ital iano");
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->TranslateString("exitprogram", "d"), "Esci");
    lm->setLanguageIndex(2);
    EXPECT_EQ(lm->LanguageIndex(), 2);
    EXPECT_EQ(lm->TranslateString("exitprogram", "d"), "Quitter");
    // The row is still there, so selecting the language did not run the DROP TABLE inside its
    // name.
    EXPECT_EQ(readLanguageRows(path).size(), 1);
}

// A way to leave something unusable at the database path, with the one message it must lead to.
struct BrokenCase {
    const char *name;
    std::function<void(const QString &)> make; // makes the file at the path, or not
    const char *message;
};

class BrokenDatabase : public LanguageDb, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDatabase, ShowsOneMessageAndThenGivesEveryDefault)
{
    const BrokenCase &c = GetParam();
    const QString path = folder.file("Language.mdb");
    c.make(path);
    // Scripted before the manager is created, because the message is shown during creation.
    dialogs.expectMessage(Answer::Ok);
    auto lm = create(path);
    // Stops here if no message was shown, since the next lines read the first one.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text.toStdString(), c.message);
    EXPECT_EQ(dialogs.messages()[0].buttons, platform::Buttons::Ok);

    EXPECT_FALSE(lm->CanChangeLanguage());
    EXPECT_EQ(lm->LanguageCount(), 0);
    EXPECT_EQ(lm->Language(0), "");
    EXPECT_EQ(lm->DatabaseName(), "");
    EXPECT_EQ(lm->TranslateString("exitprogram", "Exit from program"), "Exit from program");
    // The default goes through the same placeholder filling as a translated text, also without a
    // database.
    EXPECT_EQ(lm->TranslateString("fileparamnotfound", "File %1% missing", {"Meas.ini"}),
              "File Meas.ini missing");
    // With no languages no index is in range, so 1 falls back to 0.
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->LanguageIndex(), 0);
    // Collecting has nowhere to write here; the lookup must still give the default and show no
    // further message.
    lm->setMakeDB(true);
    EXPECT_EQ(lm->TranslateString("newKey", "New"), "New");

    // Walking a window without a database leaves its texts as they are.
    QWidget window;
    window.setObjectName("frmX");
    window.setWindowTitle("Caption");
    lm->Translate(&window);
    EXPECT_EQ(window.windowTitle(), "Caption");
    EXPECT_EQ(dialogs.messages().size(), 1);
}

// A folder at the path counts as a missing file. Something that exists but cannot be read as a
// language database gives the second message, whether the file has no SQLite format or lacks the
// Languages table.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDatabase,
    ::testing::Values(
        BrokenCase{"missing", [](const QString &) {}, "Cannot find languages database."},
        BrokenCase{"folder", [](const QString &p) { QDir().mkpath(p); }, "Cannot find languages database."},
        BrokenCase{"notADatabase",
                   [](const QString &p) {
                       QFile f(p);
                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       // SQLite does not read a file's content when opening it, so such a file is
                       // noticed at the first statement and not at opening.
                       f.write(QByteArray(4096, 'x'));
                   },
                   "Error reading languages database."},
        BrokenCase{"noLanguagesTable",
                   [](const QString &p) { runSql(p, "CREATE TABLE Other (Key TEXT, English TEXT)"); },
                   "Error reading languages database."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LanguageDb, KeyCollectingModeAddsAMissingKeyWithItsEnglishDefault)
{
    const QString path = writeFixture();
    auto lm = create(path);
    // Italian is selected on purpose: the default must go into the English column whatever
    // language is in use.
    lm->setLanguageIndex(1);
    lm->setMakeDB(true);
    EXPECT_EQ(lm->TranslateString("newKey", "New default"), "New default");
    // The same key in other letter case gets this call's own default, because the Italian text is
    // NULL, but must not add a second row.
    EXPECT_EQ(lm->TranslateString("NEWKEY", "Other default"), "Other default");

    QList<QVariantList> added;
    // Compares without regard to case, so that a second row spelled "NEWKEY" would be counted too.
    for (const QVariantList &row : readLanguageRows(path))
        if (row.value(0).toString().compare("newKey", Qt::CaseInsensitive) == 0)
            added << row;
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].value(0), "newKey");
    EXPECT_EQ(added[0].value(1), "New default");
    // The other languages must stay NULL and not empty, as an empty text would be shown in place
    // of the default.
    EXPECT_TRUE(added[0].value(2).isNull());
    EXPECT_TRUE(added[0].value(3).isNull());

    // Found from then on: in English its text, elsewhere still the default.
    lm->setLanguageIndex(0);
    EXPECT_EQ(lm->TranslateString("newkey", "Changed default"), "New default");

    // Off again: nothing more is added.
    lm->setMakeDB(false);
    EXPECT_EQ(lm->TranslateString("notAdded", "x"), "x");
    EXPECT_EQ(readLanguageRows(path).size(), fixtureRows().size() + 1);
}

// Lookups of another thread (the errors a transfer's storage words on its
// worker) while the language changes again and again: each gives the whole
// text of one language, never a text torn or freed under it.
TEST_F(LanguageDb, LookupsOfAnotherThreadWhileTheLanguageChangesGiveWholeTexts)
{
    const QString path = writeFixture();
    auto lm = create(path);
    // The texts with the placeholder filled, in the order of the language indexes; a mixture of
    // two languages equals none of them.
    const QStringList whole = {"File x missing or invalid", "File x mancante o non valido",
                               "Fichier x manquant ou invalide"};
    std::atomic<bool> changing{true};
    // This list and the counter below are not atomic: the worker alone touches them until it is
    // joined.
    QStringList torn;
    int lookups = 0;
    std::thread worker([&] {
        // Looks up for as long as the language changes, and at least 1000 times in case the
        // changes end before the worker gets going.
        while (changing || lookups < 1000) {
            const QString text = lm->TranslateString("fileparamnotfound", "d", {"x"});
            if (!whole.contains(text))
                torn << text;
            ++lookups;
        }
    });
    // The changes run through 1, 2, 0 and so on. The last one is 300, and 300 % 3 is 0, so the
    // manager ends in English.
    for (int change = 1; change <= 300; ++change)
        lm->setLanguageIndex(change % 3);
    changing = false;
    worker.join();
    // The message is built only when the check fails, so first() is not called on an empty list.
    EXPECT_TRUE(torn.isEmpty()) << torn.first().toStdString();
    EXPECT_EQ(lm->LanguageIndex(), 0);
    EXPECT_EQ(lm->TranslateString("fileparamnotfound", "d", {"x"}), whole[0]);
}

// A key first looked up on another thread (a database error worded by the
// storage of a transfer) is added by the manager's own thread, whose
// connection it is, once, however often it was asked meanwhile; the lookups
// give the default meanwhile.
TEST_F(LanguageDb, KeyCollectingModeAddsAKeyAskedOnAnotherThreadOnTheManagersThread)
{
    const QString path = writeFixture();
    auto lm = create(path);
    lm->setMakeDB(true);
    QStringList texts;
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            texts << lm->TranslateString("newKey", "New %1%", {i});
    });
    // This thread handles no events while it waits here, so a lookup that waited for the manager's
    // thread to add the key would never return.
    other.join();
    EXPECT_EQ(texts, (QStringList{"New 0", "New 1", "New 2"}));

    // Counts rows holding the default as a template, "New %1%", and not with an argument filled
    // in, such as "New 0".
    const auto added = [&] {
        int rows = 0;
        for (const QVariantList &row : readLanguageRows(path))
            if (row.value(0) == "newKey" && row.value(1) == "New %1%")
                ++rows;
        return rows;
    };
    // The row is added when this thread, the manager's own, handles its events, so they are run
    // until it appears, for ten seconds at most.
    ASSERT_TRUE(runEventsUntil([&] { return added() > 0; }, 10000));
    // Delivers whatever is still queued, so that a second request to add the key would have taken
    // effect before the rows are counted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(added(), 1);
    EXPECT_EQ(readLanguageRows(path).size(), fixtureRows().size() + 1);
    EXPECT_EQ(lm->TranslateString("newkey", "Changed"), "New %1%");

    // The manager's thread keeps its connection: another language loads,
    // and a key asked there is added at once.
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->TranslateString("exitprogram", "d"), "Uscire dal programma");
    EXPECT_EQ(lm->TranslateString("otherKey", "Other"), "Other");
    EXPECT_EQ(readLanguageRows(path).size(), fixtureRows().size() + 2);
}

TEST_F(LanguageDb, KeyCollectingModeAddsNeitherExcludedNorKnownKeys)
{
    const QString path = writeFixture();
    auto lm = create(path);
    lm->setMakeDB(true);
    // The key "onlyEnglish" has no French text and gives the default, yet it has a row. Collecting
    // therefore depends on whether the key is known, not on whether a text was found.
    lm->setLanguageIndex(2);
    EXPECT_EQ(lm->TranslateString("excluded", "d"), "d");
    EXPECT_EQ(lm->TranslateString("onlyEnglish", "d"), "d");
    EXPECT_EQ(readLanguageRows(path).size(), fixtureRows().size());
}

TEST_F(LanguageDb, AFailingInsertGivesTheDefault)
{
    const QString path = writeFixture();
    // The trigger aborts each insert into the table while reads go on working, so a failure is
    // produced in the collecting step alone.
    runSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON Languages BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto lm = create(path);
    lm->setMakeDB(true);
    lm->setLanguageIndex(1);
    EXPECT_EQ(lm->TranslateString("newKey", "New %1%", {"x"}), "New x");
    // Asking again for a key that could not be added is harmless: the default comes back once
    // more.
    EXPECT_EQ(lm->TranslateString("newKey", "New"), "New");
    // The failed insert leaves the lookups of known keys working.
    EXPECT_EQ(lm->TranslateString("exitprogram", "d"), "Uscire dal programma");
    EXPECT_EQ(readLanguageRows(path).size(), fixtureRows().size());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(LanguageDb, TheFileIsWrittenOnlyInKeyCollectingMode)
{
    const QString path = writeFixture();
    auto lm = create(path);
    const QList<int> readOnly = openModes(path);
    // Without a descriptor the loop below would check nothing and pass.
    ASSERT_FALSE(readOnly.isEmpty());
    for (int mode : readOnly)
        EXPECT_EQ(mode, O_RDONLY);

    lm->setMakeDB(true);
    // The lookup of an unknown key gives the manager something to write, which needs a connection
    // open for writing.
    lm->TranslateString("newKey", "New");
    const QList<int> writable = openModes(path);
    ASSERT_FALSE(writable.isEmpty());
    EXPECT_TRUE(writable.contains(O_RDWR));
    EXPECT_EQ(readLanguageRows(path).size(), fixtureRows().size() + 1);
}

TEST_F(LanguageDb, EveryManagerHasItsOwnConnection)
{
    const QString path = writeFixture();
    auto italian = create(path);
    auto french = create(path);
    italian->setLanguageIndex(1);
    french->setLanguageIndex(2);
    EXPECT_EQ(italian->TranslateString("exitprogram", "d"), "Uscire dal programma");
    EXPECT_EQ(french->TranslateString("exitprogram", "d"), "Quitter le programme");

    // Ends this manager's use of the database while the object lives on: its lookups give
    // defaults, and the other manager on the same file is not disturbed.
    italian->Class_Terminate();
    EXPECT_EQ(italian->TranslateString("exitprogram", "d"), "d");
    EXPECT_FALSE(italian->CanChangeLanguage());
    EXPECT_EQ(french->TranslateString("exitprogram", "d"), "Quitter le programme");
    // Destroying a manager that was already terminated must also leave the other one alone.
    italian.reset();
    // A change of language after that shows that the second manager can still load texts and not
    // just repeat those it had.
    french->setLanguageIndex(1);
    EXPECT_EQ(french->TranslateString("exitprogram", "d"), "Uscire dal programma");
}
