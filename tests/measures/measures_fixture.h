#pragma once

#include "core/unitoptions.h"
#include "measures/frmmeasures.h"
#include "tests/evaluation/sheet_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"

#include <QStringList>

#include <memory>

class DataGrid;

// The measures window on a program folder of its own: Gas.mdb open, small
// parameter files of both analyser families (every column can be checked),
// the settings store and Settings.ini in the folder, scripted dialogs.
//
// Analysis 12 (plant P1, boiler B1, type 12) is the evaluation's sheet
// fixture stored in Gas.mdb: three measures 7, 8, 9 (an "Overrange" CO,
// empty cells), auxiliary input 1 measuring CO in ppm, natural gas. Fuel
// 1 is a second fuel. Other analyses are added by the tests.
//
// Every program-wide state the windows touch (unit options and their
// globals, view flags, the hand-over, the parameter tables, the chart
// column, the hooks, the client wording) comes back as it was.
class MeasuresTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a parameter file into the program folder.
    void writeParams(const char *file, const QStringList &lines);
    // Writes a row into a table of Gas.mdb, every field of the row.
    static void insertRow(const char *table, const DataRow &row);
    // Hands an analysis over as the selector does (plant and boiler IDs).
    static void handOver(qint64 groupId, const QString &plant = QStringLiteral("P1"),
                         const QString &boiler = QStringLiteral("B1"));

    // Makes the window, shows it, reloads it on the analysis and waits for
    // the fill.
    frmMeasures &open(qint64 groupId = 12, const QString &plant = QStringLiteral("P1"),
                      const QString &boiler = QStringLiteral("B1"));
    // Waits until the window's queued work and fill are done, letting the
    // event loop run as the user's program does.
    static void waitFilled(frmMeasures &w);

    // The settings store's value of a key of section "Options".
    static QString storedOption(const char *key);
    // Exports the window's measures through its Export button into
    // measures.csv of the folder and gives the file's text (none, and a test
    // failure, when no file was written).
    QString exportedCsv(frmMeasures &w);

    TestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmMeasures> window;

private:
    UnitOptions savedOptions_;
    quint8 savedFlags_[3] = {};
    quint8 savedClientType_ = 0;
    qint16 savedGraphColumn_ = 0;
};

// What a grid shows: the texts of a column, the captions of its shown columns.
QStringList gridTexts(DataGrid *grid, int column);
QStringList visibleCaptions(DataGrid *grid);

// The reference oxygen field `which` (0: the one for CO) of the measures
// window or of the units dialog; a test failure and null when it has none.
class NumberField;
NumberField *referenceField(QWidget &window, int which);

// A measure's date as the grid writes it ("M/d/yyyy" in the user's locale
// and the time of day).
QString dateText(const QDate &date, const char *time);
// The date text of the fixture's measure n (10:15:0n on 12 March 2024).
QString fixtureDate(int measure);
