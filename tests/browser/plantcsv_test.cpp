#include "browser/frmimportstatus.h"
#include "browser/plantcsv.h"
#include "tests/browser/selector_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/disk_conditions.h"
#include "tests/support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStringEncoder>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CsvFormat, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    const QList<QPair<QString, QString>> cases = {
        {"plain", "plain"},
        {"", ""},
        {"D'Amico", "D'Amico"},
        {"Café", "Café"},
        {"A;B", "\"A;B\""},
        {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
        {"Two\nlines", "\"Two\nlines\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto &[value, written] : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(CsvField(value), written);
    }
    EXPECT_EQ(CsvLine({"P1", QVariant(), "x;y", 5}), "P1;;\"x;y\";5");
}

// A record as one text: its fields joined by "|", "BROKEN " before a record
// whose quote is not closed.
QStringList shown(const QList<CsvRecord> &records)
{
    QStringList out;
    for (const CsvRecord &r : records)
        out << (r.brokenQuote ? QStringLiteral("BROKEN ") : QString()) + r.fields.join(QLatin1Char('|'));
    return out;
}

TEST(CsvFormat, RecordsSplitAtSeparatorsOutsideQuotes)
{
    struct Case {
        const char *name;
        QString text;
        QStringList records;
    };
    const QList<Case> cases = {
        {"plain lines, CR LF and LF", "a;b\r\nc;d\n", {"a|b", "c|d"}},
        {"empty fields and a trailing separator", "a;;b;\r\n", {"a||b|"}},
        {"empty lines are skipped", "\r\n\r\na\r\n\n\nb", {"a", "b"}},
        {"quoted separator, quote and line break",
         "\"x;y\";\"say \"\"hi\"\"\";\"one\r\ntwo\"\r\nnext",
         {"x;y|say \"hi\"|one\r\ntwo", "next"}},
        {"quotes inside an unquoted field stay as they are", "12\" pipe;a\"b", {"12\" pipe|a\"b"}},
        {"a line of separators only", ";;", {"||"}},
        {"a quoted last field at the end of the text", "a;\"b\"", {"a|b"}},
        // A quote that never closes breaks its record only: reading goes on
        // with the next line.
        {"an unclosed quote at the end", "a;b\r\nc;\"open;end", {"a|b", "BROKEN c"}},
        {"an unclosed quote before good lines", "P1;\"Bar;x\r\nP2;y\r\nP3;z\r\n",
         {"BROKEN P1", "P2|y", "P3|z"}},
        {"a quote closed by a later line's quote", "P1;\"Bar;x\r\nP2;\"y\";z\r\n",
         {"BROKEN P1", "P2|y|z"}},
        {"text after a closing quote", "\"Da Mario\" Trattoria;x\r\nP2;y",
         {"BROKEN \"Da Mario\" Trattoria", "P2|y"}},
        {"a broken first field keeps its text", "\"open\r\nP2", {"BROKEN \"open", "P2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(ParseCsvRecords(c.text)), c.records);
    }
}

TEST(CsvFormat, TextIsReadByItsMarkElseAsUtf8ElseAsWindows1252)
{
    auto utf16 = [](const QString &text, bool bigEndian) {
        QStringEncoder enc(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                           QStringEncoder::Flag::WriteBom);
        return QByteArray(enc.encode(text));
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
        QString encoding;
        int firstInvalidLine;
    };
    const QList<Case> cases = {
        {"UTF-8", QString("P1;Città €\r\n").toUtf8(), "P1;Città €\r\n", "UTF-8", 0},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + QString("Città").toUtf8(), "Città",
         "UTF-8", 0},
        {"UTF-16 little-endian", utf16("P1;Città\r\n", false), "P1;Città\r\n", "UTF-16", 0},
        {"UTF-16 big-endian", utf16("P1;Città\r\n", true), "P1;Città\r\n", "UTF-16", 0},
        // "Città;€ 5;œ" in the Windows code page.
        {"Windows-1252", QByteArray("Citt\xE0;\x80 5;\x9C"), "Città;€ 5;œ", "Windows-1252", 1},
        // One line in the code page makes the whole file the code page's.
        {"mixed", QString("A;Città\r\n").toUtf8() + QByteArray("B;Forl\xEC\r\n"),
         QString::fromUtf8("A;Citt\xC3\x83\xC2\xA0\r\nB;Forlì\r\n"), "Windows-1252", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvText decoded = DecodeCsvText(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.firstInvalidLine, c.firstInvalidLine);
    }
}

class PlantCsv : public Selector {
protected:
    QStringList plantRows()
    {
        QStringList out;
        QSqlQuery q = gDB.exec("SELECT * FROM tabPlants ORDER BY rowid");
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 12; ++i)
                fields << q.value(i).toString();
            out << fields.join(QChar(0x1F));
        }
        return out;
    }
    // Runs the import and returns the log shown in the status window (its
    // counts in summary); the window's Close button closes it.
    QString importFile(frmAnalysisSel &w, const QString &path)
    {
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path);
        QString log;
        summary.clear();
        whenModal([&log, this](QWidget *m) {
            auto *status = qobject_cast<frmImportStatus *>(m);
            if (status) {
                log = status->log();
                summary = status->summary();
            }
            auto *close = m->findChild<QPushButton *>("cmdClose");
            EXPECT_NE(close, nullptr);
            if (close)
                close->click();
            EXPECT_FALSE(m->isVisible());
            m->close();
        });
        w.ImportClients();
        EXPECT_EQ(dialogs.fileRequests().value(0).title, "Choose a file name");
        EXPECT_EQ(dialogs.fileRequests().value(0).filters.value(0).Description, "CSV File (*.csv)");
        return log;
    }
    // Runs the import with the file dialog and the messages the test
    // scripted; true when it showed the import's log (which is closed).
    static bool importShowsALog(frmAnalysisSel &w)
    {
        bool shown = false;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                shown = true;
                m->close();
            }
        });
        closer.start();
        w.ImportClients();
        return shown;
    }
    QString summary;
};

