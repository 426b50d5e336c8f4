// The live window: its first opening, its options stored and restored, the
// chart settings files (load, save with its name checks, set as default,
// delete with its refusals, a default that is missing), the switch with the
// option controls, a demo started while another program holds the
// database, the boiler's analyser type, and how the program opens it.
#include "live/graphoptions.h"
#include "liveui/registerlive.h"
#include "liveui/runtimechartfiles.h"
#include "liveui/runtimeoptions.h"
#include "platform/settingsstore.h"
#include "browser/selectorlinks.h"
#include "core/notices.h"
#include "program/registerwindows.h"
#include "runtime_fixture.h"
#include "tests/support/db_helpers.h"
#include "tests/support/event_wait.h"
#include "liveui/runtimechart.h"
#include "liveui/runtimedisplays.h"
#include "ui/formutils.h"
#include "core/language.h"
#include "langman/languagemanager.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace live;
using platform::Answer;

namespace {

// The status text of a window at rest in English. It is expected after opening and again after a
// start that was refused.
const QString kPressOn = QStringLiteral("Press on to start test");

// Reads what is really stored, not what the window shows. A key that was never written gives "-",
// which the tests use to prove that an action stored nothing.
QString graphOption(const char *key)
{
    return platform::settings::read(QStringLiteral("Graph Options"), QLatin1String(key),
                                    QStringLiteral("-"));
}

// ----------------------------------------------------------- opening

TEST_F(RuntimeWindowTest, FirstOpeningShowsTheDefaults)
{
    frmRuntime &w = open();
    // With nothing stored, the controls must give back the same values as a newly made
    // GraphOptions.
    EXPECT_EQ(w.options()->options(), GraphOptions());
    EXPECT_EQ(w.chartCfgFile(), StandardChartFile());
    EXPECT_EQ(w.chartFiles()->selectedName(), QStringLiteral("standard.cfg"));
    EXPECT_EQ(w.chartFiles()->labelText(), QStringLiteral("Actual Default  standard.cfg"));
    EXPECT_EQ(w.panelText(spStatus), kPressOn);
    EXPECT_EQ(w.storedTypeId(), 10) << "no boiler chosen";
    EXPECT_FALSE(w.switchIsOn());
    EXPECT_TRUE(w.backEnabled());
    // Never smaller than 10665 by 7095 twips.
    w.resize(100, 100);
    // A twip is 1/1440 inch, so at 96 dpi 15 of them make a pixel: 10665 / 15 = 711 and 7095 / 15
    // = 473.
    EXPECT_GE(w.width(), 711);
    EXPECT_GE(w.height(), 473);
}

TEST_F(RuntimeWindowTest, TheBoilersAnalyserTypeIsTheStoredOne)
{
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')"));
    // Three boilers with a type of 12, a type of 0 and an empty field. The fourth one asked for
    // below, "Gone", has no row at all, and that gives 10, the same as no boiler chosen.
    const QPair<const char *, QVariant> cases[] = {
        {"B12", 12}, {"B0", 0}, {"BNull", QVariant()}};
    for (const auto &c : cases)
        gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", "
                                "\"InstrumentID\") VALUES ('P1', ?, ?)"),
                 {QLatin1String(c.first), c.second});
    // An empty field is a type not known yet, as 0 is: the first data set
    // tells it.
    const QPair<const char *, int> expected[] = {{"B12", 12}, {"B0", 0}, {"BNull", 0}, {"Gone", 10}};
    for (const auto &e : expected) {
        // The boiler is handed over before the window is opened again, because the new window
        // takes its type from there.
        SetHandOverBoiler(QStringLiteral("P1"), QLatin1String(e.first));
        reopen();
        EXPECT_EQ(window->storedTypeId(), e.second) << e.first;
    }
}

TEST_F(RuntimeWindowTest, AppliedOptionsComeBackAtTheNextOpening)
{
    frmRuntime &w = open();
    GraphOptions o;
    o.scrollingType = stScrollSmooth;
    o.timeScale = 25;
    o.acqTimeSec = 5;
    o.autoStopEnabled = true;
    // 23:59:59 in seconds: 82800 + 3540 + 59 = 86399, the number the engine must show after Apply.
    o.autoStopSec = 23 * 3600 + 59 * 60 + 59;
    o.registrationSec = 3600;
    o.showActual = true;
    o.showMean = false;
    o.acqType = atPCMaster;
    w.options()->setOptions(o);
    w.cmdApply_Click();
    // Apply hands the times to the engine at once, without a new start of the window.
    EXPECT_EQ(w.engine().times().autoStopSec, 86399);
    EXPECT_TRUE(w.engine().times().autoStop);
    EXPECT_EQ(graphOption("SkinName"), QStringLiteral("-")) << "Apply stores no chart file";

    // The new window has only the stored settings to go by, so equal options prove that each one
    // was both written and read.
    reopen();
    EXPECT_EQ(window->options()->options(), o);
    EXPECT_EQ(window->engine().times().acqTimeSec, 5);
}

