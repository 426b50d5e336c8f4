/*
 * Sets up a measures window's surroundings for a test and takes them down again. SetUp() keeps the
 * program's globals, unit options and hooks aside, then writes small parameter files and fills a
 * copy of the database; TearDown() destroys the window before it puts the kept state back. In
 * between, a test calls open(), which hands over a group, shows the window and runs the event loop
 * until its fill ends. The remaining functions read grids, options and exports back as text.
 */
#include "tests/measures/measures_fixture.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/handover.h"
#include "core/params.h"
#include "core/settings.h"
#include "measures/measureshooks.h"
#include "platform/settingsstore.h"
#include "tests/support/saved_tables.h"
#include "ui/datagrid.h"
#include "ui/numberfield.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

namespace {

// State of the program that a test's windows may change, kept aside.
struct Saved {
    SavedParameterTables tables;
    QString plant, boiler;
    qint64 groupId = 0;
    BoundQuery measuresSql, groupSql;
    MeasuresHooks hooks;
};

// One object serves all tests and is overwritten by each SetUp(). It is built at the first call,
// so it does not depend on the order in which globals in other files are initialised.
Saved &saved()
{
    static Saved s;
    return s;
}

} // namespace

// Day and month have no leading zero and the time is appended as given: 12 March 2024 with
// "10:15:07" gives "3/12/2024 10:15:07".
QString dateText(const QDate &date, const char *time)
{
    return QLocale().toString(date, QStringLiteral("M/d/yyyy")) + QLatin1Char(' ')
           + QString::fromLatin1(time);
}

QString fixtureDate(int measure)
{
    // The measure number becomes the last digit of the seconds, so only 0 to 9 give a valid time:
    // 7 gives 10:15:07, but 10 would give 10:15:010.
    return dateText(QDate(2024, 3, 12), QStringLiteral("10:15:0%1").arg(measure).toLatin1());
}

