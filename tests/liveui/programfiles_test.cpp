// The program's database files while it runs, as a technician meets them on
// a desktop: a live session stored first, so that Gas.mdb has its log and
// its shared memory beside it; then each file dialog of the program taken
// into the program folder and cancelled, and given the name of a database
// file; the print dialog given Gas.mdb, a link to it and Gas.mdb-shm as the
// file to print into. After each, another program finds the program's locks
// on Gas.mdb and on Gas.mdb-shm still held, and no code of the program but
// the engine opened a file the engine has open (the open guard of the tests,
// on for every case on the desktop). At the end another program reads the
// database, a second live session is stored and the program ends as the
// user ends it: every row is in Gas.mdb, and the file is whole.
#include "browser/frmanalysissel.h"
#include "liveui/frmnotepad.h"
#include "liveui/runtimeoptions.h"
#include "measures/frmmeasures.h"
#include "program/registerwindows.h"
#include "reports/frmprintpreview.h"
#include "reports/registerreports.h"
#include "runtime_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"
#include "tests/support/open_guard.h"
#include "ui/frmMDI.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolBar>

using namespace live;

namespace {

// A box answered by the keys of one of its buttons once the desktop has
// made it the active window, which the keys go to: Enter its default
// button (OK), Escape No, Alt+Y Yes.
void answerBox(QMessageBox *box, QMessageBox::StandardButton button)
{
    EXPECT_TRUE(desktop::makeActive(box));
    desktop::typeKeys(button == QMessageBox::Yes  ? QKeySequence(Qt::ALT | Qt::Key_Y)
                      : button == QMessageBox::No ? QKeySequence(Qt::Key_Escape)
                                                  : QKeySequence(Qt::Key_Return));
}

class ProgramFilesOnX11 : public RuntimeWindowTest {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        RuntimeWindowTest::SetUp();
        gas = folder.file(QStringLiteral("Gas.mdb"));
        gDB.useWriteAheadLog();
        chooseParameters();
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant one')");
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                 "\"InstrumentID\") VALUES ('P1', 'B1', 0, 13)");
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, 11.7, "
                 "0.238, 0.9, 0, 19, 9.59, 1, 1)");
        RegisterProgramWindows();
        frame = new frmMDI;
        frame->show();
        ASSERT_NE(selector(), nullptr);
        ASSERT_TRUE(desktop::makeActive(frame));
        ASSERT_NO_FATAL_FAILURE(storeLiveSession());
        ASSERT_TRUE(QFileInfo::exists(gas + "-wal"));
        ASSERT_TRUE(QFileInfo::exists(gas + "-shm"));
        ASSERT_TRUE(locksHeld());
    }

    void TearDown() override
    {
        if (!desktop::onX11())
            return;
        delete frame;
        RuntimeWindowTest::TearDown();
    }

    static frmAnalysisSel *selector()
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    }

    // A demo acquisition of the live window opened from the selector, on
    // the boiler chosen there, stored as a new analysis.
    void storeLiveSession()
    {
        const int before = tableCount("tabMeasures");
        selector()->button(QStringLiteral("btRuntimeMeasures"))->trigger();
        auto *live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
        ASSERT_NE(live, nullptr);
        GraphOptions o = live->options()->options();
        o.acqType = atDemo;
        live->options()->setOptions(o);
        live->iSwitch_StartStop(true);
        ASSERT_TRUE(live->switchIsOn());
        ASSERT_TRUE(runEventsUntil([&] { return live->session().storedCount() >= 1; }, 20000));
        live->iSwitch_StartStop(false);
        live->session().storage().flush();
        ASSERT_GT(tableCount("tabMeasures"), before);
        // Back to the selector, which reads the new analysis.
        auto *back = live->findChild<QPushButton *>(QStringLiteral("cmdBack"));
        ASSERT_NE(back, nullptr);
        back->click();
        ASSERT_TRUE(
            runEventsUntil([] { return !Windows::loaded(QStringLiteral("frmRuntime")); }, 10000));
    }

    // What another program finds: the program's shared lock on Gas.mdb and
    // its lock of a connected program on Gas.mdb-shm.
    testing::AssertionResult locksHeld() const
    {
        testing::AssertionResult onFile = ThisProcessHoldsTheLockOn(gas);
        if (!onFile)
            return onFile;
        return ThisProcessHoldsTheLockOn(gas + "-shm");
    }

    // Another program reads the database; a second live session is stored;
    // the program ends as the user ends it (Exit from program: Yes). Every
    // row stored is then in Gas.mdb, each measure with its analysis, and
    // the file is whole.
    void theProgramLosesNothing()
    {
        QString read;
        ASSERT_TRUE(AnotherProcessReads(gas, "SELECT COUNT(*) FROM tabMeasures", &read));
        EXPECT_EQ(read.trimmed().toInt(), tableCount("tabMeasures"));
        EXPECT_TRUE(QFileInfo::exists(gas + "-wal")) << "removed by another program's read";
        ASSERT_NO_FATAL_FAILURE(storeLiveSession());
        const int measures = tableCount("tabMeasures");
        const int analyses = tableCount("tabGroups");
        dialogs.expectMessage(platform::Answer::Yes, "Exit from program");
        EXPECT_TRUE(frame->close());
        gDB.close();

        QString integrity;
        int measuresAfter = -1;
        int analysesAfter = -1;
        int orphans = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "after the end");
            db.setDatabaseName(gas);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec("PRAGMA integrity_check");
            integrity = q.next() ? q.value(0).toString() : q.lastError().text();
            if (q.exec("SELECT COUNT(*) FROM tabMeasures") && q.next())
                measuresAfter = q.value(0).toInt();
            if (q.exec("SELECT COUNT(*) FROM tabGroups") && q.next())
                analysesAfter = q.value(0).toInt();
            if (q.exec("SELECT COUNT(*) FROM tabMeasures WHERE \"Group ID\" NOT IN "
                       "(SELECT \"Group ID\" FROM tabGroups)")
                && q.next())
                orphans = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("after the end");
        EXPECT_EQ(integrity.toStdString(), "ok");
        EXPECT_EQ(measuresAfter, measures);
        EXPECT_EQ(analysesAfter, analyses);
        EXPECT_EQ(orphans, 0);
    }

    // The measures window's print preview, File > Print (Ctrl+P): the print
    // dialog set to print into the file; then cancelled if it is still up.
    // The texts of the boxes that came.
    QStringList printInto(const QString &file, bool browse, QMessageBox::StandardButton overwrite,
                          bool *askedOverwrite)
    {
        QStringList boxes;
        int printDialogs = 0;
        desktop::DialogAnswerer answerer([&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxes << box->text();
                if (box->text().contains(QStringLiteral("already exists"))) {
                    *askedOverwrite = true;
                    answerBox(box, overwrite);
                } else {
                    answerBox(box, QMessageBox::Ok);
                }
                return;
            }
            // The keys go to the dialog once the desktop has made it active.
            ASSERT_TRUE(desktop::makeActive(dialog));
            if (qobject_cast<QFileDialog *>(dialog)) { // behind "..."
                EXPECT_TRUE(
                    desktop::goIntoFolder(dialog, folder.path(), {QStringLiteral("Gas.mdb-shm")}));
                EXPECT_TRUE(desktop::enterText(QFileInfo(file).fileName(),
                                               [dialog] { return !dialog->isVisible(); }));
                return;
            }
            if (!qobject_cast<QPrintDialog *>(dialog) || printDialogs++ > 0) {
                EXPECT_TRUE(desktop::cancelDialog(dialog));
                return;
            }
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(field, nullptr);
            if (!field->isEnabled()) { // a printer first: the last entry prints into a file
                desktop::click(dialog->findChild<QComboBox *>(QStringLiteral("printers")));
                desktop::typeKeys(QKeySequence(Qt::Key_End));
                desktop::typeKeys(QKeySequence(Qt::Key_Return));
                ASSERT_TRUE(runEventsUntil([&] { return field->isEnabled(); }, 10000));
            }
            if (browse) {
                desktop::click(dialog->findChild<QAbstractButton *>(QStringLiteral("fileBrowser")));
                return;
            }
            desktop::click(field);
            // Print: the dialog goes, or a box comes.
            const int answered = boxes.size();
            EXPECT_TRUE(desktop::enterText(
                file, [&] { return boxes.size() > answered || !dialog->isVisible(); }));
        });
        const QPointer<frmPrintPreview> preview = openPreview();
        if (!preview)
            return boxes;
        if (!desktop::makeActive(preview)) {
            ADD_FAILURE() << "the print preview is not the active window: "
                          << (preview ? "shown " + std::to_string(preview->isVisible()) : "gone")
                          << ", active "
                          << (QApplication::activeWindow()
                                  ? QApplication::activeWindow()->metaObject()->className()
                                  : "none");
            return boxes;
        }
        desktop::typeKeys(QKeySequence::Print);
        EXPECT_TRUE(runEventsUntil(
            [&] {
                return !QApplication::activeModalWidget() && (!preview || !preview->isPrinting());
            },
            60000));
        if (preview)
            preview->close();
        EXPECT_TRUE(runEventsUntil([&] { return !preview; }, 10000));
        return boxes;
    }

    // The measures window of the analysis the selector stands on.
    frmMeasures *openMeasures()
    {
        if (auto *open =
                qobject_cast<frmMeasures *>(Windows::loaded(QStringLiteral("frmMeasures"))))
            return open;
        QAction *view = selector()->button(QStringLiteral("btViewMeasures"));
        if (!runEventsUntil([&] { return view->isEnabled(); }, 10000)) {
            ADD_FAILURE() << "no analysis to view: " << tableCount("tabGroups") << " analyses";
            return nullptr;
        }
        view->trigger();
        auto *measures =
            qobject_cast<frmMeasures *>(Windows::loaded(QStringLiteral("frmMeasures")));
        if (measures && !runEventsUntil([&] { return !measures->isFilling(); }, 30000))
            ADD_FAILURE() << "the measures window is still filling";
        return measures;
    }

    frmPrintPreview *openPreview()
    {
        frmMeasures *measures = openMeasures();
        if (!measures) {
            ADD_FAILURE() << "no measures window";
            return nullptr;
        }
        measures->buttonClick(QStringLiteral("Print"));
        auto *preview = measures->findChild<frmPrintPreview *>();
        if (!preview || !runEventsUntil([&] { return preview->pageCount() > 0; }, 30000)) {
            ADD_FAILURE() << "no print preview";
            return nullptr;
        }
        return preview;
    }

    QString gas;
    QPointer<frmMDI> frame;
};

