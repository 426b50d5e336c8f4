// The diagnostic text window: saving its text (new file, overwrite asked,
// declined, a folder that cannot be written, a cancelled dialog), copying
// it, its layout, and its one instance.
#include "core/errors.h"
#include "live/service.h"
#include "liveui/frmnotepad.h"
#include "platform/programfolder.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "ui/windows.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

using platform::Answer;

namespace {

// A file that cannot be opened reads as empty bytes, the same as an empty file, so comparing
// contents alone does not tell a missing file from an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test starts with a window that holds the diagnostic text of a table of multiples of 50:
// fifteen lines of 37 characters and a last one of 16. The window is held by a QPointer because a
// test may close it, and the pointer then turns null by itself.
class NotePadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gErr is global. It is set aside and cleared here so that a check of its number sees only
        // what the test caused, and TearDown puts it back.
        savedErr_ = gErr;
        gErr = ErrRecord();
        pad = frmNotePad::instance();
        std::array<qint32, live::kRangeCount> table{};
        for (int i = 0; i < live::kRangeCount; ++i)
            table[size_t(i)] = 50 * i;
        diagnostic = live::diagnosticText(table);
        pad->setNoteText(diagnostic);
    }
    void TearDown() override
    {
        // After a test that closed the window the pointer is null and the delete does nothing.
        // Otherwise the window goes here, so that the next test does not get its text.
        delete pad.data();
        gErr = savedErr_;
    }
    // The file name is scripted before the click, because the click asks for it at once. An empty
    // name plays the cancelled dialog.
    void saveAs(const QString &fileName)
    {
        dialogs.expectSaveFile(fileName);
        pad->Toolbar1_ButtonClick(QStringLiteral("btSaveAs"));
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    QPointer<frmNotePad> pad;
    QString diagnostic;

private:
    ErrRecord savedErr_;
};

TEST_F(NotePadTest, SaveAsWritesTheTextAndOneMoreLineEnd)
{
    const QString path = folder.file(QStringLiteral("diagnostic.txt"));
    saveAs(path);
    const QByteArray bytes = contents(path);
    EXPECT_EQ(bytes, diagnostic.toUtf8() + "\r\n");
    // Splitting at LF leaves the CR on each piece, which is why one is taken off the size below.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 18); // 16 lines, an empty one, nothing after its line end
    for (int n = 0; n < 17; ++n) {
        EXPECT_TRUE(lines[n].endsWith('\r')) << "line " << n + 1;
        EXPECT_EQ(lines[n].size() - 1, n < 15 ? 37 : n == 15 ? 16 : 0) << "line " << n + 1;
    }
    EXPECT_TRUE(lines.last().isEmpty());

    // The dialog: the program folder, the title, the filter for *.txt.
    ASSERT_EQ(dialogs.fileRequests().size(), 1);
    const platform::FileRequest &r = dialogs.fileRequests().first();
    EXPECT_EQ(r.title, "Choose a file name");
    // The folder is handed over with a slash at its end, and no file name is proposed.
    EXPECT_EQ(r.initialFolder, platform::programFolder() + QLatin1Char('/'));
    EXPECT_TRUE(r.fileName.isEmpty());
    ASSERT_EQ(r.filters.size(), 1);
    EXPECT_EQ(r.filters[0].Pattern, "*.txt");
    EXPECT_EQ(r.filters[0].Description, "File (*.txt)");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(gErr.Number, 0);
}

TEST_F(NotePadTest, SaveAsKeepsUnicodeAsUtf8)
{
    pad->setNoteText(QString::fromUtf8("Diagnostica non riuscita: città\r\n"));
    const QString path = folder.file(QStringLiteral("it.txt"));
    saveAs(path);
    // The bytes are spelled out: the accented letter must take two, C3 A0. Latin-1 would write the
    // single byte E0.
    EXPECT_EQ(contents(path), QByteArray("Diagnostica non riuscita: citt\xc3\xa0\r\n\r\n"));
}

TEST_F(NotePadTest, AnExistingFileIsReplacedOnlyOnYes)
{
    const QString path = folder.write(QStringLiteral("old.txt"), "old\r\n");

    dialogs.expectMessage(Answer::No, QStringLiteral("File Already Exist. Do you want to overwrite it ?"));
    saveAs(path);
    EXPECT_EQ(contents(path), "old\r\n");
    EXPECT_EQ(dialogs.messages().size(), 1); // no report of the refusal
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_EQ(dialogs.messages()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::None);

    // The list of messages goes on from the first save, so the count after this one is 2.
    dialogs.expectMessage(Answer::Yes);
    saveAs(path);
    EXPECT_EQ(contents(path), diagnostic.toUtf8() + "\r\n");
    EXPECT_EQ(dialogs.messages().size(), 2);
}

