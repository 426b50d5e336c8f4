// windowshots APPDIR OUTDIR
// Draws the program's real windows into PNG pictures for the user manual.
// It lays out a program folder of its own (a copy of the built one in
// APPDIR), fills Gas.mdb with a few sample plants, downloads sample analyses
// from the simulated analyser, opens each window as the program does and
// grabs it. Run on the offscreen platform by the build; the pictures and the
// stamp file windowshots.stamp land in OUTDIR. See data/manual/README.md.
#include "analyser/imagebuilder.h"
#include "browser/frmaddmodifyplants.h"
#include "browser/frmanalysissel.h"
#include "browser/frmimportstatus.h"
#include "browser/plantcsv.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/handover.h"
#include "core/settings.h"
#include "core/language.h"
#include "core/linksettings.h"
#include "core/params.h"
#include "liveui/frmruntime.h"
#include "platform/dialogs.h"
#include "platform/settingsstore.h"
#include "program/registerwindows.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/livesim.h"
#include "tools/sim/simimages.h"
#include "transfer/frmadvance.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/frmAbout.h"
#include "ui/frmMDI.h"
#include "ui/frmSplash.h"
#include "ui/frmconfig.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <cstdio>
#include <functional>

namespace {

QString g_out;
int g_failures = 0;

void settle(int ms = 50)
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents();
        QThread::msleep(5);
    } while (t.elapsed() < ms);
}

void save(QWidget *w, const QString &name)
{
    settle();
    if (!w->grab().save(QDir(g_out).filePath(name))) {
        std::fprintf(stderr, "windowshots: cannot write %s\n", qPrintable(name));
        ++g_failures;
    }
}

// Messages are answered as a careful user would (No to questions) and drawn
// as the desktop shows them; file dialogs are cancelled.
class Answers : public platform::DialogService {
public:
    QString nextPicture; // the file name of the next message's picture, if any

    platform::Answer message(const platform::MessageRequest &r) override
    {
        if (!nextPicture.isEmpty()) {
            QMessageBox box;
            box.setWindowTitle(r.title.isEmpty() ? QStringLiteral("Cindral") : r.title);
            box.setText(r.text);
            box.setStandardButtons(r.buttons == platform::Buttons::YesNo
                                       ? QMessageBox::Yes | QMessageBox::No
                                       : QMessageBox::Ok);
            box.show();
            save(&box, nextPicture);
            nextPicture.clear();
        }
        return r.buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Ok;
    }
    QString openFileName(const platform::FileRequest &) override { return QString(); }
    QString saveFileName(const platform::FileRequest &) override { return QString(); }
};

bool copyFromApp(const QString &app, const QString &home, const QString &name)
{
    const QString to = QDir(home).filePath(name);
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(QDir(app).filePath(name), to))
        return false;
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    return true;
}

void samplePlants()
{
    const struct {
        const char *id, *name, *address, *city, *phone;
    } plants[] = {
        {"ROSSI-01", "Rossi Mario", "Via Roma 12", "Torino", "011 555 1234"},
        {"BIANCHI-07", "Condominio Bianchi", "Corso Francia 40", "Torino", "011 555 9876"},
        {"VERDI-22", "Hotel Verdi", "Piazza Castello 3", "Asti", "0141 55 321"},
        {"NERI-05", "Panificio Neri", "Via Po 8", "Alba", "0173 55 111"},
    };
    for (const auto &p : plants)
        gDB.exec(QStringLiteral("INSERT INTO tabPlants (\"Plant ID\", \"Name\", \"Address\", \"City\", "
                                "\"Telephone\", \"Short Name\", \"Short City\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {p.id, p.name, p.address, p.city, p.phone, QString::fromLatin1(p.name).left(16),
                  p.city});
    const struct {
        const char *plant, *boiler, *description;
        int fuel;
    } boilers[] = {
        {"ROSSI-01", "CALD-1", "Wall-hung boiler 24 kW", 0},
        {"BIANCHI-07", "CT-A", "Central heating, left", 0},
        {"BIANCHI-07", "CT-B", "Central heating, right", 0},
        {"VERDI-22", "GEN-1", "Steam generator", 1},
    };
    for (const auto &b : boilers)
        gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Description\", "
                                "\"Fuel\") VALUES (?, ?, ?, ?)"),
                 {b.plant, b.boiler, b.description, b.fuel});
    gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (0, 'Natural gas')"));
    gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\") VALUES (1, 'Light oil')"));
}