TEST_F(PlantCsv, ExportAllThenImportRecreatesAwkwardPlantsFieldForField)
{
    gDB.exec("INSERT INTO tabPlants VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {"D'Amico; \"Bar\"", "Trattoria \"Da Mario\"", "Via dell'Orso 3\nScala B",
              "Forlì", "0543;123", "", "Short", "", "Città", "note\r\nmore", "47121", "FC"});
    addPlant("P2", "Plain");
    const QStringList before = plantRows();
    frmAnalysisSel &w = open();
    const QString file = folder.file("all.csv");
    {
        ScriptedDialogs dialogs;
        dialogs.expectSaveFile(file);
        w.ExportAllClientToCSV();
        EXPECT_TRUE(dialogs.fileRequests().at(0).initialFolder.endsWith("Plants"));
    }
    const QByteArray bytes = readFile(file);
    EXPECT_TRUE(bytes.endsWith("P2;Plain;;;;;;;;;;\r\n"));
    EXPECT_TRUE(bytes.contains(QString("Forlì").toUtf8()));

    gDB.exec("DELETE FROM tabPlants");
    const QString log = importFile(w, file);
    EXPECT_EQ(log, "The file is read as UTF-8.\r\nD'Amico; \"Bar\"     ok\r\nP2     ok\r\n");
    EXPECT_EQ(plantRows(), before);
    // The selector shows the imported plants.
    EXPECT_EQ(w.plantsGrid()->model()->rowCount(), 2);
    EXPECT_EQ(w.treeModel().rowCount(), 2);

    EXPECT_EQ(summary, "Added: 2     Failed: 0");

    // The same file again adds nothing.
    const QString again = importFile(w, file);
    EXPECT_EQ(again.count("failed"), 2);
    EXPECT_EQ(summary, "Added: 0     Failed: 2");
    EXPECT_EQ(count("tabPlants"), 2);
}

