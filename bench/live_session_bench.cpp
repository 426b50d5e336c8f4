// A live acquisition of many hours at 10 complete data sets a second, with
// time sped up by a clock of its own: every data set is generated as the
// demo does, handed to storage (a row stored every registration interval,
// into a Gas.mdb of its own) and computed for both live lists (the 8 chart
// entries and every grid entry of the second family's parameter file). The
// figures: the time per data set and the growth of the resident memory
// between the end of the first minute and the end of the session. Goals:
// growth under 20 MB, and a data set well within its 100 ms.
//
// Usage: bench-live-session [hours, default 8] [registration seconds, default 1]
#include "bench/analysis_rows.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/measurestore.h"
#include "core/params.h"
#include "evaluation/emissions.h"
#include "live/demo.h"
#include "live/livestorage.h"
#include "live/livevalues.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Resident memory of the process, in kB.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double hours = argc > 1 ? std::max(0.01, atof(argv[1])) : 8.0;
    const int registrationSec = argc > 2 ? std::max(0, atoi(argv[2])) : 1;
    const qint64 sets = qint64(hours * 3600.0 * 10.0);
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();

    QTemporaryDir home;
    const QString db = home.filePath(QStringLiteral("Gas.mdb"));
    if (!QFile::copy(QDir(CINDRAL_BUILD_APP_DIR).filePath(QStringLiteral("Gas.mdb")), db)) {
        std::fprintf(stderr, "no Gas.mdb in the build\n");
        return 1;
    }
    QFile::setPermissions(db, QFile::permissions(db) | QFileDevice::WriteOwner);
    gDB.open(db);
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')"));
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                            "\"InstrumentID\", \"Tipo_Camino\", \"Diametro_Camino\", \"Co2_to_use\", "
                            "\"bws\", \"K_Vel\") VALUES ('P1', 'B1', 0, 13, 1, 0.5, 1, 10, 0.84)"));
    gDB.exec(QStringLiteral("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, "
                            "11.7, 0.238, 0.9, 0, 19, 9.59, 1, 1)"));

    ParamTable table;
    if (!ParseParamEntries(bench::parameterEntries(QDir(CINDRAL_BUILD_APP_DIR)
                                                       .filePath(QStringLiteral("MeasHollin.ini"))),
                           false, table)) {
        std::fprintf(stderr, "cannot read MeasHollin.ini\n");
        return 1;
    }
    ParamTable grid;
    for (const ParamDef &def : table)
        if (!def.Kind.isEmpty() && def.Number != 249 && def.Number != 250 && def.Number != 254)
            grid << def;
    const ParamTable chart = grid.mid(0, 8);

    // The session's time, sped up: the engine's monotonic milliseconds and
    // the wall clock of the time stamps.
    qint64 sessionMs = 0;
    const QDateTime start(QDate(2024, 3, 12), QTime(8, 0));
    live::LiveStorage storage;
    live::LiveRecord record;
    const live::DemoAcquisition demo;
    record.measure.typeId = 13;
    live::DemoAcquisition::SetDemoCellsExtended(record);
    live::AcquisitionInput input;
    input.selection = {QStringLiteral("P1"), QStringLiteral("B1")};
    input.extendedSet = true;
    std::unique_ptr<live::LiveValues> values;

    const qint64 warmUp = std::min<qint64>(600, sets); // the first minute
    long rssWarm = 0;
    qint64 stored = 0;
    double busyMs = 0;
    double worstMs = 0;
    QElapsedTimer timer;
    for (qint64 i = 0; i < sets; ++i) {
        timer.start();
        demo.makeDemoValues(record, table, start.addMSecs(sessionMs));
        if (storage.recordCount() == 0) {
            const live::CheckOutcome check = storage.CheckGroupCellconfig(record, input);
            if (!check.ok) {
                std::fprintf(stderr, "check: %s\n", qPrintable(check.message.text));
                return 1;
            }
            live::LiveValueSetup setup;
            setup.table = table;
            setup.analysis = storage.analysisRow();
            setup.fuels = MeasuresStore::fuels();
            setup.units.unitEmessi = 1;
            setup.analyserType = 13;
            setup.stack = ChimneyData::fromBoilerRow(MeasuresStore::boiler("P1", "B1"));
            setup.extendedSet = true;
            values = std::make_unique<live::LiveValues>(setup);
        }
        const live::SaveOutcome saved = storage.SaveMeasure(record, registrationSec, sessionMs);
        if (saved.failed()) {
            std::fprintf(stderr, "storage: %s\n", qPrintable(saved.error.Description));
            return 1;
        }
        stored += saved.committed ? 1 : 0;
        const QVector<live::LiveValue> c = values->compute(saved.row, chart);
        const QVector<live::LiveValue> g = values->compute(saved.row, grid);
        if (c.size() != chart.size() || g.size() != grid.size())
            return 1;
        const double ms = timer.nsecsElapsed() / 1e6;
        busyMs += ms;
        worstMs = std::max(worstMs, ms);
        sessionMs += 100;
        if (i + 1 == warmUp)
            rssWarm = residentKb();
    }
    const long rssEnd = residentKb();
    const double growthMb = double(rssEnd - rssWarm) / 1024.0;
    std::printf("live session: %.2f h, %lld data sets, %lld rows stored (every %d s), "
                "%d chart and %d grid values a set\n",
                hours, (long long)sets, (long long)stored, registrationSec, int(chart.size()),
                int(grid.size()));
    std::printf("time per data set: %.3f ms on average, %.3f ms at worst\n", busyMs / double(sets),
                worstMs);
    std::printf("resident memory: %.1f MB after the first minute, %.1f MB at the end, "
                "growth %.1f MB (goal under 20 MB)\n",
                rssWarm / 1024.0, rssEnd / 1024.0, growthMb);
    gDB.close();
    return growthMb < 20.0 ? 0 : 2;
}