// Three analyses in the analyser: two of boilers in the database, one new.
AnalyserImageBuilder sampleAnalyser()
{
    AnalyserImageBuilder b(10);
    const struct {
        const char *plant, *shortName, *city, *phone, *boiler;
        QDateTime when;
        int measures;
    } tags[] = {
        {"BIANCHI-07", "Condominio Bian", "Torino", "011 555 9876", "CT-A",
         QDateTime(QDate(2024, 11, 12), QTime(9, 30)), 3},
        {"BIANCHI-07", "Condominio Bian", "Torino", "011 555 9876", "CT-B",
         QDateTime(QDate(2024, 11, 12), QTime(10, 5)), 2},
        {"ROSSI-01", "Rossi Mario", "Torino", "011 555 1234", "CALD-1",
         QDateTime(QDate(2024, 11, 14), QTime(15, 40)), 4},
    };
    for (const auto &t : tags) {
        TagSpec tag;
        tag.plant = QString::fromLatin1(t.plant);
        tag.shortName = QString::fromLatin1(t.shortName);
        tag.shortCity = QString::fromLatin1(t.city);
        tag.telephone = QString::fromLatin1(t.phone);
        tag.boiler = QString::fromLatin1(t.boiler);
        tag.operatorName = QStringLiteral("G. Ferrari");
        tag.refO2CO = 30;
        tag.refO2Others = 30;
        QList<MeasureSpec> measures;
        for (int m = 0; m < t.measures; ++m) {
            MeasureSpec one;
            one.when = t.when.addSecs(60 * m);
            one.gas = {4.1f + 0.1f * m, 35.0f + m, 0, 0, 48.0f, 0, 0, 0, 0};
            one.param60 = qint16(1650 + 10 * m);
            one.param61 = 215;
            measures << one;
        }
        b.addTag(tag, measures);
    }
    return b;
}

// The main window with a plant (and, after the download, its boilers in the
// tree) selected.
void shotMainWindow(frmMDI *frame, int plantRow, bool openTree, const QString &file)
{
    frame->resize(1180, 720);
    frame->show();
    settle(200);
    if (auto *selector = qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")))) {
        DataGrid *plants = selector->plantsGrid();
        plants->setCurrentIndex(plants->model()->index(plantRow, 1));
        if (openTree)
            selector->tree()->expandToDepth(0);
        settle(100);
    }
    save(frame, file);
}

void shotAddDialog()
{
    frmAddModifyPlants dialog;
    dialog.SetModify(0);
    dialog.load();
    const struct {
        const char *field, *text;
    } typed[] = {{"txtIDImpianto", "GIALLI-03"}, {"txtName", "Studio Gialli"},
                 {"txtAdress", "Via Garibaldi 5"}, {"txtCity", "Cuneo"},
                 {"txtBoilerID", "CALD-1"}, {"txtDescription", "Floor-standing boiler"}};
    for (const auto &t : typed)
        if (auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(t.field)))
            edit->setText(QString::fromLatin1(t.text));
    dialog.show();
    save(&dialog, QStringLiteral("add-dialog.png"));
}

void shotImportLog()
{
    const QByteArray file = "GIALLI-03;Studio Gialli;Via Garibaldi 5;Cuneo;;;;;;;;\r\n"
                            "ROSSI-01;Rossi Mario;Via Roma 12;Torino;;;;;;;;\r\n"
                            "BLU-09;Bar Blu\r\n"
                            "MARRONI-11;Marroni snc;Via Dante 1;Bra;;;;;;;;\r\n";
    frmImportStatus window;
    window.setLog(ImportPlantFile(file).log);
    window.resize(560, 260);
    window.show();
    save(&window, QStringLiteral("import-log.png"));
}

// COM 5 reaches the device, on a plain line (no infrared adapter).
void mapAnalyserPort(const QString &home, const QString &device)
{
    QFile f(QDir(home).filePath(QStringLiteral("Config.ini")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral("[Ports]\n5=%1\n[Serial]\nSerialport=5\nBaudrate=9600\nAddr=0\n"
                           "[Language]\nLanguageIndex=0\n")
                .arg(device)
                .toUtf8());
    f.close();
    ForgetLinkSettings();
    CurrentLinkSettings().infrared = false;
}

// The download of the sample analyses from the simulated analyser, and a
// download from a port that does not open.
void shotTransfers(frmMDI *frame, const QString &home, Answers &answers)
{
    sim::Analyser analyser(10);
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "windowshots: no simulated analyser: %s\n", qPrintable(error));
        ++g_failures;
        return;
    }
    sim::loadImages(analyser, sampleAnalyser());
    auto mapPort = [&home](const QString &device) { mapAnalyserPort(home, device); };

    mapPort(analyser.portPath());
    {
        frmadvance transfer;
        transfer.setPortPause([](qint64) {});
        transfer.getresults(frame);
        transfer.show();
        save(&transfer, QStringLiteral("download-done.png"));
        transfer.close();
    }
    shotMainWindow(frame, 1, true, QStringLiteral("main-window-after-download.png"));

    mapPort(QStringLiteral("/dev/ttyUSB99")); // a port that is not there
    {
        frmadvance transfer;
        transfer.setPortPause([](qint64) {});
        answers.nextPicture = QStringLiteral("message-port.png");
        transfer.getresults(frame);
        transfer.show();
        transfer.cmdDetails_Click();
        save(&transfer, QStringLiteral("download-failed.png"));
        transfer.close();
    }
    analyser.stop();
}