TEST_F(PlantCsv, BadLinesFailWithTheirReasonAndTheOthersGoIn)
{
    addPlant("TAKEN");
    const QString file = folder.write(
        "mixed.csv", QString("GOOD1;Rossi;;;;;;;;;;\r\n"
                             "SHORT;Only two\r\n"
                             "\r\n"
                             "LONG;a;b;c;d;e;f;g;h;i;j;k;l\r\n"
                             ";no id;;;;;;;;;;\r\n"
                             "   ;blank id;;;;;;;;;;\r\n"
                             "P\t1;tab in the id;;;;;;;;;;\r\n"
                             "TAKEN;again;;;;;;;;;;\r\n"
                             "OPEN;\"Bar Sport;;;;;;;;;;\r\n"
                             "GOOD2;Bianchi;;;;;;;;;;\r\n"
                             "MULTI;\"Via Roma 1\r\nScala B\";;;;;;;;;;\r\n"
                             "GOOD3;\"Verdi\";;;;;;;;;;\r\n"
                             "LAST;\"never closed;;;;;;;;;;\r\n")
                         .toUtf8());
    frmAnalysisSel &w = open();
    const QStringList log = importFile(w, file).split("\r\n", Qt::SkipEmptyParts);
    const QStringList expected = {
        "The file is read as UTF-8.",
        "GOOD1     ok",
        "SHORT     ok",
        "LONG     failed     13 fields instead of 12",
        "     failed     The ID is empty",
        "        failed     The ID is empty",
        "P\uFFFD1     failed     The ID holds a control character",
        "TAKEN     failed     The ID is already in the database",
        "OPEN     failed     A quoted field is not closed",
        "GOOD2     ok",
        "MULTI     ok",
        "GOOD3     ok",
        "LAST     failed     A quoted field is not closed",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(summary, "Added: 5     Failed: 7");
    EXPECT_EQ(gDB.value("SELECT group_concat(id, ',') FROM (SELECT \"Plant ID\" AS id "
                        "FROM tabPlants ORDER BY rowid)")
                  .toString(),
              "TAKEN,GOOD1,SHORT,GOOD2,MULTI,GOOD3");
    // A shorter line: the ID and the name, the other columns empty.
    EXPECT_EQ(gDB.value("SELECT \"Name\" || '|' || \"Address\" || '|' || \"PV\" FROM tabPlants "
                        "WHERE \"Plant ID\" = 'SHORT'")
                  .toString(),
              "Only two||");
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'TAKEN'").toString(), "");
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'MULTI'").toString(),
              "Via Roma 1\r\nScala B");
}

