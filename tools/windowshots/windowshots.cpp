// windowshots APPDIR DATABASE OUTDIR
// Draws the program's real windows into PNG pictures for the user manual.
// It lays out a program folder of its own (a copy of the built one in
// APPDIR, with a copy of the fresh database DATABASE: the Gas.mdb of APPDIR
// holds a user's data and is never read), fills its Gas.mdb with a few
// sample plants, downloads sample analyses
// from the simulated analyser, opens each window as the program does and
// grabs it. Run on the offscreen platform by the build; the pictures and the
// stamp file windowshots.stamp land in OUTDIR. See data/manual/README.md.
#include "analyser/imagebuilder.h"
#include "browser/frmaddmodifyplants.h"
#include "browser/frmanalysissel.h"
#include "browser/frmfuels.h"
#include "browser/frmimportstatus.h"
#include "browser/frmselected.h"
#include "browser/frmselectout.h"
#include "browser/plantcsv.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/handover.h"
#include "core/language.h"
#include "core/linksettings.h"
#include "core/params.h"
#include "core/settings.h"
#include "evaluation/sheetaverages.h"
#include "evaluation/valuetext.h"
#include "live/service.h"
#include "liveui/frmnotepad.h"
#include "liveui/frmruntime.h"
#include "measures/frmcolumns.h"
#include "measures/frmmeasures.h"
#include "measures/frmumsettings.h"
#include "platform/dialogs.h"
#include "platform/settingsstore.h"
#include "program/registerwindows.h"
#include "reports/chartranges.h"
#include "reports/frmchartrange.h"
#include "reports/frmgraphioc.h"
#include "reports/frmprintpreview.h"
#include "reports/frmprintsingle.h"
#include "reports/frmsnap.h"
#include "reports/measurescommands.h"
#include "reports/printservice.h"
#include "tools/sim/analysersim.h"
#include "tools/sim/livesim.h"
#include "tools/sim/simfuels.h"
#include "tools/sim/simimages.h"
#include "transfer/frmadvance.h"
#include "transfer/transferoperation.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/frmAbout.h"
#include "ui/frmMDI.h"
#include "ui/frmSplash.h"
#include "ui/frmconfig.h"
#include "ui/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <cstdio>
#include <functional>

namespace {

QString g_out;
// A failed step adds one here and the run goes on, so that one run can report several. Above zero,
// main returns 1 and writes no stamp.
int g_failures = 0;

// Runs the event loop for at least ms milliseconds, so that layout, painting and short timers have
// their effect before a picture is taken. The events are handled at least once, even for 0.
void settle(int ms = 50)
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents();
        QThread::msleep(5);
    } while (t.elapsed() < ms);
}

