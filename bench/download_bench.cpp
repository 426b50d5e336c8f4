// Benchmark: a full download of analyses through the transfer window, its
// control and a pseudo-terminal, against the simulated analyser with wire
// timing at 9600 Bd: a full tag sector (60 tags) with 1,000 measures of a
// first-family analyser. The time from the call of getresults to its return
// (the pause after the port opening left out) is set against the wire time
// of every byte exchanged (10 bits a byte); the goal is at most 1.10 x.
//
//   bench-download [--infrared]   (default: a plain line)
#include "analyser/imagebuilder.h"
#include "bench/bench_home.h"
#include "bench/wire_bytes.h"
#include "core/database.h"
#include "core/instrument.h"
#include "core/linksettings.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/simimages.h"
#include "transfer/frmadvance.h"
#include "transfer/globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTags = 60;
constexpr int kMeasures = 1000;
constexpr int kBaud = 9600;

AnalyserImageBuilder makeImages()
{
    AnalyserImageBuilder b(14); // 1017 measure slots
    int made = 0;
    for (int t = 0; t < kTags; ++t) {
        TagSpec tag;
        tag.plant = QStringLiteral("Plant %1").arg(t);
        tag.boiler = QStringLiteral("Boiler %1").arg(t % 3);
        tag.shortName = QStringLiteral("Name %1").arg(t);
        const int count = kMeasures / kTags + (t < kMeasures % kTags ? 1 : 0);
        QList<MeasureSpec> measures;
        for (int i = 0; i < count; ++i, ++made) {
            MeasureSpec m;
            m.when = QDateTime(QDate(2024, 1 + t % 12, 1 + t % 28), QTime(8, 0)).addSecs(60 * i);
            for (int g = 0; g < 9; ++g)
                m.gas[g] = float(made % 1000) / 8 + g;
            m.param80 = 1013.25f;
            m.param60 = qint16(i);
            measures << m;
        }
        b.addTag(tag, measures);
    }
    for (int cell = 1; cell <= 6; ++cell)
        b.setCellCode(cell, quint8(cell));
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool infrared = argc > 1 && std::strcmp(argv[1], "--infrared") == 0;

    const bench::BenchHome dir;
    if (!dir.copyIn(bench::transferFiles()))
        return 1;

    sim::Analyser analyser{14, 0};
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    const AnalyserImageBuilder images = makeImages();
    sim::loadImages(analyser, images);
    analyser.setWireBaud(kBaud);

    if (!dir.writeConfig(5, analyser.portPath(),
                         "Serialport=5\nBaudrate=" + QByteArray::number(kBaud) + "\nAddr=0\n"))
        return 1;
    ForgetLinkSettings();
    CurrentLinkSettings().infrared = infrared;
    gDB.open(dir.filePath(QStringLiteral("Gas.mdb")));

    QWidget frame;
    auto *window = new frmadvance;
    window->setPortPause([](qint64) {});
    QElapsedTimer timer;
    timer.start();
    window->getresults(&frame);
    const double seconds = timer.nsecsElapsed() / 1e9;

    const QString status = window->findChild<QLabel *>(QStringLiteral("lblinfo"))->text();
    const int stored = gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabMeasures")).toInt();
    const QList<sim::Request> requests = analyser.requests();
    qint64 bytes = 0;
    const double wire = wireSeconds(requests, kBaud, &bytes);
    const double turnaround = analyser.meanTurnaroundUs() * double(requests.size()) / 1e6;
    std::printf("download of %d tags and %d measures at %d Bd, %s line: %lld requests, %lld bytes\n"
                "  took %.2f s; wire time %.2f s -> %.3f x (goal <= 1.10 x)%s\n"
                "  the simulator's turnaround: %.2f s in all (%.0f us a request)\n"
                "  status \"%s\", %d measures stored\n",
                kTags, kMeasures, kBaud, infrared ? "infrared" : "plain",
                qlonglong(requests.size()), qlonglong(bytes), seconds, wire, seconds / wire,
                seconds / wire <= 1.10 ? "" : "  ABOVE 1.10", turnaround,
                analyser.meanTurnaroundUs(), qPrintable(status), stored);
    delete window;
    gDB.close();
    analyser.stop();
    return status == QLatin1String("Receiving...Done") && stored == kMeasures ? 0 : 1;
}
