#pragma once

#include "live/engine.h"
#include "live/livesink.h"
#include "live_fixture.h"
#include "manual_clock.h"
#include "platform/fakeserialport.h"
#include "tests/support/scripted_dialogs.h"
#include "tools/sim/livesim.h"

#include <QList>

#include <memory>

// A sink that records what the engine hands it and keeps rows the way the
// storage does: the first data set, then one whenever the registration
// interval has passed since the last kept row.
class RecordingSink : public live::LiveSink {
public:
    void acquisitionStarted(const live::LiveAcquisition &acquisition) override
    {
        ++started;
        lastAcquisition = acquisition;
        kept = 0;
    }
    bool checkFirstDataSet(const live::LiveRecord &, const live::LiveAcquisition &) override
    {
        ++checks;
        if (!checkAnswer && !refusal.isEmpty()) {
            live::SinkFailure f;
            f.refusal = {refusal, platform::Icon::Critical};
            reportFailure(f);
        }
        return checkAnswer;
    }
    bool dataSetComplete(const live::LiveRecord &record, const live::LiveAcquisition &acquisition,
                         const live::LiveMoment &now) override
    {
        if (!storeAnswer) {
            gErr.Number = kErrDatabase;
            gErr.Description = QStringLiteral("disk full");
            return false;
        }
        ticks << now;
        records << record;
        lastAcquisition = acquisition;
        if (kept == 0 || now.ms >= lastKeptMs + qint64(acquisition.registrationSec) * 1000) {
            ++kept;
            lastKeptMs = now.ms;
        }
        return true;
    }
    int recordCount() const override { return kept; }
    // The rows kept, or, once the test plays a writer (tellWritten), the
    // rows it has written.
    int storedCount() const override { return written < 0 ? kept : written; }
    void acquisitionStopped() override { ++stopped; }
    // A failure the storage's writer tells afterwards, outside any event.
    void tellFailure(const live::SinkFailure &failure) { reportFailure(failure); }
    // A writer that has written n rows by now, told outside any event.
    void tellWritten(int n)
    {
        written = n;
        reportStored();
    }

    bool checkAnswer = true;
    QString refusal; // the message of a refusing check
    bool storeAnswer = true;
    int started = 0;
    int stopped = 0;
    int checks = 0;
    int kept = 0;
    int written = -1;
    qint64 lastKeptMs = 0;
    QList<live::LiveMoment> ticks;
    QList<live::LiveRecord> records;
    live::LiveAcquisition lastAcquisition;
};

// The engine on the fake port, its timers on the manual clock, the analyser's
// frames scripted on the line, the messages answered by the scripted dialogs.
class EngineTest : public LiveTest {
protected:
    EngineTest()
    {
        auto p = std::make_unique<platform::FakeSerialPort>();
        port = p.get();
        auto c = std::make_unique<ManualClock>(*port);
        clock = c.get();
        engine = std::make_unique<live::AcquisitionEngine>(
            std::make_unique<live::LiveLink>(std::move(p)), std::move(c));
        engine->setSink(&sink);
        live::AcquisitionEngine::Hooks hooks;
        hooks.listsChosen = [this] { return listsChosen; };
        hooks.setChart = [this] {
            ++chartSetUps;
            return chartAnswer;
        };
        hooks.reloadLists = [this] { ++listReloads; };
        engine->setHooks(hooks);
        engine->setStoredTypeId(12);
    }

    // The frames of one complete extended data set, as the listening line
    // carries them (the cell codes in the 8A00 frame).
    QByteArray extendedDataSet() const
    {
        QByteArray bytes;
        for (const quint16 command : {0x8600, 0x8100, 0x8500, 0x8A02, 0x8700, 0x8A00})
            bytes += analyser.replyFrame(command);
        return bytes;
    }

    // Starts listening and checks that the engine waits for frames.
    void startListening()
    {
        engine->start(live::atStandard);
        ASSERT_TRUE(engine->isRunning());
        ASSERT_EQ(engine->engineState(), live::esWaiting);
    }

    // Every `everyMs` a complete data set arrives, for `forMs`.
    void feedDataSets(qint64 everyMs, qint64 forMs)
    {
        const QByteArray set = extendedDataSet();
        const qint64 end = port->nowMs() + forMs;
        while (port->nowMs() < end && engine->isRunning()) {
            port->deliver(set);
            clock->run(everyMs);
        }
    }

    platform::FakeSerialPort *port = nullptr;
    ManualClock *clock = nullptr;
    RecordingSink sink;
    std::unique_ptr<live::AcquisitionEngine> engine;
    sim::LiveAnalyser analyser{12}; // frames only: never started
    ScriptedDialogs dialogs;
    bool listsChosen = true;
    bool chartAnswer = true;
    int chartSetUps = 0;
    int listReloads = 0;
};