// Runs the events until every transfer has ended and given the port back.
void waitForTransfers()
{
    QElapsedTimer t;
    t.start();
    // The limit of 60 s keeps a transfer that does not end from hanging the build; the caller goes
    // on either way.
    while (TransferOperation::anyRunning() && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// The transfer window's details pane has stopped opening or closing.
void waitForDetails(const frmadvance &transfer)
{
    QElapsedTimer t;
    t.start();
    while (transfer.isAnimating() && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// Draws the widget by grab, which renders the widget itself and needs no real screen. The settle
// comes first because a window just shown may not be laid out yet.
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
        // The box is shown and drawn but not run with exec, so nothing waits for a click. The
        // answer returned below does not depend on the picture.
        if (!nextPicture.isEmpty()) {
            QMessageBox box;
            box.setWindowTitle(r.title.isEmpty() ? QStringLiteral("Cindral") : r.title);
            box.setText(r.text);
            box.setStandardButtons(r.buttons == platform::Buttons::YesNo
                                       ? QMessageBox::Yes | QMessageBox::No
                                       : QMessageBox::Ok);
            box.show();
            save(&box, nextPicture);
            // One name serves one message; later messages are answered without a picture until a
            // shot sets a name again.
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
    // QFile::copy does not create folders, and names such as Icone/Splash.JPG need one.
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(QDir(app).filePath(name), to))
        return false;
    // The copy takes over the permissions of the source. From a read-only build tree it could not
    // be written to, so the owner gets the right back.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    return true;
}

// Fills the fresh database with plants, boilers and two fuels. The plant and boiler IDs come back
// as literals in sampleAnalyser, shotVisitsAndFuels, sampleSheet, shotReports and shotRuntime, so
// a change here has to be made there too. NERI-05 gets no boiler.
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
    // The short name is the first 16 characters of the name: Condominio Bianchi becomes Condominio
    // Bianc.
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
    // The fuel is a fuel number from the insert below: 0 is Natural gas and 1 Light oil, so GEN-1
    // burns light oil.
    for (const auto &b : boilers)
        gDB.exec(QStringLiteral("INSERT INTO tabGenerators (\"Plant ID\", \"Boiler ID\", \"Description\", "
                                "\"Fuel\") VALUES (?, ?, ?, ?)"),
                 {b.plant, b.boiler, b.description, b.fuel});
    // With their coefficients, so that the measures window computes.
    gDB.exec(QStringLiteral("INSERT INTO tabFuels (\"Fuel number\", \"Fuel name\", \"Formula type\", "
                            "\"Park1\", \"Park2\", \"Parkl\", \"Parco2max\", \"Parfgj\", "
                            "\"Parkgross\", \"Parknet\", \"Parh\", \"Parmh2o\") VALUES "
                            "(0, 'Natural gas', 1, 0.66, 0.009, 0.9, 11.7, 0.238, 0.9, 0, 19, 9.59), "
                            "(1, 'Light oil', 1, 0.68, 0.007, 0.9, 15.5, 0.264, 0.9, 0, 6.5, 11.86)"));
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
        // The measures of an analysis lie a minute apart and their values climb a little, so that
        // the rows differ. The third one of CT-A (m = 2) is at 09:32 with a first gas value of
        // 4.3, a second of 37 and param60 1670.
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
    // O2, CO and NO cells, so that the measures window has values to show.
    const quint8 cells[10] = {1, 2, 255, 255, 5, 255, 255, 255, 255, 255};
    // Cells count from 1, the array from 0.
    for (int cell = 1; cell <= 10; ++cell)
        b.setCellCode(cell, cells[cell - 1]);
    return b;
}

// The main window with a plant (and, after the download, its boilers in the
// tree) selected.
void shotMainWindow(frmMDI *frame, int plantRow, bool openTree, const QString &file)
{
    frame->resize(1180, 720);
    frame->show();
    settle(200);
    // Without a loaded selection window the frame is still drawn, just with nothing chosen. The
    // row made current here stays current after the picture, and shotMeasures later starts from
    // it.
    if (auto *selector = qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")))) {
        DataGrid *plants = selector->plantsGrid();
        plants->setCurrentIndex(plants->model()->index(plantRow, 1));
        if (openTree)
            selector->tree()->expandToDepth(0);
        settle(100);
    }
    save(frame, file);
}

// Fills the dialog by the object names of its fields and draws it; nothing here confirms it, so
// this function itself stores no plant. The names must match those in the dialog exactly, odd
// spellings included, because a field that is not found is passed over.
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
    // The log comes from a real ImportPlantFile call, not from made-up text. The lines differ on
    // purpose: ROSSI-01 is already in the table from samplePlants, and BLU-09 has just two fields.
    const QByteArray file = "GIALLI-03;Studio Gialli;Via Garibaldi 5;Cuneo;;;;;;;;\r\n"
                            "ROSSI-01;Rossi Mario;Via Roma 12;Torino;;;;;;;;\r\n"
                            "BLU-09;Bar Blu\r\n"
                            "MARRONI-11;Marroni snc;Via Dante 1;Bra;;;;;;;;\r\n";
    frmImportStatus window;
    const PlantImport result = ImportPlantFile(file);
    window.setLog(result.log);
    window.setSummary(result.added, result.failed);
    window.resize(560, 260);
    window.show();
    save(&window, QStringLiteral("import-log.png"));
}

// The boilers chosen for the next visits and their upload, the selection of
// the boilers due, and the fuels read from the analyser; after the sample
// download, so that the analyser holds nothing that was not downloaded.
void shotVisitsAndFuels(frmMDI *frame, const QString &home, sim::Analyser &analyser)
{
    // The boiler ID alone is enough to pick the rows, as samplePlants gives no two boilers the
    // same one. CT-B is left out, so that chosen and unchosen boilers both exist.
    gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 1 "
                            "WHERE \"Boiler ID\" IN ('CALD-1', 'CT-A', 'GEN-1')"));
    {
        frmSelected selected;
        selected.resize(980, 340);
        selected.operatorBox()->setEditText(QStringLiteral("G. Ferrari"));
        selected.show();
        save(&selected, QStringLiteral("selected.png"));
        auto *transfer = new frmadvance;
        // The pause callback does nothing, so the transfer loses no time in it; the simulated line
        // needs no rest between steps. The other transfers here do the same.
        transfer->setPortPause([](qint64) {});
        transfer->sendtagselected(frame, QStringLiteral("G. Ferrari"), selected.selectedRows());
        // The window is shown after the transfer has ended, so the picture holds the final state
        // and not a moment that depends on the machine's speed.
        waitForTransfers();
        transfer->show();
        save(transfer, QStringLiteral("upload-done.png"));
        transfer->close();
    }
    {
        frmselectout dialog;
        // The dialog lives on the stack, so closing it must not delete it.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        save(&dialog, QStringLiteral("select-to-do.png"));
    }
    // This has to follow loadImages in shotTransfers: the fuel table lies in the configuration
    // sector, and a configuration image loaded later could write over it. If the file cannot be
    // read the list is empty, and every slot is then marked free.
    sim::loadFuels(analyser, sim::readFuels(QDir(home).filePath(QStringLiteral("Fuels.mdb")),
                                            QStringLiteral("tabFuelsEng")));
    auto *transfer = new frmadvance;
    transfer->setPortPause([](qint64) {});
    transfer->getfuels(frame);
    waitForTransfers();
    settle();
    // Made after the transfer has ended, so that it opens on the fuels just read.
    frmfuels fuels;
    fuels.resize(560, 330);
    fuels.show();
    save(&fuels, QStringLiteral("fuels.png"));
}

