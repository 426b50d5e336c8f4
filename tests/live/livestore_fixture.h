#pragma once

#include "core/database.h"
#include "core/errors.h"
#include "live/livestorage.h"
#include "tests/evaluation/eval_fixture.h"
#include "tests/live/live_records.h"
#include "tests/support/db_helpers.h"
#include "tests/support/test_folder.h"

#include <QDateTime>
#include <QFile>

// The parameter table of a parameter file of the built program folder.
inline ParamTable fileTable(const QString &name)
{
    QFile file(builtAppDir() + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    QStringList lines;
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == QLatin1String("[Parameters]");
        else if (inSection && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char(';')))
            lines << line;
    }
    return tableOf(lines);
}

// Every entry the live column chooser offers.
inline ParamTable liveList(const ParamTable &table)
{
    ParamTable list;
    for (const ParamDef &def : table)
        if (!def.Kind.isEmpty() && def.Number != 249 && def.Number != 250 && def.Number != 254)
            list << def;
    return list;
}

// The time of a test acquisition: the engine's monotonic milliseconds and
// the wall clock move together when told; setWall() moves the wall clock
// alone, as a user setting the computer's clock would.
class SessionTime {
public:
    explicit SessionTime(const QDateTime &start) : wallStart_(start) {}
    QDateTime now() const { return wallStart_.addMSecs(ms_); }
    qint64 ms() const { return ms_; }
    void advanceMs(qint64 ms) { ms_ += ms; }
    void setWall(const QDateTime &wall) { wallStart_ = wall.addMSecs(-ms_); }

private:
    QDateTime wallStart_;
    qint64 ms_ = 0;
};

