// Benchmark: the storage phase of a download (the import of every tag with
// its chain of measures into Gas.mdb in one transaction, and LastFile.csv),
// for 10,000 measures and for a full analyser memory of 65,535 measures, for
// an analyser of each family. The decoding of the records is timed with the
// import it serves. Run on demand; it prints the times against the goals.

#include "analyser/decoded.h"
#include "analyser/imagebuilder.h"
#include "analyser/records.h"
#include "core/database.h"
#include "transfer/download.h"
#include "transfer/lastcsv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Odd, so the sorted times have a true middle one: 5 / 2 = 2, the third of five.
constexpr int kRuns = 5;

struct Size {
    int measures;
    double goalSeconds;
};
// A full analyser memory: measure indexes run from 0 to 65,534 (65,535
// ends a chain).
constexpr Size kSizes[] = {{10000, 0.15}, {65535, 1.0}};

// 60 tags sharing the measures, every value set.
AnalyserImageBuilder makeImages(quint8 typeCode, int count)
{
    AnalyserImageBuilder b(typeCode, MeasureAddress(count));
    const int tags = 60;
    int made = 0;
    for (int t = 0; t < tags; ++t) {
        TagSpec tag;
        tag.plant = QStringLiteral("Plant %1").arg(t);
        tag.boiler = QStringLiteral("Boiler %1").arg(t % 3);
        tag.shortName = QStringLiteral("Name %1").arg(t);
        tag.operatorName = QStringLiteral("Operator");
        // The remainder goes to the first tags, one measure each, so the counts add up to `count`:
        // 10,000 over 60 gives 40 tags of 167 and 20 of 166.
        const int n = count / tags + (t < count % tags ? 1 : 0);
        QList<MeasureSpec> measures;
        // `i` restarts with each tag, while `made` runs on through all of them, so no two measures
        // share a slot and the slots go from 0 to count - 1.
        for (int i = 0; i < n; ++i, ++made) {
            MeasureSpec m;
            m.slot = made;
            // The day stays within 1 to 28, which makes the date valid in every month.
            m.when = QDateTime(QDate(2024, 1 + t % 12, 1 + t % 28), QTime(8, 0)).addSecs(60 * i);
            m.seconds = i % 60;
            for (int g = 0; g < 9; ++g)
                m.gas[g] = g == 3 && i % 10 == 0 ? analyserError(5) : float(made % 1000) / 8 + g;
            m.param223 = 12.5f;
            m.param222 = i % 100;
            m.param253 = 180.25f;
            m.param252 = 21.5f;
            m.param247 = -3;
            m.param248 = 235;
            m.param246 = 12;
            m.aux1 = qint16(i);
            m.aux2 = qint16(-i);
            m.param80 = 1013.25f;
            m.param60 = qint16(i);
            m.param61 = -12;
            measures << m;
        }
        b.addTag(tag, measures);
    }
    return b;
}

// Returns the seconds that decoding and storing take together. Each call starts from a new copy of
// the pristine database, so no run finds the rows of the one before.
double importOnce(const QString &pristine, const QString &work, const AnalyserImageBuilder &b,
                  int count)
{
    // QFile::copy does not overwrite an existing file, so the last run's copy has to go first.
    QFile::remove(work);
    QFile::copy(pristine, work);
    // The copy takes over the source's permissions; a read-only source would otherwise give a
    // database that cannot be written.
    QFile::setPermissions(work, QFile::permissions(work) | QFileDevice::WriteOwner);
    gDB.open(work);
    AnalyserMemory memory;
    memory.tagImage = b.tagImage();
    memory.measureImage = b.measuresAsRead();
    memory.measureBytesRead = memory.measureImage.size();
    memory.settings.trhAux = 1;
    QElapsedTimer timer;
    // Copying and opening the database and filling `memory` are done by now and stay out of the
    // time.
    timer.start();
    {
        // The inner scope ends before the clock is read, so freeing the decoded analyses counts
        // too.
        const DownloadedAnalyses downloaded = decodeDownload(*findKelvraModel(b.typeCode()), memory);
        StoreDownload(downloaded, gDB, LastCsvFile::defaultPath());
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int stored = gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabMeasures")).toInt();
    gDB.close();
    // A time counts only if every measure arrived; a wrong count ends the whole benchmark with
    // exit code 1.
    if (stored != count) {
        std::fprintf(stderr, "stored %d measures, expected %d\n", stored, count);
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("CINDRAL_HOME", dir.path().toLocal8Bit());
    const QString pristine = QStringLiteral(CINDRAL_FRESH_DATABASE);
    const QString work = dir.filePath(QStringLiteral("Gas.mdb"));

    bool met = true;
    for (const Size &size : kSizes) {
        for (quint8 type : {quint8(11), quint8(12)}) {
            // Built once for each size and type and shared by the five runs, outside their timing.
            const AnalyserImageBuilder b = makeImages(type, size.measures);
            double runs[kRuns];
            for (double &r : runs)
                r = importOnce(pristine, work, b, size.measures);
            std::sort(std::begin(runs), std::end(runs));
            const double median = runs[kRuns / 2];
            // The median decides, so one or two slow runs alone do not miss the goal. Once false,
            // `met` stays false, yet the remaining combinations still run and print.
            met = met && median < size.goalSeconds;
            std::printf("import of %d measures, %s family (type %d): best %.3f s, median %.3f s, "
                        "worst %.3f s (goal < %.2f s)%s\n",
                        size.measures,
                        analyserFamily(type) == AnalyserFamily::First ? "first" : "second", type,
                        runs[0], median, runs[kRuns - 1], size.goalSeconds,
                        median < size.goalSeconds ? "" : "  ABOVE THE GOAL");
        }
    }
    return met ? 0 : 1;
}
