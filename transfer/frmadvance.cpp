#include "transfer/frmadvance.h"

#include "analyser/kelvragen.h"
#include "analyser/memoryreader.h"
#include "analyser/memorywriter.h"
#include "analyser/records.h"
#include "analyser/session.h"
#include "core/app.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/instrument.h"
#include "core/linksettings.h"
#include "core/notices.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/serialport.h"
#include "transfer/download.h"
#include "transfer/fueldownload.h"
#include "transfer/globals.h"
#include "transfer/transferprogress.h"
#include "transfer/upload.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Heights of the window in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int kLoadedTwips = 2325;  // details pane hidden
constexpr int kDetailsLimit = 2400; // at most this: the pane is hidden
constexpr int kAnimationTop = 4860;
constexpr int kAnimationStep = 20;
constexpr int kWidthPixels = 420;

constexpr qint32 kErrNotIdentified = 1000;
constexpr int kPortTries = 10;
constexpr qint64 kPortPauseMs = 1000;

// "Error Opening commport" with the port and the device it stands for.
QString portOpenFailureText(int port)
{
    const QString device = platform::comDevice(port);
    return T(QStringLiteral("err_CommPortOpen"), QStringLiteral("Error Opening commport"))
           + QStringLiteral("\r\n")
           + T(QStringLiteral("err_CommPortOpenWhich"), QStringLiteral("Port COM%1%, device %2%"),
               {port, device.isEmpty() ? T(QStringLiteral("err_CommPortNoDevice"),
                                           QStringLiteral("none"))
                                       : device});
}

struct Text {
    const char *key = "";
    const char *english = "";
    QString operator()() const { return T(QLatin1String(key), QString::fromLatin1(english)); }
};

} // namespace

// What one transfer adds to the shared frame.
struct frmadvance::Operation {
    Text running;
    Text done;
    Text failed;
    Text notIdentified; // the description of error 1000
    bool transaction = false;
    bool portTries = false; // up to 10 tries with a pause after each, else one OpenCom
    bool blankDetailLines = false; // an empty line after the number, description and source
    std::function<void()> beforeOpen; // checks that need no analyser
    std::function<void()> work;
    std::function<void()> afterCommit; // success steps after the commit and the status
    const char *procedure = "Public Sub getresults()"; // named when a success step fails
    std::function<void()> onFailure;
    std::function<void()> afterClose;
};

