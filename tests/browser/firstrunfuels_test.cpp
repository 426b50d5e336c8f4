// The default fuels of a user's first run: Fuels.mdb as the build ships it,
// the copy into tabFuels, and the selector's load that runs it.
#include "browser/firstrunfuels.h"
#include "browser/registerbrowser.h"
#include "browser/selectorlinks.h"
#include "core/language.h"
#include "langman/languagemanager.h"
#include "platform/settingsstore.h"
#include "tests/browser/browser_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/frmMDI.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QStringList kTables = {"tabFuelsEng", "tabFuelsIta", "tabFuelsFr"};

// The rows of a table of an SQLite file, read through a connection of their own.
QList<QVariantMap> rowsOf(const QString &file, const QString &table)
{
    QList<QVariantMap> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rowsOf"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open()) << file.toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)))
            << q.lastError().text().toStdString();
        while (q.next()) {
            QVariantMap row;
            for (int c = 0; c < q.record().count(); ++c)
                row.insert(q.record().fieldName(c), q.value(c));
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rowsOf"));
    return rows;
}

QStringList columnsOf(const QString &file, const QString &table)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("columnsOf"));
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        const QSqlRecord r = db.record(table);
        for (int c = 0; c < r.count(); ++c)
            out << r.fieldName(c);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("columnsOf"));
    return out;
}

// Makes an SQLite file from statements.
void makeDatabase(const QString &file, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

const char *const kFuelsTable =
    "CREATE TABLE %1 (\"Fuel number\" INTEGER, \"Fuel name\" TEXT, \"Formula type\" INTEGER, "
    "Park1 REAL, Park2 REAL, Parkl REAL, Parco2max REAL, Parfgj REAL, Parkgross REAL, "
    "Parknet REAL, Parh REAL, Parmh2o REAL, ParQgross REAL, ParQnet REAL)";

QString fuelRow(const char *table, int number, const char *name)
{
    return QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', 1, 0.66, 0.009, 0.9, 11.7, 0.238, "
                          "0.9, 0, 19, 9.59, 0, 0)")
        .arg(QLatin1String(table))
        .arg(number)
        .arg(QLatin1String(name));
}

class FirstRun : public BrowserDb {
protected:
    void SetUp() override
    {
        BrowserDb::SetUp();
        language = gLM ? gLM->LanguageIndex() : 0;
    }
    void TearDown() override
    {
        if (gLM)
            gLM->setLanguageIndex(language);
        BrowserDb::TearDown();
    }

    // A user who never opened the selector, an empty fuel table.
    void newUser(int languageIndex)
    {
        gDB.exec(QStringLiteral("DELETE FROM tabFuels"));
        platform::settings::remove(QStringLiteral("Options"), QStringLiteral("AlreadyRun"));
        ASSERT_NE(gLM, nullptr);
        gLM->setLanguageIndex(languageIndex);
    }
    static QString alreadyRun()
    {
        return platform::settings::read(QStringLiteral("Options"), QStringLiteral("AlreadyRun"),
                                        QStringLiteral("(none)"));
    }
    static QList<QVariantMap> fuels()
    {
        return dbRows(QStringLiteral("SELECT * FROM tabFuels ORDER BY \"Fuel number\""));
    }

    ScriptedDialogs dialogs;
    int language = 0;
    int windowShown = 0;
    std::function<void()> showWindow = [this] { ++windowShown; };
};

TEST_F(FirstRun, ShippedTablesHoldTenFuelsWithTheColumnsOfTabFuels)
{
    const QString file = builtAppDir() + QStringLiteral("/Fuels.mdb");
    const QList<QVariantMap> english = rowsOf(file, "tabFuelsEng");
    ASSERT_EQ(english.size(), 10);
    for (const QString &table : kTables) {
        SCOPED_TRACE(table.toStdString());
        // The copy takes the columns of tabFuels in its order.
        EXPECT_EQ(columnsOf(file, table), gDB.columns(QStringLiteral("tabFuels")));
        const QList<QVariantMap> rows = rowsOf(file, table);
        ASSERT_EQ(rows.size(), 10);
        QSet<QString> names;
        for (int i = 0; i < rows.size(); ++i) {
            QVariantMap row = rows[i];
            const QString name = row.take("Fuel name").toString();
            EXPECT_EQ(row.value("Fuel number").toInt(), i);
            // As many characters as the fuels window and the analyser keep.
            EXPECT_FALSE(name.isEmpty());
            EXPECT_LE(name.size(), 16) << name.toStdString();
            names << name.toLower();
            EXPECT_TRUE(gDB.value(QStringLiteral("SELECT 1 FROM tabFormtype WHERE \"Formula type\" = ?"),
                                  {row.value("Formula type")})
                            .isValid())
                << "formula type of fuel " << i;
            // The languages differ in the names only.
            QVariantMap same = english[i];
            same.remove("Fuel name");
            EXPECT_EQ(row, same) << "fuel " << i;
        }
        EXPECT_EQ(names.size(), 10) << "two fuels of one name";
    }
    EXPECT_EQ(rowsOf(file, "tabFuelsIta").at(0).value("Fuel name"), "Gas naturale");
    EXPECT_EQ(rowsOf(file, "tabFuelsFr").at(0).value("Fuel name"), "Gaz naturel");
}