TEST_F(PlantCsv, TheLogSaysHowTheFileWasRead)
{
    auto utf16 = [](const QString &text, bool bigEndian, bool mark) {
        QStringEncoder enc(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                           mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(enc.encode(text));
    };
    const QString plant = QStringLiteral("P1;Caffè €;;Forlì;;;;;;;;\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        QString log;
        QString storedName; // empty: nothing stored
    };
    const QList<Case> cases = {
        {"UTF-8", plant.toUtf8(), "The file is read as UTF-8.\r\nP1     ok\r\n", "Caffè €"},
        {"UTF-16 with its mark", utf16(plant, false, true),
         "The file is read as UTF-16.\r\nP1     ok\r\n", "Caffè €"},
        {"UTF-16 big-endian with its mark", utf16(plant, true, true),
         "The file is read as UTF-16.\r\nP1     ok\r\n", "Caffè €"},
        {"an older installation's code page", QByteArray("P1;Caff\xE8 \x80;;Forl\xEC;;;;;;;;\r\n"),
         "The file is not valid UTF-8 (line 1): it is read as Windows-1252.\r\nP1     ok\r\n",
         "Caffè €"},
        // The first line is UTF-8, the second is not: the file is the code
        // page's, and the log says so and where.
        {"one line in the code page", QString("P1;Città;;;;;;;;;;\r\n").toUtf8()
                                          + QByteArray("P2;Forl\xEC;;;;;;;;;;\r\n"),
         "The file is not valid UTF-8 (line 2): it is read as Windows-1252.\r\nP1     ok\r\n"
         "P2     ok\r\n",
         QString::fromUtf8("Citt\xC3\x83\xC2\xA0")},
        // Without its mark UTF-16 reads as text with NULs: no such ID goes in.
        {"UTF-16 without its mark", utf16(QStringLiteral("P1;Rossi;;;;;;;;;;"), false, false),
         "The file is read as UTF-8.\r\nP\uFFFD1\uFFFD     failed     The ID holds a control "
         "character\r\n",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gDB.exec("DELETE FROM tabPlants");
        frmAnalysisSel &w = open();
        EXPECT_EQ(importFile(w, folder.write("file.csv", c.bytes)), c.log);
        EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants ORDER BY rowid").toString(), c.storedName);
    }
}

TEST_F(PlantCsv, SelectedExportWritesTheCurrentPlantOnly)
{
    addPlant("P1", "One");
    addPlant("P2", "Two; \"2\"");
    frmAnalysisSel &w = open();
    clickRow(w.plantsGrid(), 1);
    const QString file = folder.file("one.csv");
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(file);
    w.ExportClientToCSV();
    EXPECT_EQ(readFile(file), "P2;\"Two; \"\"2\"\"\";;;;;;;;;;\r\n");

    // An existing file is replaced only after the user agrees.
    dialogs.expectSaveFile(file);
    dialogs.expectMessage(platform::Answer::No, "File Already Exist");
    clickRow(w.plantsGrid(), 0);
    w.ExportClientToCSV();
    EXPECT_EQ(readFile(file), "P2;\"Two; \"\"2\"\"\";;;;;;;;;;\r\n");
}

// A name chosen in the plant list's file dialogs that is one of the
// program's database files is refused: an export would replace it, and even
// the import's read of it would drop the locks the engine holds on it.
TEST_F(PlantCsv, NoDatabaseFileOfTheProgramIsReadOrWritten)
{
    addPlant("P1");
    frmAnalysisSel &w = open();
    gDB.useWriteAheadLog();
    const QString gas = folder.file("Gas.mdb");
    const QString before = fileStamp(gas);
    ScriptedDialogs dialogs;
    const struct {
        const char *command;
        bool opens;
        std::function<void()> run;
    } commands[] = {{"import", true, [&] { w.ImportClients(); }},
                    {"export all", false, [&] { w.ExportAllClientToCSV(); }},
                    {"export one", false, [&] { w.ExportClientToCSV(); }}};
    for (const auto &c : commands)
        for (const char *name : {"Gas.mdb", "Language.mdb", "Gas.mdb-shm"}) {
            SCOPED_TRACE(std::string(c.command) + " " + name);
            const QString path = folder.file(QString::fromLatin1(name));
            c.opens ? dialogs.expectOpenFile(path) : dialogs.expectSaveFile(path);
            dialogs.expectMessage(platform::Answer::Ok, "is a database file of the program");
            c.run();
            EXPECT_EQ(dialogs.messages().size(), 1);
            dialogs.clear();
            EXPECT_TRUE(ThisProcessHoldsTheLockOn(gas));
        }
    EXPECT_EQ(fileStamp(gas).toStdString(), before.toStdString());
    EXPECT_EQ(count("tabPlants"), 1);
    // A plant list of its own is imported, and the hold stays.
    importFile(w, folder.write("Plants/list.csv", "P2;Two;;;;;;;;;;\r\n"));
    EXPECT_EQ(count("tabPlants"), 2);
    EXPECT_TRUE(ThisProcessHoldsTheLockOn(gas));
}

TEST_F(PlantCsv, CancelledDialogsDoNothing)
{
    addPlant("P1");
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile("");
    w.ImportClients();
    dialogs.expectSaveFile("");
    w.ExportAllClientToCSV();
    dialogs.expectSaveFile("");
    w.ExportClientToCSV();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(count("tabPlants"), 1);
}

// The three file dialogs start in the program's Plants folder, made for
// them when it is missing.
TEST_F(PlantCsv, DialogsStartInThePlantsFolderMadeWhenMissing)
{
    addPlant("P1");
    frmAnalysisSel &w = open();
    const QString plants = QDir(folder.path()).filePath("Plants");
    struct Command {
        const char *name;
        bool opens; // an open dialog, else a save dialog
        std::function<void()> run;
    };
    const Command commands[] = {{"import", true, [&] { w.ImportClients(); }},
                                {"export all", false, [&] { w.ExportAllClientToCSV(); }},
                                {"export selected", false, [&] { w.ExportClientToCSV(); }}};
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        QDir(plants).removeRecursively();
        ScriptedDialogs dialogs;
        if (c.opens)
            dialogs.expectOpenFile("");
        else
            dialogs.expectSaveFile("");
        c.run();
        ASSERT_EQ(dialogs.fileRequests().size(), 1);
        EXPECT_TRUE(QFileInfo(plants).isDir());
        EXPECT_EQ(QDir(dialogs.fileRequests().at(0).initialFolder).canonicalPath(),
                  QDir(plants).canonicalPath());
    }
}

TEST_F(PlantCsv, UnreadableFileIsReportedAndImportsNothing)
{
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile(folder.file("missing.csv"));
    dialogs.expectMessage(platform::Answer::Ok, "missing.csv");
    w.ImportClients();
    EXPECT_EQ(count("tabPlants"), 0);
}

// Lines of a plant file, each a plant of twelve fields.
QByteArray plantLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "P" + QByteArray::number(i) + ";Plant " + QByteArray::number(i) + ";;;;;;;;;;\r\n";
    return text;
}