void shotSettings()
{
    const char *pages[] = {"settings-serial.png", "settings-language.png", "settings-options.png"};
    for (qint16 mode = 0; mode < 3; ++mode) {
        qint16 m = mode;
        frmconfig::definemode(m);
        frmconfig dialog;
        dialog.show();
        save(&dialog, QString::fromLatin1(pages[mode]));
    }
}

void shotAboutAndSplash(const QString &home)
{
    {
        frmAbout about;
        about.show();
        save(&about, QStringLiteral("about.png"));
    }
    frmSplash splash;
    splash.show();
    splash.setPicture(QImage(QDir(home).filePath(QStringLiteral("Icone/Splash.JPG"))));
    TranslateForm(&splash);
    splash.setStatus(QStringLiteral("Loading database..."));
    save(&splash, QStringLiteral("splash.png"));
}

// The live window: its options as it opens, then listening to the
// simulated analyser with the status in the status bar.
void shotRuntime(const QString &home)
{
    sim::LiveAnalyser analyser(12);
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "windowshots: no simulated analyser: %s\n", qPrintable(error));
        ++g_failures;
        return;
    }
    mapAnalyserPort(home, analyser.portPath());
    for (const char *key : {"PAR1VIS", "PAR2VIS", "PAR60VIS", "PARMEAS1VIS", "PARMEAS2VIS",
                            "PARMEAS5VIS", "PARMEAS60VIS", "PARMEAS61VIS"})
        WriteIniString(settingsIniPath(), QStringLiteral("States"), QLatin1String(key),
                       QStringLiteral("True"));
    SetHandOverBoiler(QStringLiteral("BIANCHI-07"), QStringLiteral("CT-A"));

    auto *window = qobject_cast<frmRuntime *>(Windows::show(QStringLiteral("frmRuntime")));
    if (!window) {
        std::fprintf(stderr, "windowshots: no live window\n");
        ++g_failures;
        analyser.stop();
        return;
    }
    window->window()->resize(860, 560);
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("C1Tab"));
    tabs->setCurrentIndex(1);
    save(window, QStringLiteral("runtime-options.png"));
    tabs->setCurrentIndex(2);
    save(window, QStringLiteral("runtime-chart-files.png"));

    analyser.setPeriodMs(20);
    analyser.setListening(true);
    tabs->setCurrentIndex(1);
    window->iSwitch_StartStop(true);
    settle(2500);
    save(window, QStringLiteral("runtime-running.png"));
    window->iSwitch_StartStop(false);
    analyser.setListening(false);
    Windows::unload(window);
    analyser.stop();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: windowshots APPDIR OUTDIR\n");
        return 2;
    }
    const QString appDir = QString::fromLocal8Bit(argv[1]);
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    QTemporaryDir home;
    for (const char *f : {"Gas.mdb", "Language.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini",
                          "GroupHollin.ini", "Icone/Splash.JPG", "Icone/SplashIndustry.JPG",
                          "Resource/standard.cfg"})
        if (!copyFromApp(appDir, home.path(), QString::fromLatin1(f))) {
            std::fprintf(stderr, "windowshots: %s is not in %s\n", f, argv[1]);
            return 1;
        }
    qputenv("CINDRAL_HOME", home.path().toLocal8Bit());
    platform::settings::setLocation(home.filePath(QStringLiteral("user-settings.ini")));
    Answers answers;
    platform::setDialogs(&answers);

    OpenLanguageManager();
    gLM->setLanguageIndex(0);
    gDB.open(home.filePath(QStringLiteral("Gas.mdb")));
    ResetParameterFiles();
    LoadGroupParameters();
    LoadMeasParameters();
    gClientType = 0;
    RegisterProgramWindows();
    samplePlants();

    shotAboutAndSplash(home.path());
    shotSettings();
    shotAddDialog();
    shotImportLog();
    auto *frame = new frmMDI;
    shotMainWindow(frame, 0, false, QStringLiteral("main-window.png"));
    shotTransfers(frame, home.path(), answers);
    shotRuntime(home.path());

    Windows::unloadAllExcept(nullptr);
    settle();
    gDB.close();
    platform::setDialogs(nullptr);
    if (g_failures > 0)
        return 1;
    QFile stamp(QDir(g_out).filePath(QStringLiteral("windowshots.stamp")));
    stamp.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return 0;
}