// COM 5 reaches the device, on a plain line (no infrared adapter).
void mapAnalyserPort(const QString &home, const QString &device)
{
    // The whole file is written anew, so settings from an earlier call do not survive; the
    // transfers and the live window each map their own device this way.
    QFile f(QDir(home).filePath(QStringLiteral("Config.ini")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral("[Ports]\n5=%1\n[Serial]\nSerialport=5\nBaudrate=9600\nAddr=0\n"
                           "[Language]\nLanguageIndex=0\n")
                .arg(device)
                .toUtf8());
    // Closing writes the text out before the link settings are dropped, so that they are next read
    // from the finished file. The infrared flag is set last, since dropping the settings would
    // lose it.
    f.close();
    ForgetLinkSettings();
    CurrentLinkSettings().infrared = false;
}

// The download of the sample analyses from the simulated analyser, and a
// download from a port that does not open.
void shotTransfers(frmMDI *frame, const QString &home, Answers &answers)
{
    // One simulated analyser serves the download, the upload and the reading of the fuels, so it
    // runs until the end of this function.
    sim::Analyser analyser(10);
    QString error;
    if (!analyser.start(&error)) {
        std::fprintf(stderr, "windowshots: no simulated analyser: %s\n", qPrintable(error));
        ++g_failures;
        return;
    }
    sim::loadImages(analyser, sampleAnalyser());
    auto mapPort = [&home](const QString &device) { mapAnalyserPort(home, device); };

    // The path exists only after start has opened the pseudo-terminal.
    mapPort(analyser.portPath());
    {
        frmadvance transfer;
        transfer.setPortPause([](qint64) {});
        transfer.getresults(frame);
        waitForTransfers();
        transfer.show();
        save(&transfer, QStringLiteral("download-done.png"));
        transfer.cmdDetails_Click();
        // Opening the details is animated; a picture taken right after the click would catch the
        // pane half open.
        waitForDetails(transfer);
        save(&transfer, QStringLiteral("download-stored.png"));
        transfer.close();
    }
    // Taken here because the tree has boilers with analyses to show only once the download has
    // been stored.
    shotMainWindow(frame, 1, true, QStringLiteral("main-window-after-download.png"));
    shotVisitsAndFuels(frame, home, analyser);

    mapPort(QStringLiteral("/dev/ttyUSB99")); // a port that is not there
    {
        frmadvance transfer;
        transfer.setPortPause([](qint64) {});
        // Set before the download starts, because the message can come up while getresults runs or
        // while the events are handled in the wait below.
        answers.nextPicture = QStringLiteral("message-port.png");
        transfer.getresults(frame);
        waitForTransfers();
        transfer.show();
        transfer.cmdDetails_Click();
        waitForDetails(transfer);
        save(&transfer, QStringLiteral("download-failed.png"));
        transfer.close();
    }
    analyser.stop();
}

// The measures window on a downloaded analysis, with two columns marked for
// the chart and the average of two measures; its column chooser and the
// units dialog.
void shotMeasures(frmMDI *frame)
{
    auto *selector = qobject_cast<frmAnalysisSel *>(Windows::loaded(QStringLiteral("frmAnalysisSel")));
    if (!selector) {
        ++g_failures;
        return;
    }
    // Goes the way of the toolbar button and works on the selection left by shotMainWindow, so
    // this shot has to come after the transfers.
    selector->buttonClick(QStringLiteral("btViewMeasures"));
    auto *w = qobject_cast<frmMeasures *>(Windows::loaded(QStringLiteral("frmMeasures")));
    if (!w) {
        std::fprintf(stderr, "windowshots: the measures window did not open\n");
        ++g_failures;
        return;
    }
    // The rows have to be in the grid before columns are marked and rows selected below.
    w->finishFill();
    DataGrid *grid = w->measuresGrid();
    // The columns are looked up by field, so the marks do not depend on the order of the columns.
    for (const char *field : {"param:1", "param:60"})
        w->toggleChartMark(grid->columnOfField(QString::fromLatin1(field)));
    // selectRow starts a new selection and the next call adds row 1 to it; a second selectRow
    // could drop row 0, and the average would cover one measure.
    grid->selectRow(0);
    grid->selectionModel()->select(grid->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->avgSelectedMeasures();
    settle(100);
    save(frame, QStringLiteral("measures-window.png"));
    {
        frmcolumns chooser(w);
        chooser.show();
        save(&chooser, QStringLiteral("column-chooser.png"));
    }
    frmUMSettings units;
    units.show();
    save(&units, QStringLiteral("units-dialog.png"));
}

// Draws the settings dialog once for each of its modes 0, 1 and 2, in the order of the picture
// names. The mode is set on the class before the dialog is made, so each picture needs a dialog of
// its own.
void shotSettings()
{
    const char *pages[] = {"settings-serial.png", "settings-language.png", "settings-options.png"};
    for (qint16 mode = 0; mode < 3; ++mode) {
        // definemode gets a copy, so the loop counter is out of its reach.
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
        // The block ends the about window before the splash window is made.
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

// Printers for the shots of the print windows: two named printers and the
// current one, all writing PDF files into the tool's folder; no dialog.
class ShotPrinters : public PrintService {
public:
    explicit ShotPrinters(const QString &folder) : folder_(folder) {}
    QStringList printerNames() override
    {
        return {QStringLiteral("Office laser"), QStringLiteral("Workshop inkjet")};
    }
    std::unique_ptr<QPrinter> printer(const QString &name) override { return pdf(name); }
    std::unique_ptr<QPrinter> currentPrinter() override { return pdf(QStringLiteral("current")); }
    bool printerDialog(QPrinter &, QWidget *) override { return false; }
    bool pageSetupDialog(QPrinter &, QWidget *) override { return false; }
    bool pageRange(int, int &, int &, QWidget *) override { return false; }

private:
    // Makes a printer that writes name.pdf into the folder, so the build machine needs no printer
    // installed. A4 is set outright, so the page breaks in the pictures do not follow the
    // machine's default paper. The caller owns the printer.
    std::unique_ptr<QPrinter> pdf(const QString &name) const
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QDir(folder_).filePath(name + QStringLiteral(".pdf")));
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }
    QString folder_;
};

// The sheet of the downloaded analysis of ROSSI-01 with its averages.
MeasuresSheet sampleSheet()
{
    const QVector<DataRow> groups = SelectRows(
        QStringLiteral("SELECT \"Group ID\" FROM tabGroups WHERE \"Plant ID\" = 'ROSSI-01'"));
    UnitOptions units;
    units.decimals = 1;
    // With no analysis stored, value(0) gives an empty row instead of failing, and the group ID
    // becomes 0.
    MeasuresSheet sheet = BuildMeasuresSheet(
        ReadSheetSetup(groups.value(0).value(QStringLiteral("Group ID")).toLongLong(), units));
    // Done here because shotReports takes the sheet as const.
    AverageAllMeasures(sheet);
    return sheet;
}

// The reports of the measures on the sample analysis: the chart, the chart
// ranges, the print preview, the printer chooser and the snapshot viewer.
void shotReports(const QString &home)
{
    ShotPrinters printers(home);
    // The service is a pointer to a local object, so it is set back to null at the end, before
    // that object is gone.
    setPrintService(&printers);
    const MeasuresSheet sheet = sampleSheet();
    QList<int> marked;
    QVector<int> shown;
    // One pass gathers the columns to print (the visible ones) and those to chart: the first four
    // visible columns with an index above 2 whose text in row 0 reads as a number. The tests run
    // left to right, so the text is parsed only for columns that still qualify; the parsed number
    // itself is not used.
    for (const SheetColumn &c : sheet.measureColumns) {
        double v = 0;
        if (c.visible)
            shown << c.index;
        if (c.index > 2 && c.visible && marked.size() < 4 && ShownNumber(sheet.measureText(0, c.index), v))
            marked << c.index;
    }
    // The page header the measures window gives its print-out.
    const QVector<DataRow> analysis = SelectRows(
        QStringLiteral("SELECT \"Starting date\" FROM tabGroups WHERE \"Plant ID\" = 'ROSSI-01'"));
    const QString header = QStringLiteral("Client : ROSSI-01    Boiler ID : CALD-1    Analysis : ")
                           + FieldText(analysis.value(0).value(QStringLiteral("Starting date")))
                           + QStringLiteral("    Fuel : Natural gas");

    if (frmGraphIoC *chart = ShowMeasuresChart(sheet, marked, true, gMeasParams)) {
        chart->resize(820, 520);
        save(chart, QStringLiteral("measures-chart.png"));
        QDir().mkpath(QDir(home).filePath(QStringLiteral("SnapShots")));
        // The chart is also kept as a bitmap for the snapshot viewer below, so that picture
        // depends on this block having run.
        chart->grab().save(QDir(home).filePath(QStringLiteral("SnapShots/chart.bmp")), "BMP");
        // The chart goes after both grabs, which need it alive.
        Windows::unload(chart);
    }
    {
        frmChartRange ranges;
        if (ranges.load()) {
            ranges.resize(330, 430);
            ranges.show();
            save(&ranges, QStringLiteral("chart-ranges.png"));
        }
    }
    if (frmPrintPreview *preview = PrintMeasures(sheet, shown, header)) {
        preview->resize(820, 620);
        settle(200);
        save(preview, QStringLiteral("print-preview.png"));
        preview->close();
    }
    // Offers rows 0 and 1 of the sheet, the first two measures.
    if (frmPrintSingle *chooser = PrintSelectedMeasures(sheet, shown, {0, 1}, {}, nullptr)) {
        chooser->printerList()->setCurrentRow(0);
        save(chooser, QStringLiteral("print-selected.png"));
        chooser->close();
    }
    {
        frmSnap snap;
        if (snap.loadPicture(QDir(home).filePath(QStringLiteral("SnapShots/chart.bmp")))) {
            snap.PrintPreview();
            save(&snap, QStringLiteral("snapshot-viewer.png"));
        }
    }
    setPrintService(nullptr);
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
    // Written before the window is made, so that it finds these items switched on when it opens.
    for (const char *key : {"PAR1VIS", "PAR2VIS", "PAR60VIS", "PARMEAS1VIS", "PARMEAS2VIS",
                            "PARMEAS5VIS", "PARMEAS60VIS", "PARMEAS61VIS"})
        WriteIniString(settingsIniPath(), QStringLiteral("States"), QLatin1String(key),
                       QStringLiteral("True"));
    // The upload bound the boilers to the transfer's analyser: this one is
    // the live analyser's.
    gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"InstrumentID\" = 12 WHERE \"Plant ID\" = ? "
                            "AND \"Boiler ID\" = ?"),
             {QStringLiteral("VERDI-22"), QStringLiteral("GEN-1")});
    // Names the boiler just bound to instrument 12, the number this live analyser was made with;
    // the two must agree.
    SetHandOverBoiler(QStringLiteral("VERDI-22"), QStringLiteral("GEN-1"));

    auto *window = qobject_cast<frmRuntime *>(Windows::show(QStringLiteral("frmRuntime")));
    if (!window) {
        std::fprintf(stderr, "windowshots: no live window\n");
        ++g_failures;
        analyser.stop();
        return;
    }
    // Wide enough for the whole status bar and the legend's statistics.
    window->window()->resize(1240, 760);
    // Inside a frame of the main window the parent sets the size; a window without a parent is
    // resized itself.
    QWidget *outer = window->parentWidget() ? window->parentWidget() : window;
    outer->resize(1180, 660);
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("C1Tab"));
    // Pages 1 and 2 are drawn before listening starts, while nothing on them is moving; page 0
    // follows with the running chart.
    tabs->setCurrentIndex(1);
    save(window, QStringLiteral("runtime-options.png"));
    tabs->setCurrentIndex(2);
    save(window, QStringLiteral("runtime-chart-files.png"));

    // A period of 20 ms fits 300 times into the 6 s below, which gives the chart a good stretch of
    // data in a short run.
    analyser.setPeriodMs(20);
    // The analyser is ready before the window starts. At the end the order is reversed: the window
    // stops and is unloaded before the line under it is closed.
    analyser.setListening(true);
    tabs->setCurrentIndex(0);
    window->iSwitch_StartStop(true);
    settle(6000);
    save(window, QStringLiteral("runtime-running.png"));
    window->iSwitch_StartStop(false);
    analyser.setListening(false);
    Windows::unload(window);
    analyser.stop();
}

