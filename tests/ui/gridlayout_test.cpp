/*
 * Saves grid layouts to a Settings.ini and loads them back, checking both the raw ini entries and
 * the state of a grid made afterwards. savegridsettings and loadgridsettings take a form and a
 * mode, and the ini file is all that passes between a window that saves and one that loads. A
 * value seen after loading therefore comes from the file or from the Window constructor. Each test
 * that touches the file makes its TestFolder before the first save or load. The last test needs no
 * file and reads parameter codes from the columns of a bare grid.
 */
#include "core/errors.h"
#include "core/settings.h"
#include "core/utils.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "tests/support/test_folder.h"
#include "ui/datagrid.h"
#include "ui/gridlayout.h"

#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A window with one grid of four columns, as the program names them.
struct Window {
    // The object names become the first part of every ini key, as in
    // frmAnalysisSel!grdPlants#0WDT, so the literal keys in the tests depend on them. Column 3 is
    // tagged and hidden here, before any settings are loaded.
    Window()
    {
        form.setObjectName("frmAnalysisSel");
        grid = new DataGrid(&form);
        grid->setObjectName("grdPlants");
        model.setColumnCount(4);
        model.setHorizontalHeaderLabels({"Plant ID", "Name", "City", "param:60"});
        model.setRowCount(2);
        grid->setSourceModel(&model);
        grid->setTag(3, "NEVER");
        grid->setColumnVisible(3, false);
    }
    QWidget form;
    QStandardItemModel model;
    DataGrid *grid;
};

TEST(GridLayout, KeysNameWindowGridAndColumn)
{
    // A key is put together as window name, "!", grid name and "#" with the column index; these
    // checks pin the parts one by one. The data field of a column is its heading text in the
    // model.
    Window w;
    EXPECT_EQ(OwnerFormName(w.grid), "frmAnalysisSel");
    EXPECT_EQ(ColumnKey(3), "#3");
    EXPECT_EQ(w.grid->dataField(1), "Name");
}

