// Opens the analysis selector on a database of 10,000 plants, 30,000 boilers
// and 100,000 analyses and measures how long the window takes to open and
// how long each change of the current plant, boiler, analysis or tree node
// takes, and how long the check of a new plant ID and a plant list import
// take. Goals: open under 1 s, each change under 100 ms.
//
// Usage: browser_bench [plants boilers analyses]
#include "browser/frmanalysissel.h"
#include "browser/plantadder.h"
#include "browser/plantcsv.h"
#include "core/database.h"
#include "core/language.h"
#include "platform/settingsstore.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Spreads the rows by remainder and quotient: boiler i belongs to plant i % plants under the ID
// B(i / plants), and the analyses find their boiler by the same arithmetic. With 10,000 plants,
// boiler 12345 is B1 of PL002345. Both counts serve as divisors, so they must be above zero.
void fill(int plants, int boilers, int analyses)
{
    gDB.begin();
    QSqlQuery p(gDB.handle());
    p.prepare("INSERT INTO tabPlants VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < plants; ++i) {
        // Six padded digits make text order follow number order. The lookups in main build their
        // IDs with the same pattern and must change with it.
        p.bindValue(0, QString("PL%1").arg(i, 6, 10, QChar('0')));
        p.bindValue(1, QString("Client %1").arg(i));
        p.bindValue(2, QString("Via Roma %1").arg(i));
        p.bindValue(3, "Bologna");
        // The insert names no columns, so all twelve placeholders need a value, these eight an
        // empty one.
        for (int c = 4; c < 12; ++c)
            p.bindValue(c, QString());
        p.exec();
    }
    QSqlQuery b(gDB.handle());
    b.prepare("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Description\", \"Fuel\") "
              "VALUES (?, ?, ?, 0)");
    for (int i = 0; i < boilers; ++i) {
        b.bindValue(0, QString("PL%1").arg(i % plants, 6, 10, QChar('0')));
        b.bindValue(1, QString("B%1").arg(i / plants));
        b.bindValue(2, QString("Boiler %1").arg(i));
        b.exec();
    }
    QSqlQuery a(gDB.handle());
    a.prepare("INSERT INTO tabGroups (\"Plant ID\", \"Boiler ID\", \"Starting date\", \"Operator\") "
              "VALUES (?, ?, ?, 'op')");
    const QDateTime start(QDate(2015, 1, 1), QTime(8, 0));
    for (int i = 0; i < analyses; ++i) {
        // Wraps round the boilers: with 30,000 of them, analysis 42345 goes to boiler 12345, thus
        // to PL002345 and B1, a pair the loop above has stored.
        const int boiler = i % boilers;
        a.bindValue(0, QString("PL%1").arg(boiler % plants, 6, 10, QChar('0')));
        a.bindValue(1, QString("B%1").arg(boiler / plants));
        // Analyses are one hour apart. The qint64 keeps the seconds from overflowing an int, which
        // would happen from i = 596,524 on.
        a.bindValue(2, toDbDate(start.addSecs(qint64(i) * 3600)));
        a.exec();
    }
    QSqlQuery f(gDB.handle());
    // Fuel 0 is the number every boiler above was given.
    f.exec("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (0, 'Natural gas')");
    gDB.commit();
}

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    // Needs at least one time. The sort puts the longest last and the median in the middle; of an
    // even number the upper middle one is taken, so of 40 times the 21st.
    void print(const char *what)
    {
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        std::printf("%-34s n=%3zu  median %7.2f ms  max %7.2f ms\n", what, ms.size(), median,
                    ms.back());
    }
};

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    // Handles the events the work has posted, such as repaints, so that their time counts too.
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