TEST_F(FirstRun, DefaultFuelsOfTheLanguageGoInOnceAndTheFuelsWindowIsOffered)
{
    const QString file = folder.copyFromApp(QStringLiteral("Fuels.mdb"));
    struct Case {
        int language;
        const char *table;
        bool fuelsWindow; // the program has the fuels window
        platform::Answer answer;
    } cases[] = {
        {0, "tabFuelsEng", true, platform::Answer::Yes},
        {1, "tabFuelsIta", true, platform::Answer::No},
        {2, "tabFuelsFr", true, platform::Answer::Yes},
        {3, "tabFuelsEng", false, platform::Answer::Ok}, // no window: no question
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        newUser(c.language);
        windowShown = 0;
        dialogs.clear();
        if (c.fuelsWindow)
            dialogs.expectMessage(c.answer);
        FirstRunFuels(c.fuelsWindow ? showWindow : std::function<void()>());

        EXPECT_EQ(fuels(), rowsOf(file, c.table));
        EXPECT_EQ(alreadyRun(), "1");
        EXPECT_EQ(windowShown, c.answer == platform::Answer::Yes ? 1 : 0);
        if (c.fuelsWindow) {
            ASSERT_EQ(dialogs.messages().size(), 1);
            const platform::MessageRequest &m = dialogs.messages().first();
            EXPECT_EQ(m.buttons, platform::Buttons::YesNo);
            EXPECT_EQ(m.defaultAnswer, platform::Answer::Yes);
            EXPECT_EQ(m.icon, platform::Icon::None);
            EXPECT_TRUE(m.title.isEmpty()); // the program's title
            if (c.language == 0) {
                EXPECT_TRUE(m.text.startsWith("This is the first Time you run this application."));
            }
        }

        // Every later load leaves the table (and the user's edits) alone.
        gDB.exec(QStringLiteral("DELETE FROM tabFuels WHERE \"Fuel number\" = 9"));
        const QList<QVariantMap> edited = fuels();
        FirstRunFuels(showWindow);
        EXPECT_EQ(fuels(), edited);
        EXPECT_EQ(alreadyRun(), "1");
    }
}

TEST_F(FirstRun, FuelsAlreadyInTheTableAreKept)
{
    folder.copyFromApp(QStringLiteral("Fuels.mdb"));
    newUser(0);
    addFuel(0, "Analyser gas");
    FirstRunFuels(showWindow); // no question either
    ASSERT_EQ(fuels().size(), 1);
    EXPECT_EQ(fuels().first().value("Fuel name"), "Analyser gas");
    EXPECT_EQ(alreadyRun(), "1");
    EXPECT_EQ(windowShown, 0);
}

TEST_F(FirstRun, AFailedCopyChangesNothingAndIsTriedAgainAtTheNextLoad)
{
    const QString file = folder.file(QStringLiteral("Fuels.mdb"));
    const QString table = QString::fromLatin1(kFuelsTable);
    struct Case {
        const char *name;
        int language;
        std::function<void()> make;
    } cases[] = {
        {"no file", 0, [] {}},
        {"not a database", 0, [&] { folder.write("Fuels.mdb", QByteArray(4096, 'x')); }},
        {"no table of the language", 2,
         [&] { makeDatabase(file, {table.arg("tabFuelsEng"), fuelRow("tabFuelsEng", 0, "Gas")}); }},
        {"a column missing", 0,
         [&] { makeDatabase(file, {"CREATE TABLE tabFuelsEng (\"Fuel number\" INTEGER, \"Fuel name\" TEXT)",
                                   "INSERT INTO tabFuelsEng VALUES (0, 'Gas')"}); }},
        // The first two rows went in before the third failed: all go back.
        {"a row tabFuels refuses", 1,
         [&] {
             makeDatabase(file, {table.arg("tabFuelsIta"), fuelRow("tabFuelsIta", 0, "Gas"),
                                 fuelRow("tabFuelsIta", 1, "Olio"), fuelRow("tabFuelsIta", 1, "Doppio")});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        c.make();
        newUser(c.language);
        dialogs.clear();
        dialogs.expectMessage(platform::Answer::Ok);
        FirstRunFuels(showWindow);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().first().icon, platform::Icon::Critical);
        EXPECT_TRUE(dialogs.texts().first().contains("loadDefaultFuels"));
        EXPECT_EQ(tableCount("tabFuels"), 0);
        EXPECT_EQ(alreadyRun(), "(none)");
        EXPECT_EQ(windowShown, 0);
    }

    // The next load, with the file mended, brings the fuels in.
    folder.copyFromApp(QStringLiteral("Fuels.mdb"));
    dialogs.expectMessage(platform::Answer::No);
    FirstRunFuels(showWindow);
    ASSERT_EQ(tableCount("tabFuels"), 10);
    EXPECT_EQ(fuels().first().value("Fuel name"), "Gas naturale");
    EXPECT_EQ(alreadyRun(), "1");
}

// The selector as the program wires it runs the first-run handling at its
// load and offers the fuels window the program registered.
class SelectorFirstRun : public FirstRun {
protected:
    void TearDown() override
    {
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        selectorLinks() = SelectorLinks();
        FirstRun::TearDown();
    }
};

TEST_F(SelectorFirstRun, TheFirstLoadFillsTheFuelsAndOffersTheFuelsWindow)
{
    folder.copyFromApp(QStringLiteral("Fuels.mdb"));
    newUser(0);
    RegisterBrowserWindows();
    Windows::registerWindow(QStringLiteral("frmfuels"), WindowKind::TopLevel, [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("frmfuels"));
        return w;
    });
    dialogs.expectMessage(platform::Answer::Yes, "first Time");
    auto *frame = new frmMDI; // its load opens the selector
    ASSERT_NE(Windows::loaded(QStringLiteral("frmAnalysisSel")), nullptr);
    EXPECT_EQ(tableCount("tabFuels"), 10);
    EXPECT_EQ(alreadyRun(), "1");
    // The question comes once the frame is on the screen.
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    frame->show();
    EXPECT_TRUE(
        runEventsUntil([] { return Windows::isVisible(QStringLiteral("frmfuels")); }, 5000));

    // Loaded again (closed and shown): no question.
    Windows::loaded(QStringLiteral("frmAnalysisSel"))->close();
    Windows::show(QStringLiteral("frmAnalysisSel"));
    EXPECT_EQ(dialogs.messages().size(), 1);
}