TEST_F(RuntimeWindowTest, StoredOptionsAsTheControlsTakeThem)
{
    // The settings are written before the window opens, since it reads them then. They are stored
    // as text, "1" standing for a checked box.
    for (const char *key : {"ShowActual", "ShowMin", "ShowMax", "ShowMean"})
        platform::settings::write(QStringLiteral("Graph Options"), QLatin1String(key), QStringLiteral("1"));
    platform::settings::write(QStringLiteral("Graph Options"), QStringLiteral("ACQType"), QStringLiteral("5"));
    open();
    // All four statistics: "All" is checked and holds them.
    EXPECT_TRUE(child<QCheckBox>("ckAll")->isChecked());
    // While "All" is checked the four boxes show its state and cannot be changed one by one.
    for (const char *box : {"ckActual", "ckMax", "ckMin", "ckMean"}) {
        EXPECT_TRUE(child<QCheckBox>(box)->isChecked()) << box;
        EXPECT_FALSE(child<QCheckBox>(box)->isEnabled()) << box;
    }
    EXPECT_TRUE(window->chart().legend.showActual);
    // A type beyond the three: "Standard".
    EXPECT_EQ(window->options()->acqType(), atStandard);
    // Clearing "All" clears and frees the four.
    child<QCheckBox>("ckAll")->click();
    for (const char *box : {"ckActual", "ckMax", "ckMin", "ckMean"}) {
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
        EXPECT_TRUE(child<QCheckBox>(box)->isEnabled()) << box;
    }
    // The legend follows the boxes directly; no Apply is needed.
    EXPECT_FALSE(window->chart().legend.showMean);
}

// ------------------------------------------------------- chart files

TEST_F(RuntimeWindowTest, LoadCfgKeepsTheFileOnlyWhenTheChartTakesIt)
{
    chooseParameters();
    // One file with a channel too many and one with the 8 the chart takes. Both are well-formed,
    // so the count alone decides.
    writeChartFile(QStringLiteral("nine.cfg"), 9);
    const QString good = writeChartFile(QStringLiteral("mine.cfg"), 8);
    frmRuntime &w = open();
    RuntimeChartFiles &files = *w.chartFiles();
    files.refresh();
    EXPECT_EQ(files.fileNames(),
              (QStringList{"mine.cfg", "nine.cfg", "standard.cfg"}));

    // A refused file changes nothing in the chart, and the selection goes back to the file still
    // in use. The list holds bare names while chartCfgFile gives the whole path.
    files.selectName(QStringLiteral("nine.cfg"));
    dialogs.expectMessage(Answer::Ok, QStringLiteral("wrong number of channel"));
    files.cmdLoadSkin_Click();
    EXPECT_EQ(w.chartCfgFile(), StandardChartFile());
    EXPECT_EQ(files.selectedName(), QStringLiteral("standard.cfg"));

    // This file is accepted: chart and selection both move to it, but it becomes no default. That
    // takes cmdSetasDefault_Click.
    files.selectName(QStringLiteral("mine.cfg"));
    files.cmdLoadSkin_Click();
    EXPECT_EQ(w.chartCfgFile(), good);
    EXPECT_EQ(files.selectedName(), QStringLiteral("mine.cfg"));
    EXPECT_EQ(graphOption("SkinName"), QStringLiteral("-")) << "a loaded file is not stored";

    // Nothing chosen: nothing happens.
    files.selectName(QString());
    files.cmdLoadSkin_Click();
    EXPECT_EQ(w.chartCfgFile(), good);
}

