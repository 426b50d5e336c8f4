/*
 * Gives each browser test a database of its own in gDB, fills it row by row and plays the user's
 * part in windows and at the keyboard. SetUp opens the copy and resets the program's global
 * selection, so it must run before a helper that touches the database; TearDown closes it again.
 * The row helpers write straight through gDB, so a window already open isn't told of their rows.
 * whenModal works the other way round from the rest: it is called before the action that opens the
 * window.
 */
#include "tests/browser/browser_fixture.h"
#include "browser/selectionchain.h"
#include "core/appstate.h"
#include "core/handover.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

void BrowserDb::SetUp()
{
    gDB.open(folder.copyFromApp(QStringLiteral("Gas.mdb")));
    // These globals outlive a single test, so a selection left by an earlier one would otherwise
    // decide what the next window shows.
    gClientType = 0;
    gEmissParShowed = 1;
    gPlantID.clear();
    gBoilerID.clear();
    gGroupID = 0;
    gMeasuresSQL = {};
    gGroupSQL = {};
    gPlantRow = 0;
}

// The folder is a member and is destroyed after TearDown, so the database is closed before its
// folder goes.
void BrowserDb::TearDown()
{
    gDB.close();
}

// The values are bound, not pasted into the SQL, so an ID with an apostrophe such as L'Aquila
// needs no escaping.
void BrowserDb::addPlant(const QString &id, const QString &name, const QString &address,
                         const QString &city)
{
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\", \"Address\", \"City\") "
                            "VALUES (?, ?, ?, ?)"),
             {id, name, address, city});
}

void BrowserDb::addBoiler(const QString &plant, const QString &boiler, const QString &description,
                          int fuel)
{
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", "
                            "\"Description\", \"Fuel\") VALUES (?, ?, ?, ?)"),
             {plant, boiler, description, fuel});
}

// A positive groupId is stored as given and returned. Zero or a negative one leaves the numbering
// to the database, and the new number is returned.
qint64 BrowserDb::addGroup(const QString &plant, const QString &boiler, const QString &isoDate,
                           qint64 groupId)
{
    if (groupId > 0) {
        gDB.exec(QStringLiteral("INSERT INTO tabGroups (\"Group ID\", \"Plant ID\", \"Boiler ID\", "
                                "\"Starting date\", \"Operator\") VALUES (?, ?, ?, ?, 'op')"),
                 {groupId, plant, boiler, isoDate});
        return groupId;
    }
    return gDB.insert(QStringLiteral("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", "
                                     "\"Starting date\", \"Operator\") VALUES (?, ?, ?, 'op')"),
                      {plant, boiler, isoDate});
}

void BrowserDb::addMeasure(qint64 group, int number)
{
    gDB.exec(QStringLiteral("INSERT INTO tabMeasures (\"Group ID\", \"param:250\") VALUES (?, ?)"),
             {group, number});
}

void BrowserDb::addFuel(int number, const QString &name)
{
    gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (?, ?)"),
             {number, name});
}

qint64 BrowserDb::count(const QString &table)
{
    // A table name can't be a bound value, so it is joined into the text through sqlName.
    return gDB.value(QStringLiteral("SELECT COUNT(*) FROM ") + sqlName(table)).toLongLong();
}

// Polls every 5 ms from the event loop that the modal window itself runs. After 1000 ticks without
// a window, about five seconds, it records a failure and gives up.
void BrowserDb::whenModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
        if (++*ticks > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window was shown";
            return;
        }
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before act runs, because act may run events itself and a further tick would
            // call it a second time. The deletion is deferred since the timer is still emitting
            // its signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

void BrowserDb::typeText(const QString &text)
{
    for (const QChar c : text) {
        // Looked up again for every character, as a key may move the focus.
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // A letter key's code is its capital letter's.
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, focused, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, focused, key, QString(c), Qt::NoModifier);
    }
}
