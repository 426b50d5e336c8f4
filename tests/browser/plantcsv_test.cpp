#include "browser/frmimportstatus.h"
#include "browser/plantcsv.h"
#include "tests/browser/selector_fixture.h"

#include <QFile>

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

TEST(CsvFormat, RecordsSplitAtSeparatorsOutsideQuotes)
{
    struct Case {
        const char *name;
        QString text;
        QList<QStringList> records;
    };
    const QList<Case> cases = {
        {"plain lines, CR LF and LF", "a;b\r\nc;d\n", {{"a", "b"}, {"c", "d"}}},
        {"empty fields and a trailing separator", "a;;b;\r\n", {{"a", "", "b", ""}}},
        {"empty lines are skipped", "\r\n\r\na\r\n\n\nb", {{"a"}, {"b"}}},
        {"quoted separator, quote and line break",
         "\"x;y\";\"say \"\"hi\"\"\";\"one\r\ntwo\"\r\nnext",
         {{"x;y", "say \"hi\"", "one\r\ntwo"}, {"next"}}},
        {"quotes inside an unquoted field stay as they are", "12\" pipe;a\"b", {{"12\" pipe", "a\"b"}}},
        {"a line of separators only", ";;", {{"", "", ""}}},
        {"an unclosed quote takes the rest", "\"open;end", {{"open;end"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseCsvRecords(c.text), c.records);
    }
}

TEST(CsvFormat, TextIsUtf8OrWindows1252)
{
    EXPECT_EQ(DecodeCsvText(QByteArray("\xEF\xBB\xBF") + QString("Città €").toUtf8()), "Città €");
    // "Città;€ 5;œ" in the Windows code page.
    EXPECT_EQ(DecodeCsvText(QByteArray("Citt\xE0;\x80 5;\x9C")), "Città;€ 5;œ");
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
    // Runs the import and returns the log shown in the status window.
    QString importFile(frmAnalysisSel &w, const QString &path)
    {
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path);
        QString log;
        whenModal([&log](QWidget *m) {
            auto *status = qobject_cast<frmImportStatus *>(m);
            if (status)
                log = status->log();
            m->close();
        });
        w.ImportClients();
        EXPECT_EQ(dialogs.fileRequests().value(0).title, "Choose a file name");
        EXPECT_EQ(dialogs.fileRequests().value(0).filters.value(0).Description, "CSV File (*.csv)");
        return log;
    }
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
    EXPECT_EQ(log, "D'Amico; \"Bar\"     ok\r\nP2     ok\r\n");
    EXPECT_EQ(plantRows(), before);
    // The selector shows the imported plants.
    EXPECT_EQ(w.plantsGrid()->model()->rowCount(), 2);
    EXPECT_EQ(w.treeModel().rowCount(), 2);

    // The same file again adds nothing.
    const QString again = importFile(w, file);
    EXPECT_EQ(again.count("failed"), 2);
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
                             "TAKEN;again;;;;;;;;;;\r\n"
                             "GOOD2;Bianchi;;;;;;;;;;\r\n")
                         .toUtf8());
    frmAnalysisSel &w = open();
    const QStringList log = importFile(w, file).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log.at(0), "GOOD1     ok");
    EXPECT_EQ(log.at(1), "SHORT     failed     2 fields instead of 12");
    EXPECT_EQ(log.at(2), "LONG     failed     13 fields instead of 12");
    EXPECT_EQ(log.at(3), "     failed     The ID is empty");
    EXPECT_EQ(log.at(4), "TAKEN     failed     The ID is already in the database");
    EXPECT_EQ(log.at(5), "GOOD2     ok");
    EXPECT_EQ(gDB.value("SELECT group_concat(id, ',') FROM (SELECT \"Plant ID\" AS id "
                        "FROM tabPlants ORDER BY rowid)")
                  .toString(),
              "TAKEN,GOOD1,GOOD2");
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants WHERE \"Plant ID\" = 'TAKEN'").toString(), "");
}

TEST_F(PlantCsv, FileOfAnOlderInstallationInTheWindowsCodePage)
{
    const QString file =
        folder.write("old.csv", QByteArray("P\xC8;Caff\xE8 \x80;;Forl\xEC;;;;;;;;\r\n"));
    frmAnalysisSel &w = open();
    EXPECT_EQ(importFile(w, file), "PÈ     ok\r\n");
    EXPECT_EQ(gDB.value("SELECT City FROM tabPlants WHERE \"Plant ID\" = 'PÈ'").toString(), "Forlì");
    EXPECT_EQ(gDB.value("SELECT Name FROM tabPlants").toString(), "Caffè €");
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

TEST_F(PlantCsv, UnreadableFileIsReportedAndImportsNothing)
{
    frmAnalysisSel &w = open();
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile(folder.file("missing.csv"));
    dialogs.expectMessage(platform::Answer::Ok, "missing.csv");
    w.ImportClients();
    EXPECT_EQ(count("tabPlants"), 0);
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