// ---- the file dialogs --------------------------------------------------------

struct Chooser {
    const char *name;
    const char *command;
    // The name given in the dialog, and the start of the program's answer.
    const char *databaseName;
    const char *refusal;
};

// Opens the dialog of a chooser through the window the user works in.
void openChooser(const Chooser &c)
{
    const QString command = QString::fromLatin1(c.command);
    if (command.startsWith(QLatin1String("mnu"))) {
        frmMDI::instance()->menuItem(command)->trigger();
        return;
    }
    if (command == QLatin1String("ExportMeasures")) {
        auto *measures =
            qobject_cast<frmMeasures *>(Windows::loaded(QStringLiteral("frmMeasures")));
        ASSERT_NE(measures, nullptr);
        ASSERT_TRUE(runEventsUntil([&] { return !measures->isFilling(); }, 30000));
        measures->buttonClick(command);
        return;
    }
    if (command == QLatin1String("btSaveAs")) {
        frmNotePad *pad = frmNotePad::instance(frmMDI::instance());
        pad->setNoteText(QStringLiteral("Diagnostic"));
        pad->show();
        auto *bar = pad->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        for (QAction *a : bar->actions())
            if (a->objectName() == command || a->text() == QLatin1String("Save As"))
                return a->trigger();
        ADD_FAILURE() << "no Save As";
        return;
    }
    // The snapshot viewer's Load and Save.
    QWidget *snap = Windows::show(kSnapWindow);
    ASSERT_NE(snap, nullptr);
    for (QAction *a : snap->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->actions())
        if (a->text() == command)
            return a->trigger();
    ADD_FAILURE() << "no " << c.command;
}