void MeasuresTest::SetUp()
{
    SheetTest::SetUp();
    Saved &s = saved();
    // Taken before anything below changes these globals. The values follow the order of the fields
    // in Saved, so a new field needs its value at the same place.
    s = Saved{SavedParameterTables(), gPlantID, gBoilerID, gGroupID, gMeasuresSQL, gGroupSQL,
              measuresHooks()};
    savedOptions_ = CurrentUnitOptions();
    savedFlags_[0] = gGroupsXShowed;
    savedFlags_[1] = gGroupsItaShowed;
    savedFlags_[2] = gEmissParShowed;
    savedClientType_ = gClientType;
    savedGraphColumn_ = gGraphColumn;
    gClientType = 0;

    // Both families with the same small tables: the first family's own
    // analyses are made by the tests that need them.
    writeParams("MeasHollin.ini", secondFamilyMeasures());
    writeParams("GroupHollin.ini", groupLines());
    writeParams("Meas.ini", secondFamilyMeasures());
    writeParams("Group.ini", groupLines());

    // A copy in the test's folder, so the inserts and deletes of a test do not reach the program's
    // own file. The rows below need it open.
    gDB.open(folder.copyFromApp(QStringLiteral("Gas.mdb")));
    gDB.exec(
        QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant')"));
    insertRow("tabGenerators", boilerRow());
    insertRow("tabFuels", fuelRow(0, naturalGas()));
    // The second fuel differs from the first only in its number and co2max.
    FuelSpec other = naturalGas();
    other.co2max = 15.5f;
    insertRow("tabFuels", fuelRow(1, other));
    insertRow("tabGroups", groupRow());
    for (const DataRow &m : threeMeasures())
        insertRow("tabMeasures", m);
    handOver(12);
    // The sheet fixture's flows are in kg/h.
    platform::settings::write(QStringLiteral("Options"), QStringLiteral("UnitEmessi"),
                              QStringLiteral("1"));
}

void MeasuresTest::TearDown()
{
    // The window goes first, while the database is open and the test's globals still hold; the
    // events it left queued then run before either is taken away.
    window.reset();
    QApplication::processEvents();
    gDB.close();
    Saved &s = saved();
    s.tables.restore();
    gPlantID = s.plant;
    gBoilerID = s.boiler;
    gGroupID = s.groupId;
    gMeasuresSQL = s.measuresSql;
    gGroupSQL = s.groupSql;
    measuresHooks() = s.hooks;
    SetUnitOptions(savedOptions_);
    gGroupsXShowed = savedFlags_[0];
    gGroupsItaShowed = savedFlags_[1];
    gEmissParShowed = savedFlags_[2];
    gClientType = savedClientType_;
    gGraphColumn = savedGraphColumn_;
    SheetTest::TearDown();
}

void MeasuresTest::writeParams(const char *file, const QStringList &lines)
{
    folder.write(QString::fromLatin1(file),
                 (QStringLiteral("[Parameters]\n") + lines.join(QLatin1Char('\n'))
                  + QLatin1Char('\n'))
                     .toUtf8());
}

// Names and values are both drawn from the row and must come in the same order. The database has
// to be open.
void MeasuresTest::insertRow(const char *table, const DataRow &row)
{
    gDB.exec(insertSql(QString::fromLatin1(table), row.columns()->names()), rowValues(row));
}

void MeasuresTest::handOver(qint64 groupId, const QString &plant, const QString &boiler)
{
    SetHandOverBoiler(plant, boiler);
    SetHandOverGroup(groupId);
}

frmMeasures &MeasuresTest::open(qint64 groupId, const QString &plant, const QString &boiler)
{
    handOver(groupId, plant, boiler);
    // A window that exists is kept and only loaded again, so a test that wants a new one calls
    // window.reset() first. That also ends the reference returned earlier.
    if (!window)
        window = std::make_unique<frmMeasures>();
    window->show();
    window->resync();
    waitFilled(*window);
    return *window;
}

void MeasuresTest::waitFilled(frmMeasures &w)
{
    QElapsedTimer clock;
    clock.start();
    // Gives up after ten seconds, so a fill that hangs fails the test instead of blocking the run.
    // The failure is not fatal: the caller goes on with a half-filled grid.
    while (w.isFilling() && clock.elapsed() < 10000)
        QApplication::processEvents();
    EXPECT_FALSE(w.isFilling()) << "the fill did not end";
}

// Reads the model, so hidden columns can be read too. On the measures grid the last text is that
// of the averages row: three measures give four texts.
QStringList gridTexts(DataGrid *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

NumberField *referenceField(QWidget &window, int which)
{
    // The fields share one object name and differ by ctlIndex; 0 is the reference for CO. A field
    // without that property would also read as 0.
    for (NumberField *f : window.findChildren<NumberField *>("TDBNumreferenceo2"))
        if (f->property("ctlIndex").toInt() == which)
            return f;
    ADD_FAILURE() << "no reference field " << which;
    // The failure is recorded but does not stop the test, so the caller checks for null.
    return nullptr;
}

QStringList visibleCaptions(DataGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c))
            out << grid->caption(c);
    return out;
}

QString MeasuresTest::storedOption(const char *key)
{
    return platform::settings::read(QStringLiteral("Options"), QString::fromLatin1(key),
                                    QStringLiteral("<none>"));
}

QString MeasuresTest::exportedCsv(frmMeasures &w)
{
    // The answer to the file dialog is set before the click that asks for it. The file is read
    // straight after, so this suits only analyses whose measures are already computed; on a large
    // one the export waits for a fill first.
    const QString path = folder.file("measures.csv");
    dialogs.expectSaveFile(path);
    w.buttonClick("ExportMeasures");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no file exported: " << path.toStdString();
        return QString();
    }
    // Opened without text mode, so the line ends stay "\r\n", which the tests split on.
    return QString::fromUtf8(f.readAll());
}