TEST_F(RuntimeWindowTest, SaveCfgTakesABaseNameAndAsksBeforeOverwriting)
{
    frmRuntime &w = open();
    RuntimeChartFiles &files = *w.chartFiles();
    const QString test = ChartFolder() + QStringLiteral("/test.cfg");

    dialogs.expectInput(QStringLiteral("test"));
    files.cmdSaveSkin_Click();
    ASSERT_TRUE(QFile::exists(test));
    EXPECT_TRUE(files.fileNames().contains(QStringLiteral("test.cfg")));
    // Reading the file back with the full channel count shows that a save writes what a load
    // accepts.
    EXPECT_EQ(ReadChartSettings(test, kChartChannels).channels.size(), kChartChannels);
    EXPECT_EQ(dialogs.inputRequests().first().prompt,
              QStringLiteral("Insert File Name without extension."));

    // Names that are no plain file name, and a cancel, write nothing.
    for (const char *bad : {"", "  ", "../up", "sub/name", "a\\b", ".hidden", "x:y"}) {
        SCOPED_TRACE(bad);
        // The backslash and the colon are ordinary characters in a Linux file name, but they are
        // refused here like the slash and the leading dot. Empty and blank names get the same
        // message.
        dialogs.expectInput(QLatin1String(bad));
        dialogs.expectMessage(Answer::Ok, QStringLiteral("plain file name"));
        files.cmdSaveSkin_Click();
    }
    // A cancel is nullopt, not an empty string: an empty name is answered with the message, a
    // cancel with nothing.
    dialogs.expectInput(std::nullopt);
    files.cmdSaveSkin_Click();
    // The list still holds just the delivered file and the first save, so none of the refused
    // names left a file.
    EXPECT_EQ(files.fileNames(), (QStringList{"standard.cfg", "test.cfg"}));

    // An existing name: No keeps the file, Yes replaces it.
    QFile::resize(test, 3);
    // The file was cut to 3 bytes to mark it: it still has 3 after No and more after Yes. The name
    // is typed with its extension here, which must not be added a second time.
    dialogs.expectInput(QStringLiteral("test.cfg"));
    dialogs.expectMessage(Answer::No, QStringLiteral("test.cfg"));
    files.cmdSaveSkin_Click();
    EXPECT_EQ(QFileInfo(test).size(), 3);
    // Blanks around the name are dropped, so this asks about test.cfg again.
    dialogs.expectInput(QStringLiteral(" test "));
    dialogs.expectMessage(Answer::Yes, QStringLiteral("test.cfg"));
    files.cmdSaveSkin_Click();
    EXPECT_GT(QFileInfo(test).size(), 3);
}

TEST_F(RuntimeWindowTest, SetAsDefaultStoresTheFileForTheNextOpening)
{
    chooseParameters();
    const QString mine = writeChartFile(QStringLiteral("mine.cfg"), 8);
    frmRuntime &w = open();
    w.chartFiles()->refresh();
    w.chartFiles()->selectName(QStringLiteral("mine.cfg"));
    w.chartFiles()->cmdSetasDefault_Click();
    // The whole path is stored, though the list was given only the name.
    EXPECT_EQ(graphOption("SkinName"), mine);
    EXPECT_EQ(DefaultChartFile(), mine);
    EXPECT_EQ(w.chartCfgFile(), StandardChartFile()) << "the chart is not reloaded";

    // Only a new window takes up the stored default, in its chart and in its label.
    reopen();
    EXPECT_EQ(window->chartCfgFile(), mine);
    EXPECT_EQ(window->chartFiles()->labelText(), QStringLiteral("Actual Default  mine.cfg"));
}

TEST_F(RuntimeWindowTest, DeleteCfgKeepsTheDeliveredFileAndTheDefault)
{
    const QString mine = writeChartFile(QStringLiteral("mine.cfg"), 8);
    const QString other = writeChartFile(QStringLiteral("other.cfg"), 8);
    // Stored before the window opens, so that the refusal below meets a file that is the default
    // already.
    StoreDefaultChartFile(mine);
    frmRuntime &w = open();
    RuntimeChartFiles &files = *w.chartFiles();

    // The delivered file and the default are refused with a plain message; the question whether to
    // delete comes only for a file that may go.
    files.selectName(QStringLiteral("standard.cfg"));
    dialogs.expectMessage(Answer::Ok, QStringLiteral("delivered with the program"));
    files.cmdDeleteCfg_Click();
    files.selectName(QStringLiteral("mine.cfg"));
    dialogs.expectMessage(Answer::Ok, QStringLiteral("default configuration file"));
    files.cmdDeleteCfg_Click();
    EXPECT_TRUE(QFile::exists(StandardChartFile()));
    EXPECT_TRUE(QFile::exists(mine));

    files.selectName(QStringLiteral("other.cfg"));
    dialogs.expectMessage(Answer::No, QStringLiteral("delete selected Configuration File"));
    files.cmdDeleteCfg_Click();
    EXPECT_TRUE(QFile::exists(other));
    // The same file as before the No, now with Yes: the answer alone makes the difference.
    files.selectName(QStringLiteral("other.cfg"));
    dialogs.expectMessage(Answer::Yes, QStringLiteral("delete selected Configuration File"));
    files.cmdDeleteCfg_Click();
    EXPECT_FALSE(QFile::exists(other));
    // The list is brought up to date by the deletion itself; the test calls no refresh.
    EXPECT_EQ(files.fileNames(), (QStringList{"mine.cfg", "standard.cfg"}));

    // Nothing chosen: nothing asked.
    files.selectName(QString());
    files.cmdDeleteCfg_Click();
}