class FileDialogsOnX11 : public ProgramFilesOnX11, public testing::WithParamInterface<Chooser> {
protected:
    // The chooser's dialog, answered as the user answers it: taken into the
    // program folder, which it lists with the database files beside
    // Gas.mdb, then cancelled (no name) or given a name. The texts of the
    // program's boxes that came; a box asking Yes or No is answered No (the
    // backup a restore offers first), any other with its default button.
    QStringList visit(const QString &name)
    {
        QStringList boxes;
        int fileDialogs = 0;
        desktop::DialogAnswerer answerer([&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                boxes << box->text();
                answerBox(box, box->standardButtons() & QMessageBox::No ? QMessageBox::No
                                                                        : QMessageBox::Ok);
                return;
            }
            if (!qobject_cast<QFileDialog *>(dialog) || fileDialogs++ > 0) {
                ADD_FAILURE() << "another dialog: " << dialog->metaObject()->className();
                dialog->close();
                return;
            }
            // The keys go to the dialog once the desktop has made it active.
            ASSERT_TRUE(desktop::makeActive(dialog));
            EXPECT_TRUE(desktop::goIntoFolder(
                dialog, folder.path(),
                {QStringLiteral("Gas.mdb-wal"), QStringLiteral("Gas.mdb-shm")}));
            if (name.isEmpty())
                EXPECT_TRUE(desktop::cancelDialog(dialog));
            else
                EXPECT_TRUE(desktop::enterText(name, [dialog] { return !dialog->isVisible(); }));
        });
        openChooser(GetParam());
        EXPECT_TRUE(runEventsUntil([] { return !QApplication::activeModalWidget(); }, 30000));
        EXPECT_EQ(fileDialogs, 1);
        return boxes;
    }
};

} // namespace