// The diagnostic text window with the blocks of a diagnostic.
void shotDiagnostic()
{
    std::array<qint32, live::kRangeCount> table{};
    // Made-up values that are the same in every run, so the picture does not change from build to
    // build. The remainder keeps them within 0 to 65535: index 0 gives 311, index 1 gives 8230,
    // and index 9 gives 71582 - 65536 = 6046.
    for (int i = 0; i < live::kRangeCount; ++i)
        table[size_t(i)] = qint32((i * 7919 + 311) % 65536);
    frmNotePad *pad = frmNotePad::instance();
    pad->setNoteText(live::diagnosticText(table));
    pad->resize(420, 380);
    pad->show();
    save(pad, QStringLiteral("diagnostic.png"));
    // The window comes from instance() and not from this function, so it is unloaded by hand.
    Windows::unload(pad);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt takes its own options, such as -platform offscreen, out of argc first, so the count below
    // sees just the tool's three arguments.
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: windowshots APPDIR DATABASE OUTDIR\n");
        return 2;
    }
    const QString appDir = QString::fromLocal8Bit(argv[1]);
    const QString database = QString::fromLocal8Bit(argv[2]);
    g_out = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(g_out);
    // The folder and what is in it are deleted when main returns; what has to last goes to g_out.
    QTemporaryDir home;
    for (const char *f : {"Language.mdb", "Meas.ini", "Group.ini", "MeasHollin.ini",
                          "GroupHollin.ini", "Fuels.mdb", "Icone/Splash.JPG",
                          "Icone/SplashIndustry.JPG", "Icone/whitepaper.bmp",
                          "Resource/standard.cfg"})
        if (!copyFromApp(appDir, home.path(), QString::fromLatin1(f))) {
            std::fprintf(stderr, "windowshots: %s is not in %s\n", f, argv[1]);
            return 1;
        }
    const QString gas = home.filePath(QStringLiteral("Gas.mdb"));
    if (!QFile::copy(database, gas)
        || !QFile::setPermissions(gas, QFile::permissions(gas) | QFileDevice::WriteOwner)) {
        std::fprintf(stderr, "windowshots: cannot copy the database %s\n", argv[2]);
        return 1;
    }
    // Set before the language manager and the database are opened, so that the program's files are
    // looked for in the temporary folder and the settings do not touch the user's own.
    qputenv("CINDRAL_HOME", home.path().toLocal8Bit());
    platform::settings::setLocation(home.filePath(QStringLiteral("user-settings.ini")));
    Answers answers;
    // Installed before the first window exists, because a real message box would wait for a click
    // that nobody makes. It is taken out again after the windows are gone.
    platform::setDialogs(&answers);

    OpenLanguageManager();
    gLM->setLanguageIndex(0);
    gDB.open(home.filePath(QStringLiteral("Gas.mdb")));
    ResetParameterFiles();
    LoadGroupParameters();
    LoadMeasParameters();
    gClientType = 0;
    RegisterProgramWindows();
    // Needs the open database and comes before the windows that show its rows.
    samplePlants();

    shotAboutAndSplash(home.path());
    shotSettings();
    shotAddDialog();
    shotImportLog();
    auto *frame = new frmMDI;
    shotMainWindow(frame, 0, false, QStringLiteral("main-window.png"));
    // The order matters from here on: the measures and the reports work on the analyses this
    // download stores, and the live window rebinds a boiler that the upload has bound to the other
    // analyser.
    shotTransfers(frame, home.path(), answers);
    shotMeasures(frame);
    shotReports(home.path());
    shotRuntime(home.path());
    shotDiagnostic();

    // The windows go while the database is still open, since they may use it as they close; the
    // settle lets pending events run before it is closed.
    Windows::unloadAllExcept(nullptr);
    settle();
    gDB.close();
    platform::setDialogs(nullptr);
    if (g_failures > 0)
        return 1;
    // The file stays empty: it is there only after a run without failures, and that is what it
    // tells the build.
    QFile stamp(QDir(g_out).filePath(QStringLiteral("windowshots.stamp")));
    stamp.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return 0;
}