// A program folder with its own Gas.mdb: plant "P1" with boiler "B1"
// (analyser type 0, not yet bound; fuel 0; a round stack of 0.2 m), the
// fuels 0 to 3 (one of each formula type), a clock that moves only when
// told (12 March 2024, 09:00:00) and the storage of the live window on it.
// The error record comes back as the test found it.
class LiveStoreTest : public EvalTest {
protected:
    void SetUp() override
    {
        EvalTest::SetUp();
        savedErr_ = gErr;
        gErr = ErrRecord();
        gDB.open(folder_.copyFromApp(QStringLiteral("Gas.mdb")));
        gDB.exec("INSERT INTO tabPlants (\"Plant ID\", \"Name\") VALUES ('P1', 'Plant one')");
        gDB.exec("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", \"InstrumentID\", "
                 "\"Tipo_Camino\", \"Diametro_Camino\", \"Co2_to_use\", \"bws\", \"K_Vel\") "
                 "VALUES ('P1', 'B1', 0, 0, 1, 0.2, 1, 8, 0.84)");
        const FuelSpec specs[] = {siegertCo2(), naturalGas(), condensing(), grossAndNet()};
        for (int n = 0; n < 4; ++n) {
            const FuelSpec &g = specs[n];
            gDB.exec("INSERT INTO tabFuels VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {n, QStringLiteral("Fuel %1").arg(n), g.type, g.park1, g.park2, g.parkl,
                      g.co2max, g.parfgj, g.parkgross, g.parknet, g.parh, g.parmh2o, g.qgross,
                      g.qnet});
        }
    }
    void TearDown() override
    {
        gDB.close();
        gErr = savedErr_;
        EvalTest::TearDown();
    }

    static FuelSpec siegertCo2()
    {
        FuelSpec s;
        s.type = 0;
        s.park1 = 0.5f;
        s.park2 = 0.007f;
        s.parkl = 0.95f;
        s.co2max = 15.4f;
        s.parfgj = 0.26f;
        s.parkgross = 1.5f;
        s.parh = 12.0f;
        s.qgross = 1.0f;
        s.qnet = 1.0f;
        return s;
    }
    static FuelSpec condensing()
    {
        FuelSpec s = naturalGas();
        s.type = 2;
        s.parkgross = 1.11f;
        s.parknet = 0.0012f;
        s.parh = 0.5f;
        return s;
    }
    static FuelSpec grossAndNet()
    {
        FuelSpec s;
        s.type = 3;
        s.park1 = 63.0f;
        s.parkl = 0.9f;
        s.co2max = 15.5f;
        s.parfgj = 0.27f;
        s.parkgross = 0.35f;
        s.parknet = 0.38f;
        s.parh = 0.13f;
        s.parmh2o = 0.1f;
        s.qgross = 45.6f;
        s.qnet = 42.8f;
        return s;
    }

    // The analyser of the tests: cells O2, CO, NO, H2, NO2, SO2, CO %,
    // CO2 (IR), CH4 and gas 25, which the live frames never carry.
    static CellCodes extendedCells() { return {1, 2, 5, 4, 6, 7, 3, 22, 9, 25}; }
    static CellCodes basicCells() { return {1, 2, 5, 7, 255, 255, 255, 255, 255, 255}; }

    // A reading; `step` moves O2 and CO a little, so that rows differ.
    static AnalyserReading reading(int step = 0)
    {
        AnalyserReading r;
        r.values = {{1, 3.5f + 0.01f * float(step)},
                    {2, 45.0f + float(step)},
                    {3, 0.012f},
                    {4, 10.0f},
                    {5, 60.0f},
                    {6, 5.0f},
                    {7, 12.0f},
                    {9, 0.03f},
                    {12, 0.02f},
                    {22, 9.8f},
                    {23, 30.0f},
                    {24, 0.0035f},
                    {138, 68.0f},
                    {80, 0.12f}};
        r.flueGas = 180.3f;
        r.ambient = 21.4f;
        r.pressure = 1013.2f;
        r.aux1 = 1200;
        r.aux2 = 800;
        return r;
    }

    // The auxiliary inputs as the start reads them: input 1 from 0 to 100
    // (zero 1000 counts, 0.01 mA a count), input 2 from -10 to 10.
    static std::array<AuxConfig, 2> auxInputs()
    {
        std::array<AuxConfig, 2> aux;
        aux[0].inputType = 2;
        aux[0].decimals = 1;
        aux[0].scaleStart = 0.0f;
        aux[0].scaleEnd = 100.0f;
        aux[0].text2 = QStringLiteral("mbar") + QChar(0) + QChar(0);
        aux[0].unitCode = 3;
        aux[0].zero = 1000.0f;
        aux[0].gain = 0.01f;
        aux[0].valid = true;
        aux[1] = aux[0];
        aux[1].inputType = 17;
        aux[1].scaleStart = -10.0f;
        aux[1].scaleEnd = 10.0f;
        aux[1].text2 = QStringLiteral("V     ");
        aux[1].decimals = 2;
        return aux;
    }

    static live::AcquisitionInput input(bool extended, const QString &boiler = QStringLiteral("B1"))
    {
        live::AcquisitionInput in;
        in.selection.plantId = QStringLiteral("P1");
        in.selection.boilerId = boiler;
        in.operatorName = QStringLiteral("Anna");
        in.extendedSet = extended;
        in.aux = auxInputs();
        in.link.serialPort = 3;
        in.link.baudRate = QStringLiteral("19200");
        return in;
    }

    void setBoilerType(const QVariant &type)
    {
        gDB.exec("UPDATE tabGenerators SET \"InstrumentID\" = ? WHERE \"Boiler ID\" = 'B1'", {type});
    }
    QVariant boilerType() const
    {
        return gDB.value("SELECT \"InstrumentID\" FROM tabGenerators WHERE \"Boiler ID\" = 'B1'");
    }

    SessionTime clock{QDateTime(QDate(2024, 3, 12), QTime(9, 0, 0))};

private:
    TestFolder folder_;
    ErrRecord savedErr_;
};
