/*
 * Checks the lists that turn stored codes into shown texts, and the helper that fills a short
 * field from a long one. The fixed lists share one parameterised test driven by a table of
 * expected texts, while the fuel list is built from the fixture's database, so its tests decide
 * which fuels exist. One test follows a code through a grid: filling the column installs a
 * delegate, its combo box edits the cell, and the chosen code lands in the source model. The
 * short-field cases vary the edited column and what the short twin held before.
 */
#include "browser/valuelists.h"
#include "tests/browser/browser_fixture.h"
#include "ui/datagrid.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

// The position of a text in texts is the code it must belong to.
struct ListCase {
    const char *name;
    // Kept as a function pointer, so the list is built inside the test and not while the
    // parameters are set up.
    ValueList (*build)();
    QStringList texts;
    bool optionButtons;
};

class FixedLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(FixedLists, CodesCountFromZeroInOrderAndUnknownCodesShowTheirNumber)
{
    const ListCase &c = GetParam();
    const ValueList list = c.build();
    // Stops the test on a wrong count, because the loop below reads list.items at the positions of
    // the expected texts.
    ASSERT_EQ(list.items.size(), c.texts.size());
    for (int i = 0; i < c.texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.items.at(i).value.toInt(), i);
        EXPECT_EQ(list.displayText(i), c.texts.at(i));
        EXPECT_EQ(list.displayText(QString::number(i)), c.texts.at(i)); // a typed code
    }
    // The first code past the end: a list of two texts has codes 0 and 1, so 2 must show as "2".
    const int unknown = int(c.texts.size());
    EXPECT_EQ(list.displayText(unknown), QString::number(unknown));
    // A null value converts to the number 0, so it needs its own handling or it would show the
    // first text.
    EXPECT_EQ(list.displayText(QVariant()), "");
    EXPECT_EQ(list.style == ValueList::Style::OptionButtons, c.optionButtons);
}

INSTANTIATE_TEST_SUITE_P(
    BoilerColumns, FixedLists,
    ::testing::Values(
        ListCase{"LeakPlantType", &LeakPlantTypeItems, {"Under track", "Visible"}, false},
        ListCase{"Co2Source", &Co2SourceItems, {"input", "Calculated", "Infrared"}, false},
        ListCase{"ChimneyShape", &ChimneyShapeItems, {"Rectangular", "Circular"}, false},
        ListCase{"LeakLength",
                 &LeakLengthItems,
                 {"Upto 10 meters", "Upto 20 meters", "Upto 30 meters", "Upto 40 meters",
                  "Upto 50 meters", "Over 50 meters"},
                 false},
        ListCase{"PipeDiameter",
                 &PipeDiameterItems,
                 {"1/2\"", "3/4\"", "1\"", "1\" 1/4", "1\" 1/2"},
                 false},
        ListCase{"YesNo", &YesNoItems, {"No", "Yes"}, true}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

class FuelList : public BrowserDb {};

TEST_F(FuelList, FollowsTheFuelTableAndShowsMissingFuelsAsNumbers)
{
    addFuel(0, "Natural gas");
    addFuel(2, "Oil");
    // The gap at number 1 tells a lookup by fuel number from one by position: by position, code 1
    // would show "Oil".
    ValueList list = FuelItems();
    ASSERT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.displayText(0), "Natural gas");
    EXPECT_EQ(list.displayText(qlonglong(2)), "Oil");
    EXPECT_EQ(list.displayText(1), "1");
    addFuel(1, "LPG");
    // Number 1 was added last but must come second, which the order of insertion would not give.
    list = FuelItems();
    EXPECT_EQ(list.displayText(1), "LPG");
    EXPECT_EQ(list.items.at(1).text, "LPG"); // table order: by fuel number
}

TEST_F(FuelList, EmptyFuelTableGivesAnEmptyList)
{
    EXPECT_TRUE(FuelItems().items.isEmpty());
}

// A grid column with a list shows texts and stores the chosen code; filling
// the list again replaces the previous one.
TEST_F(FuelList, GridColumnShowsTextsAndStoresTheChosenCode)
{
    addFuel(0, "Natural gas");
    addFuel(1, "Oil");
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"Boiler ID", "Fuel"});
    model.setData(model.index(0, 1), 1);
    DataGrid grid;
    grid.setSourceModel(&model);
    FillFuelItems(&grid, 1);
    auto *delegate = qobject_cast<ValueListDelegate *>(grid.itemDelegateForColumn(1));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->displayText(model.index(0, 1).data(), QLocale()), "Oil");

    // Takes the delegate by hand through the steps a view makes for an edit: create the editor,
    // load it from the cell, change it, write it back.
    QStyleOptionViewItem option;
    const QModelIndex cell = grid.model()->index(0, 1);
    QWidget *editor = delegate->createEditor(grid.viewport(), option, cell);
    auto *combo = qobject_cast<QComboBox *>(editor);
    ASSERT_NE(combo, nullptr);
    delegate->setEditorData(editor, cell);
    EXPECT_EQ(combo->currentText(), "Oil");
    combo->setCurrentIndex(0);
    delegate->setModelData(editor, grid.model(), cell);
    EXPECT_EQ(model.index(0, 1).data().toInt(), 0);
    // No view manages this editor, so the test deletes it before the column is filled again.
    delete editor;

    gDB.exec("UPDATE tabFuels SET \"Fuel name\" = 'Methane' WHERE \"Fuel number\" = 0");
    FillFuelItems(&grid, 1);
    ASSERT_NE(ColumnValueList(&grid, 1), nullptr);
    EXPECT_EQ(ColumnValueList(&grid, 1)->displayText(0), "Methane");
}

// ---- short fields -----------------------------------------------------------

struct ShortCase {
    const char *edited;   // the column whose edit ended
    QString longText;     // its value
    QString shortBefore;  // the short twin before
    QString shortAfter;   // the short twin after
};

class ShortField : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortField, FillsOnlyAnEmptyTwinOfTheEditedLongField)
{
    const ShortCase &c = GetParam();
    QStandardItemModel model(1, 4);
    model.setHorizontalHeaderLabels({"Name", "Address", "Short Name", "Short Address"});
    // Address and Name get the same long text, so filling the wrong pair would show up in Short
    // Name.
    model.setData(model.index(0, 1), c.longText);
    model.setData(model.index(0, 0), c.longText);
    model.setData(model.index(0, 3), c.shortBefore);
    DataGrid grid;
    grid.setSourceModel(&model);
    // FillShortField is given no row, so the current index has to be set first.
    grid.setCurrentIndex(grid.model()->index(0, 0));
    const int edited = grid.columnOfField(QString::fromLatin1(c.edited));
    FillShortField(&grid, edited, "Address", "Short Address");
    EXPECT_EQ(model.index(0, 3).data().toString(), c.shortAfter);
    EXPECT_EQ(model.index(0, 2).data().toString(), ""); // other pairs untouched
}

// The long address has 30 characters and is cut to its first 16, "Via Giuseppe Gar"; "Via Roma 1"
// fits as it is. In the last two cases another column was edited, so the twin stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortField,
    ::testing::Values(
        ShortCase{"Address", "Via Giuseppe Garibaldi 1234567", "", "Via Giuseppe Gar"},
        ShortCase{"Address", "Via Roma 1", "", "Via Roma 1"},
        ShortCase{"Address", "Via Giuseppe Garibaldi 1234567", "kept", "kept"},
        ShortCase{"Name", "Via Giuseppe Garibaldi 1234567", "", ""},
        ShortCase{"Short Address", "Via Giuseppe Garibaldi 1234567", "", ""}));

} // namespace
