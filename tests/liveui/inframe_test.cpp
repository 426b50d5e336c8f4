// The live window among the program's windows, as a technician uses it: the
// analysis selector on the second of three plants, its measures window open,
// the live window opened from the selector; demo acquisitions one after
// the other store under the boiler chosen, and neither moves the selector;
// another plant clicked in the selector meanwhile changes nothing of the
// live window's boiler.
#include "browser/frmanalysissel.h"
#include "core/handover.h"
#include "liveui/runtimeoptions.h"
#include "program/registerwindows.h"
#include "runtime_fixture.h"
#include "tests/live/live_fixture.h"
#include "tests/support/db_helpers.h"
#include "ui/datagrid.h"
#include "ui/frmMDI.h"

#include <QAction>

using namespace live;

namespace {

class LiveInTheFrame : public RuntimeWindowTest {
protected:
    void SetUp() override
    {
        RuntimeWindowTest::SetUp();
        chooseParameters();
        // Three plants, a boiler of the demo's analyser type each; fuel 0.
        for (int n = 1; n <= 3; ++n) {
            gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES (?, ?)",
                     {QStringLiteral("P%1").arg(n), QStringLiteral("Plant %1").arg(n)});
            gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                     "\"InstrumentID\") VALUES (?, ?, 0, 13)",
                     {QStringLiteral("P%1").arg(n), QStringLiteral("B%1").arg(n)});
        }
        gDB.exec("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, 11.7, "
                 "0.238, 0.9, 0, 19, 9.59, 1, 1)");
        // An analysis of another day on every boiler.
        for (int n = 1; n <= 3; ++n)
            gDB.exec("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\") "
                     "VALUES (?, ?, '2024-01-15T10:00:00')",
                     {QStringLiteral("P%1").arg(n), QStringLiteral("B%1").arg(n)});
        RegisterProgramWindows();
    }

    static frmAnalysisSel *selector()
    {
        return qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    }
    static DataGrid *plants()
    {
        return selector()->findChild<DataGrid *>(QStringLiteral("grdPlants"));
    }
};

TEST_F(LiveInTheFrame, AcquisitionsStoreUnderTheBoilerOfTheWindowAndLeaveTheSelectorWhereItWas)
{
    auto *frame = new frmMDI;
    frame->show();
    ASSERT_NE(selector(), nullptr);
    // The user clicks the second plant.
    DataGrid *grid = plants();
    int column = 0;
    while (!grid->isColumnVisible(column))
        ++column;
    auto click = [&](int row) { grid->setCurrentIndex(grid->model()->index(row, column)); };
    click(1);
    ASSERT_EQ(gPlantID, QStringLiteral("P2"));
    ASSERT_EQ(gBoilerID, QStringLiteral("B2"));
    QAction *view = selector()->button(QStringLiteral("btViewMeasures"));
    ASSERT_TRUE(view->isEnabled());
    view->trigger();
    ASSERT_NE(Windows::loaded(QStringLiteral("frmMeasures")), nullptr);
    selector()->button(QStringLiteral("btRuntimeMeasures"))->trigger();
    auto *live = qobject_cast<frmRuntime *>(Windows::loaded(QStringLiteral("frmRuntime")));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->windowTitle().contains(QStringLiteral("P2"))) << live->windowTitle().toStdString();
    EXPECT_TRUE(live->windowTitle().contains(QStringLiteral("B2")));
    GraphOptions o = live->options()->options();
    o.acqType = atDemo;
    live->options()->setOptions(o);

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            // The selector on the third plant: the live window keeps its boiler.
            click(2);
            ASSERT_EQ(gPlantID, QStringLiteral("P3"));
        }
        live->iSwitch_StartStop(true);
        ASSERT_TRUE(live->switchIsOn());
        ASSERT_TRUE(runEventsUntil([&] { return live->session().storedCount() >= 1; }, 10000))
            << live->panelText(spStatus).toStdString();
        live->iSwitch_StartStop(false);
        ASSERT_FALSE(live->switchIsOn());
        QApplication::processEvents();
        // The selector stays on the plant the user chose.
        EXPECT_EQ(plants()->currentIndex().row(), run < 2 ? 1 : 2);
        EXPECT_EQ(gPlantID, run < 2 ? QStringLiteral("P2") : QStringLiteral("P3"));
    }
    EXPECT_TRUE(live->windowTitle().contains(QStringLiteral("B2")));
    live->session().storage().flush();
    const QList<QVariantMap> stored =
        dbRows("SELECT \"Plant ID\", \"Boiler ID\" FROM tabGroups WHERE \"Starting date\" > "
               "'2024-01-15T10:00:00' ORDER BY \"Group ID\"");
    ASSERT_EQ(stored.size(), 3);
    for (const QVariantMap &g : stored) {
        EXPECT_EQ(g.value("Plant ID").toString(), QStringLiteral("P2"));
        EXPECT_EQ(g.value("Boiler ID").toString(), QStringLiteral("B2"));
    }
    EXPECT_EQ(dialogs.messages().size(), 0) << dialogs.texts().join(" | ").toStdString();
}

} // namespace