TEST_P(FileDialogsOnX11, ListTheProgramFolderAndRefuseADatabaseFileWithoutOpeningOne)
{
    const Chooser &c = GetParam();
    if (QByteArray(c.command) == "ExportMeasures") {
        ASSERT_NE(openMeasures(), nullptr);
    }
    const QString before = fileStamp(gas);
    for (const QString &name : {QString(), QString::fromLatin1(c.databaseName)}) {
        SCOPED_TRACE(name.isEmpty() ? std::string("cancelled") : name.toStdString());
        OpenGuard guard;
        const QStringList boxes = visit(name);
        const QStringList seen = guard.seen();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(" | ").toStdString();
        if (name.isEmpty()) {
            EXPECT_TRUE(boxes.filter(QString::fromUtf8(c.refusal)).isEmpty())
                << boxes.join(" | ").toStdString();
        } else {
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_TRUE(boxes.last().startsWith(QString::fromUtf8(c.refusal)))
                << boxes.join(" | ").toStdString();
        }
        EXPECT_TRUE(locksHeld());
    }
    EXPECT_EQ(fileStamp(gas).section(':', 0, 1), before.section(':', 0, 1)) << "the same file";
    theProgramLosesNothing();
}

INSTANTIATE_TEST_SUITE_P(
    OfTheProgram, FileDialogsOnX11,
    testing::Values(
        Chooser{"ImportClient", "mnuImportClient", "Gas.mdb", "Gas.mdb is a database file"},
        Chooser{"ExportClient", "mnuExportClient", "Gas.mdb-shm", "Gas.mdb-shm is a database file"},
        Chooser{"ExportSelected", "mnuExportSelected", "Gas.mdb", "Gas.mdb is a database file"},
        Chooser{"Backup", "mnuMakeBackup", "Gas.mdb",
                "The backup cannot be written over the database in use"},
        Chooser{"Restore", "mnuRestore", "Gas.mdb",
                "The database in use cannot be restored from itself"},
        Chooser{"MeasuresExport", "ExportMeasures", "Gas.mdb-wal",
                "Gas.mdb-wal is a database file"},
        Chooser{"DiagnosticSaveAs", "btSaveAs", "Gas.mdb", "Gas.mdb is a database file"},
        Chooser{"SnapshotLoad", "Load", "Gas.mdb-shm", "Gas.mdb-shm is a database file"},
        Chooser{"SnapshotSave", "Save", "Gas.mdb", "Gas.mdb is a database file"}),
    [](const testing::TestParamInfo<Chooser> &info) { return std::string(info.param.name); });