// The function is called directly, without the button, so gErr still holds what it left there. It
// returns false for a refusal as for a failure, and only the number tells them apart.
TEST_F(NotePadTest, WriteTextFileRecordsItsFailures)
{
    // Declined: 354, nothing written.
    const QString existing = folder.write(QStringLiteral("keep.txt"), "keep");
    dialogs.expectMessage(Answer::No);
    EXPECT_FALSE(frmNotePad::WriteTextFile(existing, {QStringLiteral("x")}));
    EXPECT_EQ(gErr.Number, kErrNoMessage);
    EXPECT_EQ(gErr.Description, "Don't Give Message");
    EXPECT_EQ(contents(existing), "keep");
    // Without this the check for a number other than 0 would pass on what the refusal left.
    gErr = ErrRecord();

    // A folder that does not exist.
    EXPECT_FALSE(frmNotePad::WriteTextFile(folder.file(QStringLiteral("none/x.txt")), {QStringLiteral("x")}));
    EXPECT_NE(gErr.Number, 0);
    EXPECT_EQ(gErr.Procedure, "Private Function WriteTextFile");
    gErr = ErrRecord();
}

TEST_F(NotePadTest, SaveIntoAFolderThatCannotBeWrittenIsReported)
{
    // The procedure's name, recorded in gErr by the failed write, is part of the text the user
    // sees.
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Private Function WriteTextFile"));
    saveAs(folder.file(QStringLiteral("no/such/folder/diagnostic.txt")));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::Icon::Critical);
    EXPECT_EQ(gErr.Number, 0); // the report clears the record
    EXPECT_TRUE(pad);
}

TEST_F(NotePadTest, CancelledDialogChangesNothing)
{
    saveAs(QString());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(gErr.Number, 0);
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->noteText(), diagnostic);
}

TEST_F(NotePadTest, CopyPutsTheExactTextWithItsLineEnds)
{
    // A known text goes in first, so that a copy that does nothing cannot pass on what the
    // clipboard held.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    pad->Toolbar1_ButtonClick(QStringLiteral("btCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), diagnostic);
    // Sixteen line ends, not the seventeen of a saved file. QPlainTextEdit gives its text back
    // with a bare LF, so that text unconverted would count none.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 16);
}

TEST_F(NotePadTest, TheTextBoxFillsTheWindowBelowTheToolbar)
{
    pad->show();
    for (const QSize size : {QSize(400, 300), QSize(900, 700), QSize(300, 200)}) {
        pad->resize(size);
        QApplication::processEvents();
        // The box is measured against the size the window really took, so a size the window does
        // not accept does no harm to the checks.
        const QRect box = pad->txtNote()->geometry();
        EXPECT_EQ(box.left(), 0);
        EXPECT_GT(box.top(), 0); // under the toolbar
        EXPECT_EQ(box.width(), pad->width());
        // QRect's bottom is the last row inside it: in a window 300 high the box ends at 299.
        EXPECT_EQ(box.bottom(), pad->height() - 1); // never under the lower edge
    }
}

TEST_F(NotePadTest, OneInstanceInFrontThatCloseDiscards)
{
    EXPECT_EQ(frmNotePad::instance(), pad.data());
    // In front of the program's windows, never above other programs'.
    EXPECT_EQ(pad->windowType(), Qt::Dialog);
    EXPECT_FALSE(pad->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(pad->isModal());
    EXPECT_EQ(pad->windowTitle(), "Diagnostic");
    // The font the text box shows is one of fixed pitch, whatever font the
    // machine put in place of the one asked for.
    const QFontMetrics metrics(pad->txtNote()->font());
    // In a proportional font ten M are wider than ten i, so equal widths mean a fixed pitch.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
              metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM")))
        << QFontInfo(pad->txtNote()->font()).family().toStdString();
    pad->Toolbar1_ButtonClick(QStringLiteral("btUnknown")); // does nothing
    pad->show();
    pad->Toolbar1_ButtonClick(QStringLiteral("btClose"));
    // Closing leaves the deletion as a posted event. It is carried out here, or the pointer would
    // not be null yet.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pad);
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmNotePad")), nullptr);
}

// The dialog starts in the program folder, beside Gas.mdb: a name of one of
// the program's database files is refused, and nothing is written there.
TEST_F(NotePadTest, SaveAsNeverWritesOverADatabaseFileOfTheProgram)
{
    const QString gas = folder.copyFromApp("Gas.mdb");
    for (const char *name : {"Gas.mdb", "Gas.mdb-journal", "Language.mdb"}) {
        SCOPED_TRACE(name);
        const QString path = folder.file(QString::fromLatin1(name));
        const QByteArray before = contents(path);
        dialogs.expectMessage(Answer::Ok, "is a database file of the program");
        saveAs(path);
        // One message means the name was refused outright: for Gas.mdb, which exists, the
        // overwrite question did not come as well.
        EXPECT_EQ(dialogs.messages().size(), 1);
        // Emptied so that the next name's count starts from 0 again.
        dialogs.clear();
        EXPECT_EQ(contents(path), before);
    }
    // The comparison above cannot see an empty file that was newly created, so the journal's
    // existence is checked by itself.
    EXPECT_FALSE(QFile::exists(gas + "-journal"));
}

} // namespace
