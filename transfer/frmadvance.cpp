#include "transfer/frmadvance.h"

#include "core/app.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/formutils.h"
#include "core/frmconfig.h"
#include "core/instrument.h"
#include "core/translate.h"
#include "core/utils.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "quilink/quilink.h"
#include "transfer/download.h"
#include "transfer/globals.h"
#include "transfer/identify.h"
#include "transfer/quilinkadapter.h"
#include "transfer/transferprogress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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

const QString kSelector = QStringLiteral("frmAnalysisSel");
const QString kMeasures = QStringLiteral("frmMeasures");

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
    std::function<void(quint8 addr)> work;
    std::function<void()> afterCommit; // success steps after the commit and the status
    std::function<void(quint8 addr)> onFailure;
    std::function<void()> afterClose;
};

frmadvance::frmadvance(QWidget *parent)
    : QWidget(parent, Qt::Window), progress_(std::make_unique<TransferProgress>()),
      portPause_([](qint64 ms) { WaitMs(ms); })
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

    Qlk_ = new Quilink(this);
    Qlk_->setObjectName(QStringLiteral("Qlk"));
    link_ = std::make_unique<QuilinkAdapter>(*Qlk_);

    progress_->showBar = [this](int percent) { barprogress_->setValue(percent); };
    progress_->showStatus = [this](const QString &text) { lblinfo_->setText(text); };
    progress_->runEvents = [] { QApplication::processEvents(); };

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
    portPause_ = std::move(pause);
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
    std::unique_ptr<DownloadResults> download;
    Operation op;
    op.running = {"getop1", "Receiving (Phase 1)...In progress"};
    op.done = {"getopdone", "Receiving...Done"};
    op.failed = {"getopfail", "Receiving...Failed"};
    op.notIdentified = {"Instrnotident", "Not identified instrument"};
    op.transaction = true;
    op.portTries = true;
    op.work = [&](quint8 addr) {
        download = std::make_unique<DownloadResults>(*gInstrument, *progress_);
        download->run(addr, gDB, gCsvFile);
    };
    op.afterCommit = [&] {
        showRefusals(download->refusals());
        Windows::invoke(kSelector, "resync");
        if (Windows::isVisible(kMeasures))
            Windows::invoke(kMeasures, "resync");
    };
    op.onFailure = [&](quint8 addr) {
        gCsvFile.close();
        // An analyser left in remote mode gets one try to go back to local.
        if (download && download->leftInRemoteMode())
            tryLocalMode(addr);
    };
    op.afterClose = [] { gCsvFile.close(); };
    runOperation(caller, op);
}

void frmadvance::setclock(QWidget *caller)
{
    Operation op;
    op.running = {"setclockop", "Setting clock...In progress"};
    op.done = {"setclockdone", "Setting clock...Done"};
    op.failed = {"setclockfail", "Setting clock...Failed"};
    op.notIdentified = {"Instrnotident", "Not identified instrument"};
    op.work = [this](quint8) { setclock_core(); };
    runOperation(caller, op);
}

void frmadvance::setclock_core()
{
    const quint8 addr = frmconfig::addr();
    progress_->SetProgress(0);
    gInstrument->WriteRTCClock(addr, QDateTime::currentDateTime());
    progress_->SetProgress(100);
}