frmadvance::frmadvance(QWidget *parent)
    : QWidget(parent, Qt::Window), progress_(std::make_unique<TransferProgress>()),
      session_(std::make_unique<AnalyserSession>())
{
    setObjectName(QStringLiteral("frmadvance"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Transfer"));

    top_ = named(new QWidget(this), "fraTop");
    auto *topLayout = new QVBoxLayout(top_);
    lblinfo_ = named(new QLabel, "lblinfo");
    lblinfo_->setWordWrap(true);
    topLayout->addWidget(lblinfo_);
    lblprogress_ = named(new QLabel(QStringLiteral("Progress")), "lblprogress");
    topLayout->addWidget(lblprogress_);
    barprogress_ = named(new QProgressBar, "barprogress");
    barprogress_->setRange(0, 100);
    barprogress_->setValue(0);
    topLayout->addWidget(barprogress_);
    auto *buttons = new QHBoxLayout;
    cmdDetails_ = named(new QPushButton(QStringLiteral("&Details")), "cmdDetails");
    cmdabort_ = named(new QPushButton(QStringLiteral("&Close")), "cmdabort");
    buttons->addWidget(cmdDetails_);
    buttons->addStretch();
    buttons->addWidget(cmdabort_);
    topLayout->addLayout(buttons);

    fraDetails_ = named(new QWidget(this), "fraDetails");
    auto *detailsLayout = new QVBoxLayout(fraDetails_);
    txtDetails_ = named(new QPlainTextEdit, "txtDetails");
    txtDetails_->setReadOnly(true);
    detailsLayout->addWidget(txtDetails_);

    progress_->showBar = [this](int percent) { barprogress_->setValue(percent); };
    progress_->showStatus = [this](const QString &text) { lblinfo_->setText(text); };
    progress_->runEvents = [] { QApplication::processEvents(); };

    // What the session's link work reports, in order.
    connect(session_.get(), &AnalyserSession::task, this, [](const QString &text) { gLastTask = text; });
    connect(session_.get(), &AnalyserSession::progressBegun, this,
            [this](float total) { progress_->InitProgress(total); });
    connect(session_.get(), &AnalyserSession::progressAdvanced, this,
            [this](float bytes) { progress_->AddProgress(bytes); });
    connect(session_.get(), &AnalyserSession::measuresBegun, this, [this] {
        progress_->setStatus(
            T(QStringLiteral("getop2"), QStringLiteral("Receiving (Phase 2)...In progress")));
    });

    connect(cmdabort_, &QPushButton::clicked, this, &frmadvance::cmdabort_Click);
    connect(cmdDetails_, &QPushButton::clicked, this, &frmadvance::cmdDetails_Click);

    Windows::track(this);

    // Load.
    setFixedWidth(kWidthPixels);
    setHeightTwips(kLoadedTwips);
    SetNumberSeparators(this);
    TranslateForm(this);
    gLastTask.clear();
}

frmadvance::~frmadvance()
{
    restoreCaller();
    gCsvFile.close();
}

void frmadvance::translate() {}

void frmadvance::setPortPause(std::function<void(qint64)> pause)
{
    session_->setPortPause(std::move(pause));
}

bool frmadvance::isRunning() const
{
    return stateText() == QLatin1String("-");
}

QString frmadvance::stateText() const
{
    return barprogress_->property("Tag").toString();
}

void frmadvance::setState(const QString &state)
{
    barprogress_->setProperty("Tag", state);
}

// ---- the operations ------------------------------------------------------

void frmadvance::getresults(QWidget *caller)
{
    QStringList refusals;
    Operation op;
    op.running = {"getop1", "Receiving (Phase 1)...In progress"};
    op.done = {"getopdone", "Receiving...Done"};
    op.failed = {"getopfail", "Receiving...Failed"};
    op.notIdentified = {"Instrnotident", "Not identified instrument"};
    op.transaction = true;
    op.portTries = true;
    op.work = [&] {
        // Phases 1 and 2 on the link thread, with the analyser in remote mode.
        gLastTask = QStringLiteral("Setting RemLoc");
        session_->setRemote(true);
        DownloadedAnalyses downloaded;
        session_->run([&](KelvraGen &protocol, quint8 addr) {
            const AnalyserMemory memory = AnalyserMemoryReader(protocol, session_->observer()).read(addr);
            downloaded = decodeDownload(protocol.model(), memory);
        });
        gLastTask = QStringLiteral("Set Instrument as local");
        session_->setRemote(false);
        if (downloaded.settings.trhAux)
            gTrhAux = *downloaded.settings.trhAux;
        // Phase 3 here, on the window thread that owns the database.
        refusals = StoreDownload(downloaded, gDB, gCsvFile, *progress_);
    };
    op.afterCommit = [&] {
        showRefusals(refusals);
        // The selector and a shown measures window read the analyses again.
        notices().analysesChanged.notify();
    };
    op.onFailure = [] { gCsvFile.close(); };
    op.afterClose = [] { gCsvFile.close(); };
    runOperation(caller, op);
}

void frmadvance::sendtagselected(QWidget *caller, const QString &operatorName,
                                 const QVector<DataRow> &boilers)
{
    Operation op;
    op.running = {"sendop", "Sending...In progress"};
    op.done = {"sendopdone", "Sending...Done"};
    op.failed = {"sendopfail", "Sending...Failed"};
    op.notIdentified = {"Instrnotsupp", "Instrument model not supported"};
    op.portTries = true;
    op.blankDetailLines = true;
    op.beforeOpen = [&] {
        gLastTask = QStringLiteral("Checking the selected boilers");
        CheckUploadSelection(boilers, kMaxTags, gDB);
    };
    op.work = [&] {
        const quint8 type = gInstrument->Instrument_ID();
        // Built before the analyser is touched: a value that cannot be
        // written ends the upload with the analyser as it was.
        gLastTask = QStringLiteral("Building the Tag image");
        const UploadPlan plan = PlanUpload(boilers, operatorName, type, gDB);
        gLastTask = QStringLiteral("Setting RemLoc");
        session_->setRemote(true);
        QList<HeldAnalysis> held;
        session_->run([&](KelvraGen &protocol, quint8 addr) {
            held = AnalyserMemoryReader(protocol, session_->observer()).readHeldAnalyses(addr);
        });
        const QList<HeldAnalysis> pending = AnalysesNotDownloaded(held, gDB);
        if (!pending.isEmpty())
            ConfirmOverwriting(pending);
        // Boilers are bound to the analyser only once their tags are in it.
        Transaction binding(gDB);
        BindBoilers(plan, type, gDB);
        session_->run([&](KelvraGen &protocol, quint8 addr) {
            AnalyserMemoryWriter(protocol, session_->observer()).writeTagSector(addr, plan.image);
        });
        gLastTask = QStringLiteral("Set Instrument as local");
        session_->setRemote(false);
        binding.commit();
        progress_->SetProgress(100);
    };
    runOperation(caller, op);
}

void frmadvance::getfuels(QWidget *caller)
{
    FuelTable table;
    QList<int> vanished;
    bool stored = false;
    Operation op;
    op.running = {"getop", "Receiving...In progress"};
    op.done = {"getopdone", "Receiving...Done"};
    op.failed = {"getopfail", "Receiving...Failed"};
    op.notIdentified = {"Instrnotsupp", "Instrument model not supported"};
    op.transaction = true;
    op.portTries = true;
    op.procedure = "Public Sub getfuels()";
    op.work = [&] {
        gLastTask = QStringLiteral("Setting RemLoc");
        session_->setRemote(true);
        QByteArray config;
        session_->run([&](KelvraGen &protocol, quint8 addr) {
            config = AnalyserMemoryReader(protocol, session_->observer()).readConfigSector(addr);
        });
        gLastTask = QStringLiteral("Set Instrument as local");
        session_->setRemote(false);
        progress_->SetProgress(100);
        table = decodeFuelTable(config);
        gLastTask = QStringLiteral("Storing fuels in DB.");
        vanished = StoreFuelTable(table, gDB);
    };
    op.afterCommit = [&] {
        stored = true;
        // The fuels window counts its fuels again; the selector, the boilers
        // for upload and a shown measures window read theirs again.
        notices().fuelsChanged.notify();
        notices().analysesChanged.notify();
        const QString notes = FuelDownloadNotes(table, vanished);
        if (!notes.isEmpty())
            platform::showMessage(notes, platform::Icon::Exclamation, platform::Buttons::Ok);
    };
    // After a success the fuels window, shown again, is what the user looks at.
    op.afterClose = [&] {
        if (stored)
            close();
    };
    runOperation(caller, op);
}

void frmadvance::setclock(QWidget *caller)
{
    Operation op;
    op.running = {"setclockop", "Setting clock...In progress"};
    op.done = {"setclockdone", "Setting clock...Done"};
    op.failed = {"setclockfail", "Setting clock...Failed"};
    op.notIdentified = {"Instrnotident", "Not identified instrument"};
    op.work = [this] { setclock_core(); };
    runOperation(caller, op);
}

void frmadvance::setclock_core()
{
    progress_->SetProgress(0);
    const QDateTime now = QDateTime::currentDateTime();
    session_->run([&](KelvraGen &protocol, quint8 addr) { protocol.WriteRTCClock(addr, now); });
    progress_->SetProgress(100);
}

void frmadvance::runOperation(QWidget *caller, const Operation &op)
{
    if (isRunning())
        return; // one operation at a time

    caller_ = caller;
    if (caller) {
        caller->setCursor(Qt::WaitCursor);
        caller->setEnabled(false);
    }
    lblinfo_->setText(op.running());
    cmdabort_->setText(T(QStringLiteral("abort"), QStringLiteral("&Abort")));
    setState(QStringLiteral("-"));
    txtDetails_->clear();
    details_.clear();

    std::optional<Transaction> transaction;
    bool succeeded = false;
    auto fail = [&](qint32 number, const QString &description, const QString &source) {
        failureDisplay(op.failed(), failureDetails(number, description, source, op.blankDetailLines));
        transaction.reset(); // rolled back
        if (op.onFailure)
            op.onFailure();
    };
    try {
        const bool placed = isVisible();
        if (!placed)
            centreOver(caller);
        show();
        QApplication::processEvents();
        if (!placed)
            centreOver(caller); // again with the frame the desktop gave the window
        if (op.transaction)
            transaction.emplace(gDB);
        setCursor(Qt::WaitCursor);
        if (op.beforeOpen)
            op.beforeOpen();
        if (!session_->open(CurrentLinkSettings(), op.portTries ? kPortTries : 1, kPortPauseMs)) {
            platform::showMessage(portOpenFailureText(CurrentLinkSettings().serialPort),
                                  platform::Icon::None, platform::Buttons::Ok);
            // The details name what the last try ran into.
            const platform::Error &cause = session_->lastOpenError();
            fail(cause.number(), cause.description(), cause.source());
        } else {
            gInstrument = CreateInstrumentProtocol(session_->identify());
            if (!gInstrument)
                throw platform::Error(kErrNotIdentified, op.notIdentified(), QStringLiteral("Cindral"));
            session_->useModel(gInstrument->model());
            op.work();
            // Committed before the success is shown: a failing commit is a
            // failed transfer.
            if (transaction) {
                gLastTask = QStringLiteral("Commit");
                transaction->commit();
            }
            succeeded = true;
            unsetCursor();
            lblinfo_->setText(op.done());
            setState(QString());
        }
    } catch (const ProgramEnded &) {
        throw;
    } catch (const PortInUse &e) {
        fail(e.number(),
             T(QLatin1String(kPortInUseKey),
               QStringLiteral("The serial port is in use by another transfer or acquisition")),
             e.source());
    } catch (...) {
        const ErrRecord e = GetErrorInfo(std::current_exception(), QString());
        fail(e.Number, e.Description, e.Source);
    }

    if (succeeded && op.afterCommit) {
        // The analyses are stored: what fails now is reported as itself.
        try {
            op.afterCommit();
        } catch (const ProgramEnded &) {
            throw;
        } catch (...) {
            gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(op.procedure));
            sendErrorMessagge(QString());
        }
    }

    unsetCursor();
    cmdabort_->setText(T(QStringLiteral("close"), QStringLiteral("&Close")));
    // An analyser left in remote mode by a failure gets its one try to go
    // back to local mode here; then the port is closed.
    session_->release();
    if (op.afterClose)
        op.afterClose();
}

void frmadvance::centreOver(QWidget *caller)
{
    QWidget *host = caller ? caller->window() : nullptr;
    QScreen *screen = host ? host->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect over = host && host->isVisible() ? host->frameGeometry() : area;
    QRect r(QPoint(), frameGeometry().size());
    r.moveCenter(over.center());
    // Wholly on the screen, its top left corner first.
    if (area.isValid()) {
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    }
    move(r.topLeft());
}

void frmadvance::failureDisplay(const QString &failText, const QString &details)
{
    unsetCursor();
    lblinfo_->setText(failText);
    SetdetailsText(details);
    gLastTask.clear();
    setState(QStringLiteral("E"));
}

QString frmadvance::failureDetails(qint32 number, const QString &description,
                                   const QString &source, bool blankLines) const
{
    const QString crlf = QStringLiteral("\r\n");
    const QString spaced = blankLines ? crlf + crlf : crlf;
    return QStringLiteral("Error Number : ") + QString::number(number) + spaced + description + spaced
           + QStringLiteral("DLLSource : ") + source + spaced + QStringLiteral("Last Task : ")
           + gLastTask + crlf + QStringLiteral("Port:")
           + QString::number(CurrentLinkSettings().serialPort) + QStringLiteral("  Baudrate:")
           + CurrentLinkSettings().baudRate + crlf
           + QStringLiteral("ID Instrument : ")
           + (gInstrument ? QString::number(gInstrument->Instrument_ID())
                          : QStringLiteral("Not setted or invalid"));
}

void frmadvance::showRefusals(const QStringList &refusals)
{
    if (refusals.isEmpty())
        return;
    SetdetailsText(refusals.join(QStringLiteral("\r\n")));
    if (heightTwips_ <= kDetailsLimit)
        AnimateDetails(true);
}

void frmadvance::SetdetailsText(const QString &text)
{
    details_ = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtDetails_->setPlainText(shown);
}

// ---- buttons and the details pane ----------------------------------------

void frmadvance::cmdabort_Click()
{
    if (isRunning())
        session_->abort();
    else
        close();
}

void frmadvance::cmdDetails_Click()
{
    AnimateDetails(heightTwips_ <= kDetailsLimit);
}

void frmadvance::AnimateDetails(bool grow)
{
    if (grow) {
        for (int h = kLoadedTwips; h <= kAnimationTop; h += kAnimationStep) {
            setHeightTwips(h);
            repaint();
        }
    } else {
        for (int h = kAnimationTop; h >= kLoadedTwips; h -= kAnimationStep) {
            setHeightTwips(h);
            repaint();
        }
    }
}

void frmadvance::setHeightTwips(int twips)
{
    heightTwips_ = twips;
    setFixedHeight(twips / kTwipsPerPixel);
}

void frmadvance::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int topHeight = kLoadedTwips / kTwipsPerPixel;
    top_->setGeometry(0, 0, width(), topHeight);
    fraDetails_->setGeometry(0, topHeight, width(), (kAnimationTop - kLoadedTwips) / kTwipsPerPixel);
}

void frmadvance::closeEvent(QCloseEvent *event)
{
    // A running operation keeps the window: the close box aborts it, as
    // the Abort button does, and the window closes when the user asks again.
    if (isRunning()) {
        session_->abort();
        event->ignore();
        return;
    }
    restoreCaller();
    QWidget::closeEvent(event);
}

void frmadvance::restoreCaller()
{
    if (caller_) {
        caller_->unsetCursor();
        caller_->setEnabled(true);
    }
    caller_.clear();
}
