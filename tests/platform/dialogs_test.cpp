#include "platform/dialogs.h"
#include "tests/support/event_wait.h"
#include "tests/support/open_guard.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the desktop's save dialog as the user does: a message box is read
// and closed; the dialog gets the next step once the step before has had
// its answer (a message box: every step but the last is refused). Whatever
// is still up after ten seconds is closed, so that the test never waits.
QString saveAs(const platform::FileRequest &request,
               const std::vector<std::function<void(QFileDialog &)>> &steps,
               QStringList &messages)
{
    size_t next = 0;
    bool answered = true;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (clock.elapsed() > 10000) {
            ADD_FAILURE() << "a window stayed up: " << modal->metaObject()->className();
            modal->close();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages << box->text();
            answered = true;
            box->accept();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal);
                   dialog && answered && next < steps.size()) {
            answered = false;
            steps[next++](*dialog);
        }
    });
    timer.start();
    return platform::QtDialogService().saveFileName(request);
}

void typeAndSave(QFileDialog &dialog, const QString &typed)
{
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(typed);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
}

// The desktop's dialog reads a name with double quotes as a list of names:
// 'x"/elsewhere/y' would be saved as "y.csv" in another folder. Such a name
// is refused with the message, the dialog stays open for another name.
TEST(FileDialogs, ANameWithADoubleQuoteIsRefusedWhereItIsTyped)
{
    TestFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("here")));
    QDir().mkpath(folder.file(QStringLiteral("elsewhere")));
    platform::FileRequest request;
    request.initialFolder = folder.file(QStringLiteral("here"));
    request.defaultExtension = QStringLiteral("csv");
    request.filters = {{QStringLiteral("*.csv"), QStringLiteral("CSV file (*.csv)")}};
    request.quoteRefusal = QStringLiteral("No double quote in a file name");
    QStringList messages;
    const QString chosen = saveAs(
        request,
        {[&](QFileDialog &d) { typeAndSave(d, "x\"" + folder.file(QStringLiteral("elsewhere/y"))); },
         [](QFileDialog &d) { typeAndSave(d, QStringLiteral("my\"file")); },
         [](QFileDialog &d) { typeAndSave(d, QStringLiteral("measures.csv")); }},
        messages);
    EXPECT_EQ(messages, (QStringList{"No double quote in a file name",
                                     "No double quote in a file name"}));
    EXPECT_EQ(chosen.toStdString(),
              folder.file(QStringLiteral("here/measures.csv")).toStdString());
}

// A folder where the engine keeps a database with its log and its shared
// memory (the program folder): the program's file dialog lists it, each
// file with its type, and opens none of them; it tells the types by the
// names. No native dialog of a platform theme, which would read the files
// in the process too, stands in for it.
TEST(FileDialogs, ListAFolderOfTheEnginesFilesWithoutOpeningOne)
{
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    TestFolder folder;
    const QString gas = folder.file(QStringLiteral("Gas.mdb"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine"));
        db.setDatabaseName(gas);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (x)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    }
    ASSERT_TRUE(QFileInfo::exists(gas + QStringLiteral("-shm")));
    platform::FileRequest request;
    request.initialFolder = folder.path();
    QStringList types;
    QStringList messages;
    {
        OpenGuard guard;
        saveAs(request, {[&](QFileDialog &d) {
                   auto *model = d.findChild<QFileSystemModel *>();
                   ASSERT_NE(model, nullptr);
                   for (const char *name : {"Gas.mdb", "Gas.mdb-wal", "Gas.mdb-shm"}) {
                       const QString path = folder.file(QString::fromLatin1(name));
                       EXPECT_TRUE(runEventsUntil(
                           [&] { return !model->type(model->index(path)).isEmpty(); }, 10000));
                       types << model->type(model->index(path));
                   }
                   QMetaObject::invokeMethod(&d, "reject", Qt::QueuedConnection);
               }},
               messages);
        EXPECT_TRUE(guard.seen().isEmpty());
    }
    EXPECT_EQ(types.size(), 3);
    QSqlDatabase::removeDatabase(QStringLiteral("engine"));
}

} // namespace
