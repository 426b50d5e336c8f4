// The live window's Start/Stop switch and the count of rows stored in its
// status bar, in demo sessions on the manual clock: the switch turned by
// every means a user has (a click, Space with the focus on it, a screen
// reader's toggle and press, the program) turns the acquisition with it,
// and the option buttons a screen reader turns are the options used; the
// count the status bar shows at Stop is the count of rows the analysis
// holds, whenever the Stop comes and however slowly the rows are written.
#include "core/settings.h"
#include "liveui/runtimeoptions.h"
#include "runtime_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/desktop.h"
#include "tests/support/event_wait.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>

using namespace live;

namespace {

class LiveSwitch : public RuntimeWindowTest {
protected:
    // The live window on its boiler, shown, for demo sessions that store a
    // row at once and then one about every second: rows at 0.3 s, 1.5 s,
    // 2.7 s... of a session, the counters' tick every 0.6 s.
    frmRuntime &openDemo()
    {
        chooseParameters();
        selectBoiler();
        frmRuntime &w = open();
        GraphOptions o = w.options()->options();
        o.acqType = atDemo;
        o.acqTimeSec = 1;
        o.registrationSec = 1;
        w.options()->setOptions(o);
        w.cmdApply_Click();
        w.show();
        return w;
    }

    QPushButton *theSwitch() const { return child<QPushButton>("iSwitch"); }

    // A click with the mouse's left button: through the X server on the
    // desktop, straight to the button offscreen.
    void click(QWidget *widget)
    {
        if (desktop::onX11())
            desktop::click(widget);
        else
            QTest::mouseClick(widget, Qt::LeftButton);
    }

    // The rows of an analysis.
    static int rowsOf(qint64 groupId)
    {
        return gDB.value("SELECT COUNT(*) FROM tabMeasures WHERE \"Group ID\" = ?", {groupId})
            .toInt();
    }

    // The count the status bar shows, and the text of a count.
    std::string recordedShown() const { return window->panelText(spRecorded).toStdString(); }
    static std::string recorded(int rows) { return "Recorded Samples : " + std::to_string(rows); }
};

// A screen reader's action on a widget.
void doAccessibleAction(QWidget *widget, const QString &action)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action) || action == actions->pressAction())
        << actions->actionNames().join(QLatin1Char(',')).toStdString();
    actions->doAction(action);
}