// Yes to the question: the fuels window the program registers opens in
// front of the selector, which the frame shows maximised, and stays there.
TEST_F(SelectorFirstRun, YesBringsTheFuelsWindowInFrontOfTheMaximisedSelector)
{
    folder.copyFromApp(QStringLiteral("Fuels.mdb"));
    newUser(0);
    RegisterBrowserWindows();
    ASSERT_TRUE(Windows::isRegistered(QStringLiteral("frmfuels")));
    dialogs.expectMessage(platform::Answer::Yes, "first Time");
    QPointer<frmMDI> frame = new frmMDI;
    frame->showAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QMdiArea *area = frame->mdiArea();
    const auto fuelsInFront = [area] {
        const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
        QMdiSubWindow *current = area->currentSubWindow();
        return !stack.isEmpty() && stack.last()->widget()
               && stack.last()->widget()->objectName() == QLatin1String("frmfuels")
               && stack.last()->isVisible() && current == stack.last();
    };
    EXPECT_TRUE(QTest::qWaitFor(fuelsInFront));
    QWidget *selector = Windows::loaded(QStringLiteral("frmAnalysisSel"));
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    // Whatever the frame and the area still had to do does not bury it.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_TRUE(fuelsInFront());
    delete frame.data();
}

// On a desktop with a window manager, the program's start on a user's
// first run: the language page of the options dialog has just closed, the
// frame is made (its load opens the selector) and shown as at the start.
// The question about the fuels belongs to the frame: in front of it, on
// top of every window, over its middle; Yes brings the fuels window.
class SelectorFirstRunOnX11 : public SelectorFirstRun {
protected:
    void SetUp() override
    {
        if (!desktop::onX11())
            GTEST_SKIP() << "needs the private X desktop (CINDRAL_TEST_DESKTOP=x11)";
        SelectorFirstRun::SetUp();
    }
};

TEST_F(SelectorFirstRunOnX11, TheQuestionStandsInFrontOfTheFrame)
{
    folder.copyFromApp(QStringLiteral("Fuels.mdb"));
    newUser(0);
    RegisterBrowserWindows();
    QStringList shown;
    QString misplaced = QStringLiteral("(no question)");
    desktop::DialogAnswerer answerer([&](QWidget *dialog) {
        const bool active = desktop::waitUntilActive(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            shown << box->text();
            if (box->text().contains(QLatin1String("first Time")))
                misplaced = frmMDI::instance() ? desktop::notInFrontOf(dialog, frmMDI::instance())
                                               : QStringLiteral("no frame");
            if (!active)
                misplaced += QStringLiteral(" (not active)");
        }
        desktop::typeKeys(QKeySequence(Qt::Key_Return));
    });
    {
        // The language page, answered.
        QDialog language;
        language.setWindowTitle(QStringLiteral("Settings"));
        language.setModal(true);
        QTimer::singleShot(0, &language, &QDialog::accept);
        language.exec();
    }
    QPointer<frmMDI> frame = new frmMDI;
    frame->showAtStart();
    ASSERT_TRUE(runEventsUntil([&] { return answerer.answered() >= 1; }, 20000));
    ASSERT_TRUE(
        runEventsUntil([] { return Windows::isVisible(QStringLiteral("frmfuels")); }, 10000));
    EXPECT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_EQ(misplaced.toStdString(), "");
    EXPECT_EQ(tableCount("tabFuels"), 10);
    EXPECT_EQ(alreadyRun(), "1");
    delete frame.data();
}

} // namespace
