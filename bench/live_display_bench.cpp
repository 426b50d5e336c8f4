// A live acquisition of many hours at 10 complete data sets a second
// through the live window's session and its real displays, with time sped
// up (the moments the engine would hand over, on a clock of their own):
// each data set is generated as the demo does, taken for storage (a row
// every registration interval, written by the storage's writer into a
// Gas.mdb of its own), computed for both lists (8 chart entries, 10 grid
// entries) and shown on the chart, the display bars and the grid; the chart
// draws its series four times a second and the window paints once a
// second, as on screen. The figures: the growth of the resident memory
// between the end of the first minute and the end of the session (goal
// under 20 MB), the time per data set on the window's thread from storage
// to the refreshed displays (goal: the worst under 50 ms, the data sets
// that store a row included), and the time of a chart drawing and of a
// paint (goal under 20 ms each), the drawing also over the first and the
// last minutes of the session and in the thread's processor time, which
// other programs on the machine do not lengthen (goal: no growth with the
// session's length).
//
// Usage: bench-live-display [hours, default 8] [registration seconds, default 10]
#include "bench/analysis_rows.h"
#include "bench/bench_home.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/measurestore.h"
#include "core/params.h"
#include "live/livesession.h"
#include "live/paramlists.h"
#include "liveui/runtimechart.h"
#include "liveui/runtimedisplays.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// Processor time of the calling thread, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The mean of a few figures, and their count.
struct Mean {
    double sum = 0;
    qint64 n = 0;
    void add(double v)
    {
        sum += v;
        ++n;
    }
    double value() const { return n ? sum / double(n) : 0.0; }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double hours = argc > 1 ? std::max(0.01, atof(argv[1])) : 8.0;
    const int registrationSec = argc > 2 ? std::max(0, atoi(argv[2])) : 10;
    const qint64 sets = qint64(hours * 3600.0 * 10.0);
    gDecimalSep = QStringLiteral(".");
    FillPressureFactors();

