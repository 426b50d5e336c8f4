// The live column chooser: what it lists and checks, its save with the
// limit of eight chart parameters.
#include "liveui/frmruntimecolumns.h"
#include "runtime_fixture.h"

#include <QListWidget>

using namespace live;
using platform::Answer;

namespace {

// Builds the chooser on loaded parameters and works it through its lists and its save, without
// showing it. A save is judged by the dialog's result, the States section of the settings ini and
// the global runtime lists.
class ColumnChooser : public RuntimeWindowTest {
protected:
    void SetUp() override
    {
        RuntimeWindowTest::SetUp();
        SelectParameterFiles(12);
        ASSERT_TRUE(LoadMeasParameters());
    }
    // A missing key reads as "-", which tells "never written" from a stored "False".
    static QString states(const char *key)
    {
        return ReadIniString(settingsIniPath(), QStringLiteral("States"), QLatin1String(key),
                             QStringLiteral("-"));
    }
};

TEST_F(ColumnChooser, ListsTheParametersAndChecksThoseShownNow)
{
    // The order matters: the choice is made first, both lists are loaded next, and the chooser is
    // built last, as its check marks are read with no further call.
    chooseParameters();
    LoadRuntimeParList();
    LoadRuntimeParMeasList();
    frmRuntimeColumns chooser;
    const auto *chart = chooser.findChild<QListWidget *>(QStringLiteral("lstcolumnsinf"));
    const auto *grid = chooser.findChild<QListWidget *>(QStringLiteral("lstcolumnsmeas"));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(chart->count(), gMeasParamCount - 3) << "249, 250 and 254 are never offered";
    EXPECT_EQ(chart->item(0)->text(), QStringLiteral("O2"));
    EXPECT_EQ(chart->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(chart->item(2)->text(), QStringLiteral("CO REF."));
    EXPECT_EQ(grid->item(1)->checkState(), Qt::Checked); // CO
    EXPECT_EQ(grid->item(2)->checkState(), Qt::Unchecked); // CO REF.
    // O2 was found checked above, so a count of 1 means no other chart parameter is.
    EXPECT_EQ(CountChecked(chooser.chartChoices()), 1);
}

TEST_F(ColumnChooser, NineChartParametersAreRefusedAndNothingIsStored)
{
    frmRuntimeColumns chooser;
    const QVector<ParamChoice> all = chooser.chartChoices();
    // Indexes 0 to 8 check nine parameters, one over the limit.
    for (int i = 0; i < 9; ++i)
        chooser.setChecked(true, all[i].tag, true);
    // A valid grid choice, made so that the refused save can be seen to hold back this list too.
    chooser.setChecked(false, QStringLiteral("2[REF.]"), true);
    dialogs.expectMessage(Answer::Ok, QStringLiteral("max 8 parameters"));
    chooser.cmdSave_Click();
    EXPECT_NE(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(states("PAR1VIS"), QStringLiteral("-"));
    EXPECT_EQ(states("PARMEAS2[REF.]VIS"), QStringLiteral("-")) << "nor the grid list";

    // One less: both lists are stored and the chooser closes.
    chooser.setChecked(true, all[8].tag, false);
    // The same dialog is saved again: a refusal must leave it usable. 9 - 1 = 8, so the limit
    // itself is accepted.
    chooser.cmdSave_Click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(gRuntimeParList.size(), 8);
    EXPECT_EQ(states("PARMEAS2[REF.]VIS"), QStringLiteral("True"));
    // Not offered in the chart list, yet written as "False" rather than left out.
    EXPECT_EQ(states("PAR250VIS"), QStringLiteral("False"));
    ASSERT_EQ(gRuntimeParMeasList.size(), 1);
    // The [REF.] in the tag checked above comes back as RefFlag 1.
    EXPECT_EQ(gRuntimeParMeasList.first().RefFlag, 1);
}

} // namespace
