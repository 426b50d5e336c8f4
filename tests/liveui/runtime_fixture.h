#pragma once

#include "browser/selectorlinks.h"
#include "core/app.h"
#include "core/chartfiles.h"
#include "core/chartsettingsfile.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/handover.h"
#include "core/linksettings.h"
#include "core/params.h"
#include "core/settings.h"
#include "live/paramlists.h"
#include "liveui/frmruntime.h"
#include "platform/fakeserialport.h"
#include "tests/live/manual_clock.h"
#include "tests/support/saved_tables.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_folder.h"
#include "ui/framecommands.h"
#include "ui/windows.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

// A program folder of its own with Gas.mdb open, the parameter files and the
// delivered chart settings file; the live window on the fake port and the
// manual clock; scripted dialogs. The program-wide state the window touches
// (parameter tables, live lists, hand-over, error record) is put back.
class RuntimeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        for (const char *f : {"Gas.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini",
                              "GroupHollin.ini", "Resource/standard.cfg"})
            folder.copyFromApp(QString::fromLatin1(f));
        ForgetLinkSettings();
        gDB.open(folder.file(QStringLiteral("Gas.mdb")));
        tables_ = SavedParameterTables();
        saved_ = {live::gRuntimeParList, live::gRuntimeParMeasList, gPlantID, gBoilerID, gErr};
        SetHandOverBoiler(QString(), QString());
        gErr = ErrRecord();
    }

    void TearDown() override
    {
        window.reset();
        Windows::unloadAllExcept(nullptr);
        QApplication::processEvents();
        Windows::unregisterAll();
        frameCommands() = FrameCommands();
        selectorLinks() = SelectorLinks();
        gDB.close();
        tables_.restore();
        live::gRuntimeParList = saved_.chart;
        live::gRuntimeParMeasList = saved_.grid;
        SetHandOverBoiler(saved_.plant, saved_.boiler);
        gErr = saved_.err;
        ForgetLinkSettings();
        setEndProgramHandler(nullptr);
    }

    // The live window as the program makes it, on the fake line.
    frmRuntime &open()
    {
        auto p = std::make_unique<platform::FakeSerialPort>();
        port = p.get();
        auto c = std::make_unique<ManualClock>(*port);
        clock = c.get();
        window = std::make_unique<frmRuntime>(std::make_unique<live::LiveLink>(std::move(p)),
                                              std::move(c));
        return *window;
    }
    void reopen()
    {
        window.reset();
        open();
    }

    // Plant "P1" with boiler "B1" (no analyser type yet), chosen in the
    // analysis selector: the boiler an acquisition stores its analysis for.
    static void selectBoiler()
    {
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant one')");
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                 "\"InstrumentID\") VALUES ('P1', 'B1', 0, 0)");
        SetHandOverBoiler(QStringLiteral("P1"), QStringLiteral("B1"));
    }

    // The chart shows parameter 1 and the grid parameter 2 (Settings.ini).
    static void chooseParameters()
    {
        for (const char *key : {"PAR1VIS", "PARMEAS2VIS"})
            WriteIniString(settingsIniPath(), QStringLiteral("States"), QLatin1String(key),
                           QStringLiteral("True"));
    }

    // A chart settings file of the Resource folder with n channels.
    static QString writeChartFile(const QString &name, int channels)
    {
        ChartSettings s;
        s.channels.resize(channels);
        for (int i = 0; i < channels; ++i)
            s.channels[i] = DefaultChannelSettings(i);
        const QString path = ChartFolder() + QLatin1Char('/') + name;
        WriteChartSettings(path, s);
        return path;
    }

    template <typename W> W *child(const char *name) const
    {
        return window->findChild<W *>(QString::fromLatin1(name));
    }

    TestFolder folder;
    ScriptedDialogs dialogs;
    platform::FakeSerialPort *port = nullptr;
    ManualClock *clock = nullptr;
    std::unique_ptr<frmRuntime> window;

private:
    struct Saved {
        ParamTable chart, grid;
        QString plant, boiler;
        ErrRecord err;
    };
    SavedParameterTables tables_;
    Saved saved_;
};