// Makes the first visible cell of the row current, as a click would, without sending a mouse
// event.
void clickRow(DataGrid *grid, int row)
{
    int column = 0;
    while (column < grid->columnCount() && grid->isColumnHidden(column))
        ++column;
    grid->setCurrentIndex(grid->model()->index(row, column));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The counts are read only when all three are given; with fewer the defaults stand.
    const int plants = argc > 3 ? atoi(argv[1]) : 10000;
    const int boilers = argc > 3 ? atoi(argv[2]) : 30000;
    const int analyses = argc > 3 ? atoi(argv[3]) : 100000;

    QTemporaryDir home;
    qputenv("CINDRAL_HOME", home.path().toLocal8Bit());
    platform::settings::setLocation(home.filePath("user-settings.ini"));
    const QString db = home.filePath("Gas.mdb");
    QFile::copy(QStringLiteral(CINDRAL_FRESH_DATABASE), db);
    // QFile::copy carries the permissions over, so the copy of a read-only file has to be made
    // writable before it is opened.
    QFile::setPermissions(db, QFile::permissions(db) | QFileDevice::WriteOwner);
    gDB.open(db);
    // Texts in Italian through the language manager, as a user sees them.
    OpenLanguageManager(QString(CINDRAL_BUILD_APP_DIR) + "/Language.mdb");
    if (gLM)
        gLM->setLanguageIndex(1);

    QElapsedTimer t;
    t.start();
    fill(plants, boilers, analyses);
    std::printf("database: %d plants, %d boilers, %d analyses (made in %.1f s)\n", plants,
                boilers, analyses, double(t.elapsed()) / 1000.0);

    {
        frmAnalysisSel *w = nullptr;
        const double open = timed([&] {
            w = new frmAnalysisSel;
            w->resize(1280, 900);
            w->show();
        });
        std::printf("%-34s %7.2f ms\n", "open (load, show, first paint)", open);

        Figures plantsFig, boilersFig, groupsFig, treeFig, resyncFig;
        // Samples rows evenly: 10,000 plants give a step of 250 and 40 rows. Below 40 plants the
        // step stays at 1 and every row is visited.
        const int step = std::max(1, plants / 40);
        for (int row = 0; row < plants; row += step) {
            // Rows not read yet are fetched as the grid scrolls.
            w->chain().plants()->fetchAll();
            plantsFig.add(timed([&] { clickRow(w->plantsGrid(), row); }));
            // Counted after the plant change, and outside the timing, as the row to click depends
            // on it.
            const int nb = w->boilersGrid()->model()->rowCount();
            if (nb > 1)
                boilersFig.add(timed([&] { clickRow(w->boilersGrid(), nb - 1); }));
            const int ng = w->groupsGrid()->model()->rowCount();
            if (ng > 1)
                groupsFig.add(timed([&] { clickRow(w->groupsGrid(), ng - 1); }));
        }
        for (int i = 0; i < 40; ++i) {
            // Jumps about the plants instead of walking neighbours: 0, 997, 1994, and at i = 11
            // round to 967.
            const QString plant = QString("PL%1").arg((i * 997) % plants, 6, 10, QChar('0'));
            const QModelIndex node = w->treeModel().plantIndex(plant);
            treeFig.add(timed([&] {
                const QModelIndex boiler = w->treeModel().boilerIndex(plant, "B1");
                w->nodeClick(boiler.isValid() ? boiler : node);
            }));
        }
        for (int i = 0; i < 5; ++i)
            resyncFig.add(timed([&] { w->resync(); }));
        plantsFig.print("plant row change");
        boilersFig.print("boiler row change");
        groupsFig.print("analysis row change");
        treeFig.print("tree node click (boiler)");
        resyncFig.print("resync");
        // The check of a new plant ID against every stored one, letter case
        // aside (the add dialog; a key edit makes the same check).
        Figures idFig;
        for (int i = 0; i < 20; ++i) {
            NewPlant taken;
            // The stored IDs begin with a capital PL, so the lower case makes the check match
            // across letter case. A refusal as duplicate is the expected outcome.
            taken.id = QString("pl%1").arg((i * 499) % plants, 6, 10, QChar('0'));
            NewBoiler boiler;
            boiler.boilerId = "B1";
            idFig.add(timed([&] {
                if (AddPlantWithBoiler(taken, boiler) != AddOutcome::DuplicatePlant)
                    std::printf("the ID %s was not found\n", qPrintable(taken.id));
            }));
        }
        idFig.print("new plant ID checked (add dialog)");
        // A plant list of 1,000 lines, every other one a stored plant.
        QList<CsvRecord> lines;
        // Odd lines name stored plants in lower case, which takes at least 1,000 plants to hold
        // for all of them; even lines bring new IDs.
        for (int i = 0; i < 1000; ++i)
            lines << CsvRecord{
                {i % 2 ? QString("pl%1").arg(i, 6, 10, QChar('0')) : QString("NEW%1").arg(i),
                 "Imported"},
                false};
        PlantImport imported;
        const double import = timed([&] { imported = ImportPlantRecords(lines); });
        std::printf("%-34s %7.2f ms (added %d, failed %d)\n", "plant list of 1,000 lines", import,
                    imported.added, imported.failed);
        const double expand = timed([&] { w->expandAllTree(); });
        std::printf("%-34s %7.2f ms\n", "expand all (every node)", expand);
        // Collapses and refills the tree so that the second expansion does not start from the
        // nodes the first one opened.
        w->collapseAllTree();
        w->fillTree();
        const double plainExpand = timed([&] { w->tree()->expandAll(); });
        std::printf("%-34s %7.2f ms\n", "tree view's own expandAll", plainExpand);
        // The window goes before the database it was opened on is closed.
        delete w;
    }
    gDB.close();
    ReleaseLanguageManager();
    return 0;
}