// Each means turns the switch on and off, in every pairing: the acquisition
// follows each turn, the switch and what a screen reader reads of it show
// what the acquisition does, and nothing is stored after the Stop.
TEST_F(LiveSwitch, TheAcquisitionFollowsTheSwitchWhateverTurnsIt)
{
    frmRuntime &w = openDemo();
    ASSERT_TRUE(desktop::makeActive(&w));
    QPushButton *sw = theSwitch();
    struct Means {
        const char *name;
        std::function<void()> turn;
    };
    const Means means[] = {
        {"a click", [&] { click(sw); }},
        {"Space",
         [&] {
             sw->setFocus(Qt::TabFocusReason);
             desktop::typeKeys(QKeySequence(Qt::Key_Space));
         }},
        {"a screen reader's toggle",
         [&] { doAccessibleAction(sw, QAccessibleActionInterface::toggleAction()); }},
        {"a screen reader's press",
         [&] { doAccessibleAction(sw, QAccessibleActionInterface::pressAction()); }},
        {"the program", [&] { sw->setChecked(!sw->isChecked()); }},
    };
    const auto checkedForAScreenReader = [&] {
        return QAccessible::queryAccessibleInterface(sw)->state().checked != 0;
    };
    for (const Means &on : means) {
        for (const Means &off : means) {
            SCOPED_TRACE(std::string("on by ") + on.name + ", off by " + off.name);
            on.turn();
            ASSERT_TRUE(runEventsUntil([&] { return w.engine().isRunning(); }, 5000))
                << "the switch shows " << (w.switchIsOn() ? "on" : "off");
            EXPECT_TRUE(w.switchIsOn());
            EXPECT_TRUE(checkedForAScreenReader());
            EXPECT_EQ(sw->text().toStdString(), "Stop");
            EXPECT_FALSE(w.backEnabled());
            clock->run(2000);
            ASSERT_GE(w.session().recordCount(), 2);

            off.turn();
            ASSERT_TRUE(runEventsUntil([&] { return !w.engine().isRunning(); }, 5000))
                << "the switch shows " << (w.switchIsOn() ? "on" : "off");
            EXPECT_FALSE(w.switchIsOn());
            EXPECT_FALSE(checkedForAScreenReader());
            EXPECT_EQ(sw->text().toStdString(), "Start");
            EXPECT_TRUE(w.backEnabled());
            const int taken = w.session().recordCount();
            clock->run(3000);
            EXPECT_EQ(w.session().recordCount(), taken) << "stored after the Stop";
            EXPECT_FALSE(clock->isActive(LiveTimer::Demo));
        }
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// The option buttons turned by a screen reader's toggle are the options the
// window uses: the acquisition type the switch starts is the one checked,
// the chart's legend shows the statistics checked.
TEST_F(LiveSwitch, TheOptionsAScreenReaderTurnsAreTheOptionsUsed)
{
    chooseParameters();
    selectBoiler();
    frmRuntime &w = open();
    w.show();
    ASSERT_EQ(w.options()->acqType(), atStandard);
    QRadioButton *demo = nullptr;
    for (QRadioButton *b : w.findChildren<QRadioButton *>(QStringLiteral("optACQType")))
        if (b->property("ctlIndex").toInt() == atDemo)
            demo = b;
    ASSERT_NE(demo, nullptr);
    doAccessibleAction(demo, QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(demo->isChecked());
    EXPECT_EQ(w.options()->acqType(), atDemo);
    // The start runs the demo, not a listening on the port.
    doAccessibleAction(theSwitch(), QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(w.engine().isRunning());
    EXPECT_EQ(w.engine().acquisition().type, atDemo);
    EXPECT_FALSE(w.engine().link().PortOpen());
    doAccessibleAction(theSwitch(), QAccessibleActionInterface::toggleAction());
    ASSERT_FALSE(w.engine().isRunning());

    // The statistics: one box off and on, then "All", which takes the four.
    ASSERT_TRUE(w.chart().legend.showMax);
    ASSERT_FALSE(w.chart().legend.showActual);
    doAccessibleAction(child<QCheckBox>("ckMax"), QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(w.chart().legend.showMax);
    doAccessibleAction(child<QCheckBox>("ckMax"), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(w.chart().legend.showMax);
    EXPECT_FALSE(w.chart().legend.showActual);
    doAccessibleAction(child<QCheckBox>("ckAll"), QAccessibleActionInterface::toggleAction());
    for (const char *box : {"ckActual", "ckMax", "ckMin", "ckMean"}) {
        EXPECT_TRUE(child<QCheckBox>(box)->isChecked()) << box;
        EXPECT_FALSE(child<QCheckBox>(box)->isEnabled()) << box;
    }
    const ChartLegendSettings &legend = w.chart().legend;
    EXPECT_TRUE(legend.showActual && legend.showMax && legend.showMin && legend.showMean);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// Sessions stopped every 0.1 s from their start to their third second, so
// before, on and after each row and each tick of the counters, while the
// window's events run between the clock's steps (the writer answers when
// it answers): once the writer has answered, the status bar counts the
// rows the analysis holds, and every row taken is stored.
TEST_F(LiveSwitch, AtStopTheRecordedSamplesAreTheRowsTheAnalysisHolds)
{
    frmRuntime &w = openDemo();
    QPushButton *sw = theSwitch();
    for (int stopAtMs = 0; stopAtMs <= 3000; stopAtMs += 100) {
        SCOPED_TRACE(stopAtMs);
        click(sw);
        ASSERT_TRUE(w.engine().isRunning());
        for (int ms = 0; ms < stopAtMs; ms += 100) {
            clock->run(100);
            QCoreApplication::processEvents();
        }
        click(sw);
        ASSERT_FALSE(w.engine().isRunning());
        w.session().storage().flush();
        const int rows = rowsOf(w.session().storage().groupId());
        EXPECT_EQ(rows, w.session().recordCount());
        EXPECT_EQ(recordedShown(), recorded(rows));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// A slow disk: another program holds the database while the session takes
// its last rows, and lets it go after the Stop. At the Stop the status bar
// counts the rows written by then; the rows written after it are counted
// as they are written.
TEST_F(LiveSwitch, RowsWrittenAfterTheStopAreCountedAsTheyAreWritten)
{
    frmRuntime &w = openDemo();
    QPushButton *sw = theSwitch();
    click(sw);
    clock->run(400); // the first row
    ASSERT_TRUE(runEventsUntil([&] { return w.session().storedCount() == 1; }, 10000));
    {
        AnotherProgramsLock lock(gDB.path());
        ASSERT_TRUE(lock.held());
        clock->run(2500); // two more rows, for a writer that waits
        ASSERT_EQ(w.session().recordCount(), 3);
        click(sw);
        ASSERT_FALSE(w.engine().isRunning());
        EXPECT_EQ(recordedShown(), recorded(1));
    }
    w.session().storage().flush();
    const int rows = rowsOf(w.session().storage().groupId());
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(recordedShown(), recorded(rows));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

} // namespace