TEST_F(RuntimeWindowTest, AMissingDefaultFileGivesWayToTheStandardOne)
{
    chooseParameters();
    // The path is stored but no such file is written, as if it had been removed since it was made
    // the default.
    StoreDefaultChartFile(ChartFolder() + QStringLiteral("/gone.cfg"));
    // Scripted before the opening, because the window loads its default file, and reports the
    // failure, while it opens.
    dialogs.expectMessage(Answer::Ok, QStringLiteral("File not found"));
    frmRuntime &w = open();
    EXPECT_EQ(w.chartCfgFile(), StandardChartFile());
    EXPECT_EQ(w.panelText(spStatus), kPressOn);
    // The standard file was really loaded, not just named: the chart has its full set of channels.
    EXPECT_EQ(w.chart().channels.size(), kChartChannels);
    // The window works: the options can be applied and the switch used.
    w.cmdApply_Click();
    w.iSwitch_StartStop(true);
    EXPECT_TRUE(w.switchIsOn());
    w.iSwitch_StartStop(false);
}

// --------------------------------------------------------- the switch

TEST_F(RuntimeWindowTest, TheSwitchFollowsTheAcquisitionAndHoldsTheOptions)
{
    chooseParameters();
    frmRuntime &w = open();
    // The rest of the test needs the type that listens, because it waits for the silence on the
    // line to end the acquisition.
    ASSERT_EQ(w.options()->acqType(), atStandard);
    w.iSwitch_StartStop(true);
    EXPECT_TRUE(w.engine().isRunning());
    EXPECT_TRUE(w.switchIsOn());
    EXPECT_FALSE(w.backEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdApply")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>("optACQType")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdSelCol")->isEnabled());
    // The chart file buttons stay usable.
    EXPECT_TRUE(child<QPushButton>("cmdLoadSkin")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("ckMax")->isEnabled());

    // Silence on the line: the eleventh timeout stops it.
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Timeout"));
    // The manual clock passes these 6 s without real waiting. Eleven timeouts have to fit in, so
    // one may last 545 ms at most (6000 / 11).
    clock->run(6000);
    EXPECT_FALSE(w.engine().isRunning());
    // Nobody used the switch: it goes off, and the controls come back, because the engine stopped.
    EXPECT_FALSE(w.switchIsOn());
    EXPECT_TRUE(w.backEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdApply")->isEnabled());
}