TEST(GridLayout, SaveThenLoadRestoresWidthsOrderVisibilityAndMarks)
{
    TestFolder folder;
    {
        // The inner scope destroys this window before the next one is made, so that nothing but
        // the file can carry the layout over.
        Window w;
        w.grid->setColumnWidth(0, 140);
        w.grid->setColumnWidth(2, 75);
        // Moving section 2 to place 0 pushes the others one to the right: City 0, Plant ID 1, Name
        // 2. These are the orders expected after loading.
        w.grid->horizontalHeader()->moveSection(2, 0); // City first
        w.grid->setColumnVisible(1, false);
        w.grid->setHeadingItalic(2, true);
        // Mode 0 covers the widths, mode 1 the visibility and mode 2 the heading marks, as the
        // tests with a single mode below show.
        for (int mode = 0; mode <= 2; ++mode)
            savegridsettings(&w.form, mode);
    }
    const QString ini = folder.file("Settings.ini");
    EXPECT_EQ(platform::readIniString(ini, "General", "FileVersion", ""), GetAppVersion());
    // The number after "#" is the column's index in the model, not its place on screen: City stays
    // #2 while its ORD entry is 0. Visibility is written as a digit, the italic mark as a word.
    EXPECT_EQ(platform::readIniString(ini, "Settings", "frmAnalysisSel!grdPlants#0WDT", ""), "140");
    EXPECT_EQ(platform::readIniString(ini, "Settings", "frmAnalysisSel!grdPlants#2ORD", ""), "0");
    EXPECT_EQ(platform::readIniString(ini, "States", "frmAnalysisSel!grdPlants#1VIS", ""), "0");
    EXPECT_EQ(platform::readIniString(ini, "States", "frmAnalysisSel!grdPlants#2ITA", ""), "True");
    // "NEVER" columns keep no visibility.
    EXPECT_EQ(platform::readIniString(ini, "States", "frmAnalysisSel!grdPlants#3VIS", "-"), "-");

    Window w;
    for (int mode = 0; mode <= 2; ++mode)
        loadgridsettings(&w.form, mode);
    EXPECT_EQ(w.grid->columnWidth(0), 140);
    EXPECT_EQ(w.grid->columnWidth(2), 75);
    EXPECT_EQ(w.grid->columnOrder(2), 0);
    EXPECT_EQ(w.grid->columnOrder(0), 1);
    EXPECT_EQ(w.grid->columnOrder(1), 2);
    EXPECT_FALSE(w.grid->isColumnVisible(1));
    EXPECT_TRUE(w.grid->isColumnVisible(0));
    // Column 3 is hidden because the constructor hid it; the file holds no entry for it.
    EXPECT_FALSE(w.grid->isColumnVisible(3));
    EXPECT_TRUE(w.grid->headingItalic(2));
    // The heading colour goes with the italic mark: the marked column turns red, an unmarked one
    // stays dark blue.
    EXPECT_EQ(w.grid->headingColor(2), QColor(255, 0, 0));
    EXPECT_EQ(w.grid->headingColor(0), QColor(0, 0, 160));
    // The heading proxy shows the marks.
    EXPECT_TRUE(w.grid->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
}

// One text as stored in the file and the visibility it must lead to.
struct VisCase {
    const char *stored;
    bool visible;
};

class StoredVisibility : public ::testing::TestWithParam<VisCase> {};

// The entry is written straight into the file, so that texts can be tried which a save may not
// produce. Case plays no part: "vero" and "Vero" both show the column. A text that is not
// recognised, such as "Yes", hides it, and so does an entry that is present but empty, although
// column 0 starts visible.
TEST_P(StoredVisibility, IsReadInUpperCase)
{
    TestFolder folder;
    platform::writeIniString(folder.file("Settings.ini"), "States", "frmAnalysisSel!grdPlants#0VIS",
                             GetParam().stored);
    Window w;
    loadgridsettings(&w.form, 1);
    EXPECT_EQ(w.grid->isColumnVisible(0), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredVisibility,
                         ::testing::Values(VisCase{"1", true}, VisCase{"True", true},
                                           VisCase{"vero", true}, VisCase{"Vero", true},
                                           VisCase{"0", false}, VisCase{"Yes", false},
                                           VisCase{"", false}));

// Qt reports a width of 0 for a hidden section, so a save that simply asked the header would store
// 0 here and the column would come back without a width.
TEST(GridLayout, HiddenColumnKeepsItsWidthThroughSaveAndLoad)
{
    TestFolder folder;
    {
        Window w;
        w.grid->setColumnWidth(1, 140);
        w.grid->setColumnVisible(1, false);
        savegridsettings(&w.form, 0);
        savegridsettings(&w.form, 1);
    }
    EXPECT_EQ(platform::readIniString(folder.file("Settings.ini"), "Settings",
                                      "frmAnalysisSel!grdPlants#1WDT", ""),
              "140");
    Window w;
    // The visibility is loaded first, so the width has to be applied to a column that is hidden
    // already and must still hold once it is shown.
    loadgridsettings(&w.form, 1);
    loadgridsettings(&w.form, 0);
    EXPECT_FALSE(w.grid->isColumnVisible(1));
    w.grid->setColumnVisible(1, true);
    EXPECT_EQ(w.grid->columnWidth(1), 140);
}

TEST(GridLayout, WidthWithAPointIsReadUnderADecimalCommaLocale)
{
    TestFolder folder;
    platform::writeIniString(folder.file("Settings.ini"), "Settings", "frmAnalysisSel!grdPlants#1WDT",
                             "99.6");
    // In Italian the decimal sign is the comma, so a conversion bound to the locale would not read
    // "99.6" as intended. Loading and saving both run under it.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    Window w;
    w.grid->setColumnWidth(0, 123);
    loadgridsettings(&w.form, 0);
    savegridsettings(&w.form, 0);
    // The default locale belongs to the whole process, so it is changed back before the checks,
    // which do not depend on it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 99.6 is rounded to 100; cutting off the fraction would give 99. The save then writes the
    // whole number back.
    EXPECT_EQ(w.grid->columnWidth(1), 100);
    EXPECT_EQ(w.grid->columnWidth(0), 123); // nothing stored: kept as designed
    EXPECT_EQ(platform::readIniString(folder.file("Settings.ini"), "Settings",
                                      "frmAnalysisSel!grdPlants#1WDT", ""),
              "100");
}

TEST(GridLayout, NoSettingsFileKeepsTheDesignAndAPendingErrorStays)
{
    TestFolder folder;
    Window w;
    w.grid->setColumnWidth(1, 88);
    // An error number set beforehand shows whether loading clears or replaces an error that the
    // caller has not dealt with yet.
    gErr.Number = 91;
    for (int mode = 0; mode <= 2; ++mode)
        loadgridsettings(&w.form, mode);
    EXPECT_EQ(gErr.Number, 91);
    // gErr is global, so it is emptied for the tests that follow.
    gErr = ErrRecord();
    EXPECT_EQ(w.grid->columnWidth(1), 88);
    EXPECT_EQ(w.grid->columnOrder(1), 1);
    EXPECT_TRUE(w.grid->isColumnVisible(1));
    // Loading only reads: it must not create the file that it did not find.
    EXPECT_FALSE(QFile::exists(folder.file("Settings.ini")));
}

// A mark that is no truth value raises an error that passes through to the caller, unlike a
// visibility text, which just hides the column when it is not recognised.
TEST(GridLayout, UnreadableMarkIsAnErrorOfTheCaller)
{
    TestFolder folder;
    platform::writeIniString(folder.file("Settings.ini"), "States", "frmAnalysisSel!grdPlants#0ITA",
                             "perhaps");
    Window w;
    EXPECT_THROW(loadgridsettings(&w.form, 2), platform::Error);
}

} // namespace

// The code is the number after "param:" in a column's data field, so "param:138" gives 138. The
// model has no rows because the field belongs to the column.
TEST(GridColumns, ParameterCodeOfAColumn)
{
    QStandardItemModel model(0, 2);
    DataGrid grid;
    grid.setSourceModel(&model);
    grid.setDataField(0, QStringLiteral("param:138"));
    grid.setDataField(1, QStringLiteral("param:x"));
    EXPECT_EQ(ParamNumberOfColumn(&grid, 0), 138);
    try {
        ParamNumberOfColumn(&grid, 1);
        // Reached only when the call above did not throw. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "a column without a code gave one";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 13);
    }
}