    const bench::BenchHome home;
    if (!home.copyIn({QStringLiteral("Gas.mdb")}))
        return 1;
    gDB.open(home.filePath(QStringLiteral("Gas.mdb")));
    gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\") VALUES ('P1')"));
    gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Fuel\", "
                            "\"InstrumentID\", \"Tipo_Camino\", \"Diametro_Camino\", \"Co2_to_use\", "
                            "\"bws\", \"K_Vel\") VALUES ('P1', 'B1', 0, 13, 1, 0.5, 1, 10, 0.84)"));
    gDB.exec(QStringLiteral("INSERT INTO tabFuels VALUES (0, 'Natural gas', 1, 0.66, 0.009, 0.9, "
                            "11.7, 0.238, 0.9, 0, 19, 9.59, 1, 1)"));

    if (!ParseParamEntries(bench::parameterEntries(QDir(CINDRAL_BUILD_APP_DIR)
                                                       .filePath(QStringLiteral("MeasHollin.ini"))),
                           true, gMeasParams)) {
        std::fprintf(stderr, "cannot read MeasHollin.ini\n");
        return 1;
    }
    ParamTable offered;
    for (const ParamDef &def : gMeasParams)
        if (!def.Kind.isEmpty() && def.Number != 249 && def.Number != 250 && def.Number != 254)
            offered << def;
    live::gRuntimeParList = offered.mid(0, 8);
    live::gRuntimeParMeasList = offered.mid(8, 10);

    RuntimeDisplays displays;
    displays.resize(1000, 700);
    displays.show();
    displays.setTimeScale(RuntimeChart::ScrollSmooth, 10);
    displays.setUpChart(ChartSettings(), live::gRuntimeParList, {});
    displays.SetupGrid(live::gRuntimeParMeasList);

    live::LiveSession session(&displays, [] {
        live::AcquisitionInput in;
        in.selection = {QStringLiteral("P1"), QStringLiteral("B1")};
        return in;
    });
    int displayFailures = 0;
    session.onDisplayFailed = [&](const ErrRecord &) { ++displayFailures; };
    session.showMessage = [](const live::LiveMessage &m) {
        if (!m.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
    };
    live::LiveAcquisition acquisition;
    acquisition.type = live::atDemo;
    acquisition.extendedSet = true;
    acquisition.typeId = 13;
    acquisition.registrationSec = registrationSec;
    live::LiveRecord record;
    record.measure.typeId = 13;
    session.acquisitionStarted(acquisition);
    session.configure(record, acquisition);

    // The session's time, sped up.
    const QDateTime start(QDate(2024, 3, 12), QTime(8, 0));
    qint64 sessionMs = 0;
    const qint64 warmUp = std::min<qint64>(600, sets); // the first minute
    long rssWarm = 0;
    double busyMs = 0;
    double worstMs = 0;
    double worstCpuMs = 0; // in the thread's processor time
    double worstLaterMs = 0; // after the first data set (the check, the calculator)
    double worstShownMs = 0; // of the data sets that stored no row: the displays alone
    double drawMs = 0, worstDrawMs = 0, paintMs = 0, worstPaintMs = 0;
    qint64 draws = 0, paints = 0;
    // The drawing over minutes 1 to 7 and over the last six minutes: wall
    // and processor time.
    const qint64 earlyFrom = std::min<qint64>(600, sets), earlyTo = std::min<qint64>(4200, sets);
    const qint64 lateFrom = std::max<qint64>(earlyTo, sets - 3600);
    Mean earlyWall, earlyCpu, lateWall, lateCpu;
    QElapsedTimer timer;
    for (qint64 i = 0; i < sets; ++i) {
        const live::LiveMoment now{sessionMs, start.addMSecs(sessionMs)};
        session.makeValues(record, now);
        const int storedBefore = session.recordCount();
        const double setCpuBefore = threadCpuMs();
        timer.start();
        if (session.recordCount() == 0 && !session.checkFirstDataSet(record, acquisition))
            return 1;
        if (!session.dataSetComplete(record, acquisition, now)) {
            std::fprintf(stderr, "storage: %s\n", qPrintable(gErr.Description));
            return 1;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        worstCpuMs = std::max(worstCpuMs, threadCpuMs() - setCpuBefore);
        busyMs += ms;
        worstMs = std::max(worstMs, ms);
        if (i > 0)
            worstLaterMs = std::max(worstLaterMs, ms);
        if (session.recordCount() == storedBefore)
            worstShownMs = std::max(worstShownMs, ms);
        // The chart draws four times a second (every 2.5 data sets) and the
        // window paints; both are timed apart from the data sets.
        if (i % 5 == 2 || i % 5 == 4) {
            const double cpuBefore = threadCpuMs();
            timer.start();
            displays.chart()->drawNow();
            const double d = timer.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs() - cpuBefore;
            if (i >= earlyFrom && i < earlyTo) {
                earlyWall.add(d);
                earlyCpu.add(cpu);
            } else if (i >= lateFrom) {
                lateWall.add(d);
                lateCpu.add(cpu);
            }
            drawMs += d;
            worstDrawMs = std::max(worstDrawMs, d);
            ++draws;
        }
        if (i % 10 == 9) {
            timer.start();
            displays.repaint();
            QApplication::processEvents();
            const double p = timer.nsecsElapsed() / 1e6;
            paintMs += p;
            worstPaintMs = std::max(worstPaintMs, p);
            ++paints;
        }
        sessionMs += 100;
        if (i + 1 == warmUp)
            rssWarm = residentKb();
    }
    const long rssEnd = residentKb();
    const double growthMb = double(rssEnd - rssWarm) / 1024.0;
    // The rows taken are written by the storage's writer: its last ones now.
    session.acquisitionStopped();
    session.storage().flush();
    const int stored = session.storedCount();
    std::printf("live displays: %.2f h, %lld data sets, %d rows stored (every %d s), "
                "%d chart and %d grid values a set, %d display failures\n",
                hours, (long long)sets, stored, registrationSec,
                int(live::gRuntimeParList.size()), int(live::gRuntimeParMeasList.size()),
                displayFailures);
    std::printf("chart points kept in channel 1: %d of %lld\n",
                int(displays.chart()->trace(0).points().size()),
                (long long)displays.chart()->trace(0).count());
    std::printf("time per data set on the window's thread: %.3f ms on average, %.3f ms at worst "
                "(goal under 50 ms; %.3f ms of processor time), %.3f ms at worst after the first; "
                "%.3f ms at worst of those that stored no row\n",
                busyMs / double(sets), worstMs, worstCpuMs, worstLaterMs, worstShownMs);
    std::printf("chart drawing (series and axis from the traces): %.3f ms on average, %.3f ms at "
                "worst; window painting: %.3f ms on average, %.3f ms at worst\n",
                draws ? drawMs / double(draws) : 0.0, worstDrawMs,
                paints ? paintMs / double(paints) : 0.0, worstPaintMs);
    std::printf("chart drawing over minutes 1 to 7: %.3f ms (%.3f ms of processor time); over "
                "the last 6 minutes: %.3f ms (%.3f ms of processor time) on average\n",
                earlyWall.value(), earlyCpu.value(), lateWall.value(), lateCpu.value());
    std::printf("resident memory: %.1f MB after the first minute, %.1f MB at the end, "
                "growth %.1f MB (goal under 20 MB)\n",
                rssWarm / 1024.0, rssEnd / 1024.0, growthMb);
    gDB.close();
    return growthMb < 20.0 ? 0 : 2;
}
