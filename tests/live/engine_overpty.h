#pragma once

#include "core/linksettings.h"
#include "engine_fixture.h"
#include "live/engine.h"
#include "live/liveclock.h"
#include "live/livelink.h"
#include "tools/sim/livesim.h"

#include <memory>

// The acquisition engine on the program's own timers against the simulated
// analyser of a type on a pseudo-terminal (COM 3, a plain line), with a
// recording sink, scripted dialogs and hooks that let every start go on.
class EngineOverPtyTest : public LiveTest {
protected:
    explicit EngineOverPtyTest(quint8 analyserType) : sim(analyserType) {}

    void SetUp() override
    {
        LiveTest::SetUp();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        writeConfig(simulatorConfig(sim.portPath()));
        CurrentLinkSettings().infrared = false;
        engine = std::make_unique<live::AcquisitionEngine>(std::make_unique<live::LiveLink>(),
                                                           std::make_unique<live::QtLiveClock>());
        engine->setSink(&sink);
        live::AcquisitionEngine::Hooks hooks;
        hooks.listsChosen = [] { return true; };
        hooks.setChart = [] { return true; };
        engine->setHooks(hooks);
    }
    void TearDown() override
    {
        engine.reset();
        sim.stop();
        LiveTest::TearDown();
    }

    sim::LiveAnalyser sim;
    RecordingSink sink;
    ScriptedDialogs dialogs;
    std::unique_ptr<live::AcquisitionEngine> engine;
};