// Another program that holds Gas.mdb locked, from a thread of its own, and
// lets go of it once the program waits for it: at the program's first try
// that the lock keeps out (the engine's sleep before the next), or at the
// end, when the program never waits.
class LockLetGoWhenWaitedFor {
public:
    LockLetGoWhenWaitedFor(const QString &path, EngineWaits &waits)
        : thread_([this, path] {
              AnotherProgramsLock lock(path);
              held_ = lock.held();
              std::unique_lock<std::mutex> l(mutex_);
              letGo_.wait(l, [this] { return waitedFor_ || ending_; });
              lock.release();
          })
    {
        waits.onWait([this] {
            {
                std::lock_guard<std::mutex> l(mutex_);
                waitedFor_ = true;
            }
            letGo_.notify_all();
        });
    }
    ~LockLetGoWhenWaitedFor()
    {
        {
            std::lock_guard<std::mutex> l(mutex_);
            ending_ = true;
        }
        letGo_.notify_all();
        thread_.join();
    }
    bool held() const { return held_; }

private:
    std::atomic<bool> held_{false};
    std::mutex mutex_;
    std::condition_variable letGo_;
    bool waitedFor_ = false;
    bool ending_ = false;
    std::thread thread_; // last: it starts once the rest is there
};

// The import begins its transaction as a writer, so it waits for another
// program's lock as every writer does: a lock that goes within the wait
// loses no line; one held longer stops the import with the one message of a
// busy database, and nothing of it is stored.
TEST_F(PlantCsv, ImportWaitsForAnotherProgramsLock)
{
    // More plants than one read of the plants grid brings.
    {
        Transaction t(gDB);
        for (int i = 0; i < 600; ++i)
            addPlant(QStringLiteral("Q%1").arg(i));
        t.commit();
    }
    frmAnalysisSel &w = open();
    const QString file = folder.write("plants.csv", plantLines(5));
    {
        EngineWaits waits;
        LockLetGoWhenWaitedFor other(gDB.path(), waits);
        ASSERT_TRUE(runEventsUntil([&] { return other.held(); }, 5000));
        const QString log = importFile(w, file);
        EXPECT_GT(waits.of(QThread::currentThreadId()), 0)
            << "the import did not wait for the lock";
        EXPECT_EQ(log.count("     ok\r\n"), 5) << log.toStdString();
        EXPECT_EQ(summary, "Added: 5     Failed: 0");
    }
    EXPECT_EQ(count("tabPlants"), 605);

    gDB.exec("DELETE FROM tabPlants WHERE \"Plant ID\" LIKE 'P%'");
    AnotherProgramsLock held(gDB.path());
    ASSERT_TRUE(held.held());
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile(file);
    dialogs.expectMessage(platform::Answer::Ok, "Database busy: another program is using Gas.mdb");
    EXPECT_FALSE(importShowsALog(w));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).text.endsWith("In Procedure Public Sub ImportClients()"));
    held.release();
    EXPECT_EQ(count("tabPlants"), 600);
}