void frmadvance::runOperation(QWidget *caller, const Operation &op)
{
    if (stateText() == QLatin1String("-"))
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
    quint8 addr = frmconfig::addr();
    auto fail = [&](qint32 number, const QString &description, const QString &source) {
        failureDisplay(op.failed(), failureDetails(number, description, source));
        transaction.reset(); // rolled back
        if (op.onFailure)
            op.onFailure(addr);
    };
    try {
        show();
        QApplication::processEvents();
        if (op.transaction)
            transaction.emplace(gDB);
        setCursor(Qt::WaitCursor);
        Qlk_->setInfrared(frmconfig::UseInfrared());
        Qlk_->setBaudRate(frmconfig::BaudRate());
        Qlk_->setComPort(frmconfig::Serialport());

        bool opened = true;
        if (op.portTries)
            opened = openWithTries();
        else
            Qlk_->OpenCom();
        if (!opened) {
            platform::showMessage(T(QStringLiteral("err_CommPortOpen"),
                                    QStringLiteral("Error Opening commport")),
                                  platform::Icon::None, platform::Buttons::Ok);
            // The details name what the last try ran into.
            fail(openError_.number(), openError_.description(), openError_.source());
        } else {
            addr = frmconfig::addr();
            quint8 id = 0;
            getidfrominstrument(addr, id);
            gInstrument = CreateInstrumentProtocol(id);
            if (!gInstrument)
                throw platform::Error(kErrNotIdentified, op.notIdentified(), QStringLiteral("Cindral"));
            gInstrument->linktoquilinkctrl(link_.get());
            op.work(addr);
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
            gErr = GetErrorInfo(std::current_exception(), QStringLiteral("Public Sub getresults()"));
            sendErrorMessagge(QString());
        }
    }

    unsetCursor();
    cmdabort_->setText(T(QStringLiteral("close"), QStringLiteral("&Close")));
    try {
        Qlk_->Releaseflow(frmconfig::addr());
    } catch (...) {
    }
    CloseComm();
    if (op.afterClose)
        op.afterClose();
}

bool frmadvance::openWithTries()
{
    for (int attempt = 0; attempt < kPortTries; ++attempt) {
        const bool opened = OpenComm();
        portPause_(kPortPauseMs);
        if (opened)
            return true;
    }
    return false;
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
                                   const QString &source) const
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Error Number : ") + QString::number(number) + crlf + description + crlf
           + QStringLiteral("DLLSource : ") + source + crlf + QStringLiteral("Last Task : ")
           + gLastTask + crlf + QStringLiteral("Port:") + QString::number(frmconfig::Serialport())
           + QStringLiteral("  Baudrate:") + frmconfig::BaudRate() + crlf
           + QStringLiteral("ID Instrument : ")
           + (gInstrument ? QString::number(gInstrument->Instrument_ID())
                          : QStringLiteral("Not setted or invalid"));
}

void frmadvance::tryLocalMode(quint8 addr)
{
    if (!gInstrument)
        return;
    try {
        // A flow that the failure left disconnected is connected again for
        // this one request.
        if (Qlk_->Checkflow(addr) && !Qlk_->FlowIsConnected(addr))
            Qlk_->SetFlowConnected(addr);
        gInstrument->SetRemLoc(addr, 0);
    } catch (...) {
    }
}

void frmadvance::showRefusals(const QStringList &refusals)
{
    if (refusals.isEmpty())
        return;
    SetdetailsText(refusals.join(QStringLiteral("\r\n")));
    if (heightTwips_ <= kDetailsLimit)
        AnimateDetails(true);
}

void frmadvance::getidfrominstrument(quint8 addr, quint8 &id)
{
    Quilinkprot identification;
    identification.Request_ID(*link_, addr, id);
}

void frmadvance::SetdetailsText(const QString &text)
{
    details_ = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtDetails_->setPlainText(shown);
}

bool frmadvance::OpenComm()
{
    try {
        Qlk_->OpenCom();
        return true;
    } catch (const platform::Error &e) {
        openError_ = e;
        return false;
    }
}

bool frmadvance::CloseComm()
{
    try {
        Qlk_->CloseCom();
    } catch (const platform::Error &) {
    }
    return false;
}

// ---- buttons and the details pane ----------------------------------------

void frmadvance::cmdabort_Click()
{
    if (stateText() == QLatin1String("-"))
        Qlk_->CancelSendFrame();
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
    // A running operation cannot be interrupted: the close box asks the
    // control to cancel, as the Abort button does.
    if (stateText() == QLatin1String("-")) {
        Qlk_->CancelSendFrame();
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