// ---- the print dialog ----------------------------------------------------------

namespace {

struct PrintTarget {
    const char *name;
    // The file typed as the one to print into, in the program folder; or
    // chosen through the dialog's "..." button.
    const char *file;
    bool browse;
    // The answer to a question whether to overwrite the file, should one come.
    QMessageBox::StandardButton overwrite;
    // Typed by its name alone, in the program started from its folder.
    bool fromTheFolder = false;
};

class PrintIntoAFileOnX11 : public ProgramFilesOnX11,
                            public testing::WithParamInterface<PrintTarget> {};

} // namespace

TEST_P(PrintIntoAFileOnX11, IsRefusedBeforeAnythingOpensADatabaseFile)
{
    const PrintTarget &t = GetParam();
    const QString link = folder.file(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(QFile::link(gas, link));
    const QString target = folder.file(QString::fromLatin1(t.file));
    const QString before = fileStamp(gas);
    const QString startedIn = QDir::currentPath();
    const auto startedThere = qScopeGuard([&] { QDir::setCurrent(startedIn); });
    if (t.fromTheFolder) {
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
    }
    {
        OpenGuard guard;
        bool askedOverwrite = false;
        const QStringList boxes = printInto(t.fromTheFolder ? QString::fromLatin1(t.file) : target,
                                            t.browse, t.overwrite, &askedOverwrite);
        const QStringList seen = guard.seen();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(" | ").toStdString();
        EXPECT_FALSE(askedOverwrite) << "Qt asked about overwriting it: it had opened it";
        EXPECT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
        EXPECT_TRUE(boxes.value(0).startsWith(QFileInfo(target).fileName()
                                              + " is a database file of the program"))
            << boxes.join(" | ").toStdString();
    }
    EXPECT_TRUE(locksHeld());
    EXPECT_EQ(fileStamp(gas), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    theProgramLosesNothing();
}

INSTANTIATE_TEST_SUITE_P(
    ToTheProgramsFiles, PrintIntoAFileOnX11,
    testing::Values(PrintTarget{"GasNo", "Gas.mdb", false, QMessageBox::No},
                    PrintTarget{"GasYes", "Gas.mdb", false, QMessageBox::Yes},
                    PrintTarget{"LinkNo", "Report.pdf", false, QMessageBox::No},
                    PrintTarget{"LinkYes", "Report.pdf", false, QMessageBox::Yes},
                    PrintTarget{"SharedMemoryNo", "Gas.mdb-shm", false, QMessageBox::No},
                    PrintTarget{"SharedMemoryYes", "Gas.mdb-shm", false, QMessageBox::Yes},
                    PrintTarget{"ChosenThroughTheButton", "Gas.mdb-shm", true, QMessageBox::No},
                    PrintTarget{"TypedInTheProgramFolder", "Gas.mdb", false, QMessageBox::No,
                                true}),
    [](const testing::TestParamInfo<PrintTarget> &info) { return std::string(info.param.name); });

// Printing into a file of another name goes on as before, into the program
// folder too: Qt's own question about a file that is there comes (and No
// leaves it as it was), and the file is a PDF of the measures afterwards.
TEST_F(ProgramFilesOnX11, PrintingIntoAnotherFileKeepsWorking)
{
    const QString pdf = folder.file(QStringLiteral("measures.pdf"));
    bool askedOverwrite = false;
    QStringList boxes = printInto(pdf, false, QMessageBox::No, &askedOverwrite);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    printed.close();

    const QString before = fileStamp(pdf);
    boxes = printInto(pdf, false, QMessageBox::No, &askedOverwrite);
    EXPECT_TRUE(askedOverwrite);
    EXPECT_EQ(fileStamp(pdf), before);
    EXPECT_TRUE(locksHeld());
    theProgramLosesNothing();
}