TEST_F(RuntimeWindowTest, ADemoOnABoilerNotYetBoundStartsWhileAnotherProgramHoldsTheDatabase)
{
    chooseParameters();
    selectBoiler(); // bound to no analyser yet
    frmRuntime &w = open();
    // Only the type is changed; the other options stay as the window had them.
    GraphOptions o = w.options()->options();
    o.acqType = atDemo;
    w.options()->setOptions(o);
    // An empty field reads as 0 through toInt, so 0 stands for a boiler not bound yet, whichever
    // of the two the row holds.
    const auto boilerType = [] {
        return gDB.value("SELECT \"InstrumentID\" FROM tabGenerators WHERE \"Boiler ID\" = 'B1'")
            .toInt();
    };
    {
        // The lock lasts as long as this block. The query for the boiler's type inside it still
        // works, so the lock keeps out writing, not reading.
        AnotherProgramsLock lock(gDB.path());
        ASSERT_TRUE(lock.held());
        w.iSwitch_StartStop(true);
        // Started at once, without a word; the boiler's binding waits.
        EXPECT_TRUE(w.switchIsOn());
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(boilerType(), 0);
    }
    // The lock is gone: the demo's data sets are stored under its boiler,
    // now bound to the demo's analyser type.
    ASSERT_TRUE(clock->runUntil([&] { return w.session().recordCount() >= 1; }, 5000));
    // A row taken is not yet a row written. The flush has the waiting writes done before the
    // counts and the tables are read.
    w.session().storage().flush();
    EXPECT_EQ(w.session().storedCount(), 1);
    EXPECT_EQ(boilerType(), 13);
    // Exactly one group, under the boiler that was chosen before the start.
    EXPECT_EQ(dbRows("SELECT \"Plant ID\", \"Boiler ID\" FROM tabGroups"),
              (QList<QVariantMap>{{{"Plant ID", "P1"}, {"Boiler ID", "B1"}}}));
    w.iSwitch_StartStop(false);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(RuntimeWindowTest, ADemoWhoseBoilerCannotBeBoundStopsWithOneMessageAndStoresNothing)
{
    chooseParameters();
    selectBoiler(); // bound to no analyser yet
    frmRuntime &w = open();
    GraphOptions o = w.options()->options();
    o.acqType = atDemo;
    w.options()->setOptions(o);
    // Here the lock is not in a block of its own: it is held until it is released near the end,
    // after the acquisition has stopped.
    AnotherProgramsLock lock(gDB.path()); // and keeps it
    ASSERT_TRUE(lock.held());
    dialogs.expectMessage(Answer::Ok, QStringLiteral("Cell configuration failed."));
    w.iSwitch_StartStop(true);
    // The start itself succeeds even so; the failure to bind the boiler shows up later and then
    // ends the acquisition.
    ASSERT_TRUE(w.switchIsOn());
    clock->run(1000); // data sets come and are taken meanwhile
    // This waits in real time with events running, up to 30 s, where the line before moved only
    // the manual clock.
    ASSERT_TRUE(runEventsUntil([&] { return !w.switchIsOn(); }, 30000));
    // Several data sets may have been taken by now, but they must not bring a message apiece.
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.texts().join(" | ").toStdString();
    const QString text = dialogs.messages().first().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Database busy"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Err. Number 3001"))) << text.toStdString();
    EXPECT_FALSE(w.engine().isRunning());
    // With the lock gone, a write still waiting could now succeed. The flush gives it the chance,
    // and the empty tables then prove that the data sets were dropped and not just delayed.
    EXPECT_TRUE(lock.release());
    w.session().storage().flush();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(gDB.value("SELECT \"InstrumentID\" FROM tabGenerators").toInt(), 0);
    EXPECT_EQ(tableCount("tabGroups"), 0);
    EXPECT_EQ(tableCount("tabMeasures"), 0);
}