// A full disk stops the import with a message that says so; nothing of it
// is stored, and once there is room again the same file imports.
TEST_F(PlantCsv, AFullDiskStopsTheImportSayingSo)
{
    gDB.close();
    SmallDisk disk(folder.file("disk"), 1024 * 1024);
    if (!disk.ready())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString gas = disk.path() + "/Gas.mdb";
    ASSERT_TRUE(QFile::copy(freshDatabase(), gas));
    gDB.open(gas);
    frmAnalysisSel &w = open();
    const QString file = folder.write("plants.csv", plantLines(40));
    ASSERT_TRUE(disk.fill());
    const QByteArray before = readFile(gas);
    {
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(file);
        dialogs.expectMessage(platform::Answer::Ok,
                              "The disk is full: Gas.mdb could not be written. Free some space on "
                              "the disk and try again");
        EXPECT_FALSE(importShowsALog(w));
        EXPECT_EQ(dialogs.messages().size(), 1);
    }
    EXPECT_EQ(count("tabPlants"), 0);
    EXPECT_EQ(readFile(gas), before);

    disk.freeSpace();
    EXPECT_EQ(importFile(w, file).count("     ok\r\n"), 40);
    EXPECT_EQ(count("tabPlants"), 40);
    window.reset();
    gDB.close();
}

// A Gas.mdb nobody may change: the import says so, and stores nothing.
TEST_F(PlantCsv, AReadOnlyDatabaseStopsTheImportSayingSo)
{
    gDB.close();
    const QString gas = folder.file("Gas.mdb");
    const QByteArray before = readFile(gas);
    {
        UnchangeableFile readOnly(gas);
        if (!readOnly.ready())
            GTEST_SKIP() << readOnly.whyNot().toStdString();
        gDB.open(gas);
        frmAnalysisSel &w = open();
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(folder.write("plants.csv", plantLines(3)));
        dialogs.expectMessage(platform::Answer::Ok,
                              "Gas.mdb cannot be written: the file or its folder is read-only. "
                              "Make both writable and try again");
        EXPECT_FALSE(importShowsALog(w));
        EXPECT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(count("tabPlants"), 0);
        window.reset();
        gDB.close();
    }
    EXPECT_EQ(readFile(gas), before);
}

TEST(ImportStatus, ShowsTheWholeLogOfEachImport)
{
    frmImportStatus window;
    QString log;
    for (int i = 0; i < 500; ++i)
        log += QString("PLANT-%1-%2     ok\r\n").arg(i).arg(QString(300, 'x'));
    window.setLog(log);
    EXPECT_EQ(window.log(), log);
    EXPECT_EQ(window.shownText().count('\n'), 500);
    window.setLog("second     ok\r\n");
    EXPECT_EQ(window.shownText(), "second     ok\n");
}

} // namespace