TEST_F(RuntimeWindowTest, WithoutParametersTheStartSaysWhichListToFillAndLeavesTheStatusClean)
{
    const QString chartLine =
        QStringLiteral("Choose at least one parameter in Select Parameters > Chart Columns.");
    const QString gridLine =
        QStringLiteral("Choose at least one parameter in Select Parameters > Measures Columns.");
    struct Case {
        const char *name;
        QStringList keys; // set to "True" in Settings.ini
        bool chartMissing, gridMissing;
    };
    // PAR1VIS fills the chart's list alone and PARMEAS2VIS the grid's alone, so each of the two
    // lines of the message is also tested without the other.
    const Case cases[] = {
        {"nothing chosen", {}, true, true},
        {"no grid parameter", {"PAR1VIS"}, false, true},
        {"no chart parameter", {"PARMEAS2VIS"}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed first, or the key of the case before would still count as a chosen
        // parameter.
        QFile::remove(settingsIniPath());
        for (const QString &key : c.keys)
            WriteIniString(settingsIniPath(), QStringLiteral("States"), key, QStringLiteral("True"));
        frmRuntime &w = open();
        w.cmdApply_Click(); // sets the chart up as far as it goes
        EXPECT_EQ(w.panelText(spStatus), kPressOn);
        dialogs.expectMessage(Answer::Ok, QStringLiteral("Parameter not selected"));
        w.iSwitch_StartStop(true);
        ASSERT_FALSE(dialogs.messages().isEmpty());
        // The messages of the earlier cases are still in the list, so the last one is this
        // start's.
        const QString text = dialogs.messages().last().text;
        EXPECT_EQ(text.contains(chartLine), c.chartMissing) << text.toStdString();
        EXPECT_EQ(text.contains(gridLine), c.gridMissing) << text.toStdString();
        EXPECT_FALSE(w.switchIsOn());
        // The parameters are checked before the line is touched: a refused start leaves the port
        // closed.
        EXPECT_FALSE(w.engine().link().PortOpen());
        EXPECT_EQ(w.panelText(spStatus), kPressOn);
        // The window is discarded before the next case replaces the settings, so that each case
        // opens one of its own.
        window.reset();
    }
}

TEST_F(RuntimeWindowTest, FollowsAChangeOfLanguage)
{
    chooseParameters();
    selectBoiler();
    frmRuntime &w = open();
    // Fetched once and used for both languages: the window is translated in place and keeps its
    // grid.
    QTableView *grid = w.displays()->grid();
    auto caption = [grid] {
        return grid->model()->headerData(0, Qt::Horizontal).toString();
    };
    struct Case {
        int language;
        const char *status, *start, *client, *parameter, *chart, *apply;
    };
    // Italian first, then English again. The second pass shows that the texts also change back,
    // and it leaves the language as the window was opened.
    const Case cases[] = {
        {1, "Premere on per iniziare la prova", "Avvia", "Cliente : P1", "Parametro",
         "Grafico in tempo reale", "Applica"},
        {0, "Press on to start test", "Start", "Client : P1", "Parameter", "Runtime Chart", "Apply"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The index only chooses the language; the call after it brings the new texts to the open
        // windows, so the order matters.
        gLM->setLanguageIndex(c.language);
        TranslateAllForms();
        EXPECT_EQ(w.panelText(spStatus), QString::fromUtf8(c.status));
        EXPECT_EQ(child<QPushButton>("iSwitch")->text(), QString::fromUtf8(c.start));
        EXPECT_TRUE(w.windowTitle().contains(QString::fromUtf8(c.client)))
            << w.windowTitle().toStdString();
        // The IDs in the title are data and stay the same in both languages.
        EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("B1")));
        EXPECT_EQ(caption(), QString::fromUtf8(c.parameter));
        EXPECT_EQ(w.displays()->chart()->chart()->title(), QString::fromUtf8(c.chart));
        EXPECT_EQ(child<QPushButton>("cmdApply")->text(), QString::fromUtf8(c.apply));
    }
}

TEST_F(RuntimeWindowTest, DiagnosticAndAutozeroFollowTheAcquisitionType)
{
    open();
    // EnableSettings(false) is the state during an acquisition, true the state at rest. With
    // atPCMaster the autozero belongs to the first and the diagnostic to the second; the other
    // types in the table get neither.
    const struct {
        AcqType type;
        bool enable;
        bool autozero, diagnostic;
    } cases[] = {
        {atPCMaster, false, true, false},
        {atPCMaster, true, false, true},
        {atStandard, false, false, false},
        {atStandard, true, false, false},
        {atDemo, false, false, false},
    };
    for (const auto &c : cases) {
        GraphOptions o;
        o.acqType = c.type;
        window->options()->setOptions(o);
        // Called directly, so no analyser and no start are needed. The type is set before it,
        // since the two buttons depend on both.
        window->EnableSettings(c.enable);
        EXPECT_EQ(child<QPushButton>("cmdSendAutozero")->isEnabled(), c.autozero) << c.type << c.enable;
        EXPECT_EQ(child<QPushButton>("cmdDiagnostic")->isEnabled(), c.diagnostic) << c.type << c.enable;
    }
}

// ------------------------------------------------- how it is opened

TEST_F(RuntimeWindowTest, TheProgramOpensItFromTheFramesMenu)
{
    // This sets up the program's own registration, and the window is then opened by the frame's
    // command and not by the fixture.
    RegisterProgramWindows();
    ASSERT_TRUE(Windows::isRegistered(QStringLiteral("frmRuntime")));
    ASSERT_TRUE(bool(frameCommands().showRuntime));
    frameCommands().showRuntime();
    // The window is looked up by its name because the command returns nothing; the fixture's own
    // window pointer has no part in this.
    QWidget *w = Windows::loaded(QStringLiteral("frmRuntime"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Back sends the selector to read again and closes the window.
    int reads = 0;
    QObject owner;
    notices().analysesChanged.subscribe(&owner, [&reads] { ++reads; });
    qobject_cast<frmRuntime *>(w)->cmdBack_Click();
    // Lets what the close has posted be carried out before the list of loaded windows is checked.
    QApplication::processEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Windows::loaded(QStringLiteral("frmRuntime")), nullptr);
}

} // namespace
