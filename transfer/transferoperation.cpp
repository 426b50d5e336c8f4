#include "transfer/transferoperation.h"

#include "analyser/kelvragen.h"
#include "analyser/memoryreader.h"
#include "analyser/memorywriter.h"
#include "analyser/models.h"
#include "analyser/portclaim.h"
#include "analyser/records.h"
#include "analyser/session.h"
#include "core/app.h"
#include "core/database.h"
#include "core/dbworker.h"
#include "core/errors.h"
#include "core/instrument.h"
#include "core/linksettings.h"
#include "core/notices.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/serialport.h"
#include "quilink/qlkerrors.h"
#include "transfer/fueldownload.h"
#include "transfer/globals.h"
#include "transfer/lastcsv.h"
#include "transfer/transferprogress.h"
#include "transfer/upload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace {

constexpr qint32 kErrNotIdentified = 1000;
constexpr int kPortTries = 10;
constexpr qint64 kPortPauseMs = 1000;
const QString kSource = QStringLiteral("Cindral");

[[noreturn]] void raiseCancelled(quint8 addr)
{
    throw QuilinkError(QLerr_cancelledsend, qlkErrorText(QLerr_cancelledsend, 0, 0, addr, 0, 0, 0));
}

// The ? menu's command that tells the port of an adapter.
QString portFinderCaption()
{
    return MenuCaption(QStringLiteral("frmMDI!mnuTestComm"),
                       QStringLiteral("Find USB serial adapter"));
}

// "Error Opening commport" with the port, the device it stands for, and what
// the user can do about it.
QString portOpenFailureText(int port)
{
    const QString device = platform::comDevice(port);
    return T(QStringLiteral("err_CommPortOpen"), QStringLiteral("Error Opening commport"))
           + QStringLiteral("\r\n")
           + T(QStringLiteral("err_CommPortOpenWhich"), QStringLiteral("Port COM%1%, device %2%"),
               {port, device.isEmpty()
                          ? T(QStringLiteral("err_CommPortNoDevice"), QStringLiteral("none"))
                          : device})
           + QStringLiteral("\r\n")
           + T(QStringLiteral("err_CommPortOpenHint"),
               QStringLiteral("Check that the analyser's adapter is plugged in; ? > %1% tells the "
                              "port it is on. The user must belong to the group of the serial "
                              "port (dialout)."),
               {portFinderCaption()});
}

// A failure of the link itself: the analyser stopped answering (no reply,
// or none the flow still waits for), or the line or the infrared adapter
// is gone.
bool isLinkLost(qint32 number)
{
    switch (number) {
    case QLerr_timeouterror:
    case QLerr_hardwareerror:
    case QLerr_DSRerror:
    case QLerr_flowdisconnected:
        return true;
    default:
        return false;
    }
}

QString linkLostHint()
{
    return T(QStringLiteral("err_LinkLostHint"),
             QStringLiteral("The analyser stopped answering: check the cable and that the "
                            "analyser is on, then try again."));
}

// No answer from the start: the analyser is off or not connected, or the
// link settings name another port or address.
QString noAnswerHint()
{
    return T(QStringLiteral("err_NoAnswerHint"),
             QStringLiteral("The analyser does not answer: check that it is on and connected "
                            "by its cable, and that %1% names the port it is on (? > %2% tells "
                            "it) and its address, then try again."),
             {MenuCaption(QStringLiteral("frmMDI!mnuconfigure"), QStringLiteral("&Settings"))
                  + QStringLiteral(" > ")
                  + MenuCaption(QStringLiteral("frmMDI!mnuconfigureserial"),
                                QStringLiteral("&Serial...")),
              portFinderCaption()});
}

// A step of the window thread that may fail after the stored data is
// committed: its failure is reported as itself.
void reportedAs(const char *procedure, const std::function<void()> &step)
{
    try {
        step();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(procedure));
        sendErrorMessagge(QString());
    }
}

// The operations made and not yet deleted (window thread).
QList<TransferOperation *> &operations()
{
    static QList<TransferOperation *> list;
    return list;
}

} // namespace

// The texts the link thread needs, translated on the window thread.
struct TransferOperation::Texts {
    QString notIdentified;
    QString portInUse;
    QString unnamedFuel;
};

// The binding of uploaded boilers to the analyser, in a transaction of the
// database worker that stays open while the tags are written: it takes the
// write lock before anything is written to the analyser (a locked database
// fails the upload then), and it is committed only once the tags are in.
class TransferOperation::HeldBinding {
public:
    HeldBinding(DatabaseWorker &worker, const UploadPlan &plan, quint8 type)
        : state_(std::make_shared<State>())
    {
        worker.post([state = state_, plan, type](Database &db) {
            std::optional<Transaction> transaction;
            try {
                transaction.emplace(db);
                BindBoilers(plan, type, db);
            } catch (...) {
                state->bound.set_exception(std::current_exception());
                return;
            }
            state->bound.set_value();
            const bool commit = state->decision.get_future().get();
            try {
                if (commit)
                    transaction->commit();
                state->done.set_value();
            } catch (...) {
                state->done.set_exception(std::current_exception());
            }
        });
        done_ = state_->done.get_future();
        state_->bound.get_future().get(); // raises a failed begin or binding
    }
    ~HeldBinding()
    {
        if (!decided_) {
            state_->decision.set_value(false);
            done_.wait(); // rolled back before the operation goes on
        }
    }
    void commit()
    {
        decided_ = true;
        state_->decision.set_value(true);
        done_.get(); // raises a failed commit
    }

private:
    struct State {
        std::promise<void> bound;
        std::promise<bool> decision;
        std::promise<void> done;
    };
    std::shared_ptr<State> state_;
    std::future<void> done_;
    bool decided_ = false;
};

TransferOperation::TransferOperation(TransferKind kind, QObject *parent)
    : QObject(parent), kind_(kind), link_(CurrentLinkSettings()),
      lastFilePath_(LastCsvFile::defaultPath()), texts_(std::make_unique<Texts>()),
      progress_(std::make_unique<TransferProgress>()),
      database_(std::make_unique<DatabaseWorker>(gDB.path())),
      session_(std::make_unique<AnalyserSession>())
{
    texts_->notIdentified =
        kind == TransferKind::Upload || kind == TransferKind::FuelTable
            ? T(QStringLiteral("Instrnotsupp"), QStringLiteral("Instrument model not supported"))
            : T(QStringLiteral("Instrnotident"), QStringLiteral("Not identified instrument"));
    texts_->portInUse = T(QLatin1String(kPortInUseKey),
                          QStringLiteral("The serial port is in use by another transfer or acquisition"));
    if (kind == TransferKind::FuelTable)
        texts_->unnamedFuel = UnnamedFuelText();
    progress_->showBar = [this](int percent) { reportProgress(percent); };
    sequenceEnd_ = sequenceEnded_.get_future();
    operations() << this;
}

TransferOperation::~TransferOperation()
{
    operations().removeAll(this);
    aborted_ = true;
    session_->abort();
    // The sequence uses the session, the worker and the rest of the
    // operation to its last step: it ends before any of them goes.
    if (begun_)
        sequenceEnd_.wait();
    session_.reset();
    database_.reset();
}

bool TransferOperation::anyRunning()
{
    return !operations().isEmpty();
}

void TransferOperation::abortAll()
{
    for (TransferOperation *operation : operations())
        operation->abort();
}

void TransferOperation::setUpload(const QString &operatorName, const QVector<DataRow> &boilers)
{
    operatorName_ = operatorName;
    boilers_ = boilers;
}

void TransferOperation::setPortPause(std::function<void(qint64)> pause)
{
    session_->setPortPause(std::move(pause));
}

void TransferOperation::setAskingWindow(QObject *window)
{
    askingWindow_ = window;
}

void TransferOperation::start()
{
    if (started_)
        return;
    started_ = true;
    beginWhenPortFree();
}

void TransferOperation::beginWhenPortFree()
{
    if (begun_)
        return;
    // One made before this one whose window was closed early may still give
    // the port back: this one would find it in use.
    for (TransferOperation *earlier : std::as_const(operations())) {
        if (earlier == this)
            break;
        if (earlier->begun_ && !earlier->releasedAll_) {
            connect(earlier, &QObject::destroyed, this, &TransferOperation::beginWhenPortFree,
                    Qt::QueuedConnection);
            return;
        }
    }
    begin();
}

void TransferOperation::begin()
{
    begun_ = true;
    session_->start([this] { sequence(); });
}

void TransferOperation::abort()
{
    aborted_ = true;
    session_->abort();
    // One waiting for the port to come free ends now: its sequence stops
    // before it would touch the port.
    QMetaObject::invokeMethod(this, [this] {
        if (started_ && !begun_)
            begin();
    });
}

// ---- the link thread ---------------------------------------------------------

void TransferOperation::sequence()
{
    const auto ended = qScopeGuard([this] { sequenceEnded_.set_value(); });
    TransferResult r;
    try {
        work(r);
        r.succeeded = true;
    } catch (const PortInUse &e) {
        r.number = e.number();
        r.description = texts_->portInUse;
        r.source = e.source();
    } catch (...) {
        const ErrRecord e = GetErrorInfo(std::current_exception(), QString());
        r.number = e.Number;
        r.description = e.Description;
        r.source = e.Source;
    }
    r.lastTask = lastTask_;
    // An analyser left in remote mode by a failure gets its one try to go
    // back to local mode here; then the port is closed and given back. The
    // outcome is told after that.
    if (session_->isOpen())
        post([this] { Q_EMIT releasing(); });
    session_->release();
    post([this, r] {
        releasedAll_ = true;
        underWay_.end();
        conclude(r);
        Q_EMIT released();
    });
}

void TransferOperation::work(TransferResult &r)
{
    if (kind_ == TransferKind::Upload) {
        // What needs no analyser is checked before the port opens.
        task(QStringLiteral("Checking the selected boilers"));
        onWindowThread([boilers = boilers_] { CheckUploadSelection(boilers, kMaxTags, gDB); });
    }
    checkAbort();
    const int tries = kind_ == TransferKind::Clock ? 1 : kPortTries;
    if (!session_->open(link_, tries, kPortPauseMs)) {
        r.portNotOpened = true;
        throw session_->lastOpenError(); // what the last try ran into
    }
    if (aborted_)
        session_->abort(); // an abort while the port opened

    const quint8 type = session_->identify();
    // The program's protocol object and parameter tables belong to the
    // analyser identified last.
    post([type] { gInstrument = CreateInstrumentProtocol(type); });
    const KelvraModel *model = findKelvraModel(type);
    if (!model) {
        // Type 0: nothing answered the identification.
        r.noAnswer = type == 0;
        throw platform::Error(kErrNotIdentified, texts_->notIdentified, kSource);
    }
    session_->useModel(*model);

    switch (kind_) {
    case TransferKind::Download: download(*model, r); break;
    case TransferKind::Upload: upload(*model); break;
    case TransferKind::FuelTable: fuelTable(r); break;
    case TransferKind::Clock: clock(); break;
    }
}

void TransferOperation::download(const KelvraModel &model, TransferResult &r)
{
    ReadObserver observer = readObserver();
    observer.measuresBegin = [this] { reportPhase(2); };

    // Phases 1 and 2 with the analyser in remote mode.
    task(QStringLiteral("Setting RemLoc"));
    session_->setRemote(true);
    AnalyserMemory memory;
    session_->run([&](KelvraGen &protocol, quint8 addr) {
        memory = AnalyserMemoryReader(protocol, observer).read(addr);
    });
    task(QStringLiteral("Set Instrument as local"));
    session_->setRemote(false);
    if (memory.settings.trhAux) {
        // For the program's other readers; the import takes it from what it stores.
        const quint8 trhAux = *memory.settings.trhAux;
        post([trhAux] { gTrhAux = trhAux; });
    }
    const DownloadedAnalyses downloaded = decodeDownload(model, memory);
    checkAbort();

    // Phase 3 on the database worker, in one transaction.
    reportPhase(3);
    progress_->InitProgress(float(kTagSlots));
    ImportProgress hooks;
    hooks.tagDone = [this] { progress_->AddProgress(1); };
    hooks.afterMeasure = [this] { checkAbort(); };
    hooks.refused = [this](const QString &plant) {
        post([plant] {
            platform::showMessage(FamilyRefusalText(plant), platform::Icon::Exclamation,
                                  platform::Buttons::Ok);
        });
    };
    QString importTask;
    task(QStringLiteral("Storing measures in DB."));
    try {
        database([&](Database &db) {
            r.stored = StoreDownload(downloaded, db, lastFilePath_, hooks, &importTask);
        });
    } catch (...) {
        if (!importTask.isEmpty())
            task(importTask);
        throw;
    }
    progress_->SetProgress(100);
}

void TransferOperation::upload(const KelvraModel &model)
{
    const quint8 type = model.Instrument_ID;
    // Built before the analyser is touched: a value that cannot be written
    // ends the upload with the analyser as it was.
    task(QStringLiteral("Building the Tag image"));
    auto plan = std::make_shared<UploadPlan>();
    onWindowThread([plan, boilers = boilers_, name = operatorName_, type] {
        *plan = PlanUpload(boilers, name, type, gDB);
    });

    const ReadObserver observer = readObserver();

    task(QStringLiteral("Setting RemLoc"));
    session_->setRemote(true);
    QList<HeldAnalysis> held;
    session_->run([&](KelvraGen &protocol, quint8 addr) {
        held = AnalyserMemoryReader(protocol, observer).readHeldAnalyses(addr);
    });
    // Analyses the analyser holds and Gas.mdb lacks are overwritten only
    // when the user says so; a window closed meanwhile says No.
    task(QStringLiteral("Checking the analyses not yet downloaded"));
    onWindowThread([this, held] {
        const QList<HeldAnalysis> pending = AnalysesNotDownloaded(held, gDB);
        if (pending.isEmpty())
            return;
        if (!askingWindow_)
            throw platform::Error(kErrUploadDeclined,
                                  T(QStringLiteral("msg_UploadDeclined"),
                                    QStringLiteral("Sending cancelled: nothing was written to "
                                                   "the instrument")),
                                  kSource);
        ConfirmOverwriting(pending);
    });

    // Boilers are bound to the analyser only once their tags are in it.
    task(QStringLiteral("Binding the boilers to the instrument"));
    HeldBinding binding(*database_, *plan, type);
    session_->run([&](KelvraGen &protocol, quint8 addr) {
        AnalyserMemoryWriter(protocol, observer).writeTagSector(addr, plan->image);
    });
    task(QStringLiteral("Set Instrument as local"));
    session_->setRemote(false);
    task(QStringLiteral("Commit"));
    binding.commit();
    progress_->SetProgress(100);
}

void TransferOperation::fuelTable(TransferResult &r)
{
    const ReadObserver observer = readObserver();

    task(QStringLiteral("Setting RemLoc"));
    session_->setRemote(true);
    QByteArray config;
    session_->run([&](KelvraGen &protocol, quint8 addr) {
        config = AnalyserMemoryReader(protocol, observer).readConfigSector(addr);
    });
    task(QStringLiteral("Set Instrument as local"));
    session_->setRemote(false);
    progress_->SetProgress(100);
    r.fuels = decodeFuelTable(config);
    checkAbort();
    task(QStringLiteral("Storing fuels in DB."));
    database([&](Database &db) {
        Transaction transaction(db);
        r.vanishedFuels = StoreFuelTable(r.fuels, db, texts_->unnamedFuel);
        transaction.commit();
    });
}

void TransferOperation::clock()
{
    progress_->SetProgress(0);
    const QDateTime now = QDateTime::currentDateTime();
    session_->run([&](KelvraGen &protocol, quint8 addr) { protocol.WriteRTCClock(addr, now); });
    progress_->SetProgress(100);
}

ReadObserver TransferOperation::readObserver()
{
    ReadObserver observer;
    observer.task = [this](const QString &text) { task(text); };
    observer.begin = [this](float total) { progress_->InitProgress(total); };
    observer.advance = [this](float bytes) { progress_->AddProgress(bytes); };
    return observer;
}

void TransferOperation::task(const QString &text)
{
    lastTask_ = text;
}

void TransferOperation::checkAbort() const
{
    if (aborted_)
        raiseCancelled(link_.address);
}

void TransferOperation::database(const std::function<void(Database &)> &job)
{
    const platform::Error result = database_->run(job);
    if (result.number() != 0)
        throw result;
}

void TransferOperation::onWindowThread(std::function<void()> call)
{
    struct Call {
        std::mutex m;
        std::condition_variable cv;
        bool begun = false;
        bool done = false;
        bool abandoned = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<Call>();
    post([state, call = std::move(call)] {
        {
            std::lock_guard<std::mutex> l(state->m);
            if (state->abandoned)
                return;
            state->begun = true;
        }
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> l(state->m);
            state->error = error;
            state->done = true;
        }
        state->cv.notify_all();
    });
    std::unique_lock<std::mutex> l(state->m);
    while (!state->done) {
        if (aborted_) {
            state->abandoned = true;
            l.unlock();
            raiseCancelled(link_.address);
        }
        state->cv.wait_for(l, std::chrono::milliseconds(50));
    }
    if (state->error)
        std::rethrow_exception(state->error);
}

void TransferOperation::reportProgress(int percent)
{
    if (shownPercent_.exchange(percent) == percent)
        return;
    post([this, percent] { Q_EMIT progressed(percent); });
}

void TransferOperation::reportPhase(int phase)
{
    post([this, phase] { Q_EMIT phaseReached(phase); });
}

// ---- the window thread ---------------------------------------------------------

void TransferOperation::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            // A box shown here runs an event loop of its own, in which the
            // operation may be told that it has ended: it goes only once
            // nothing of it runs any more.
            ++depth_;
            const auto leave = qScopeGuard([this] {
                if (--depth_ == 0 && releasedAll_ && !deleting_) {
                    deleting_ = true;
                    deleteLater();
                }
            });
            call();
        },
        Qt::QueuedConnection);
}

void TransferOperation::conclude(TransferResult r)
{
    // The last step stays named until the next transfer; a failure shows it
    // in its details and clears it.
    gLastTask = r.lastTask;
    if (!r.succeeded) {
        if (r.noAnswer)
            r.hint = noAnswerHint();
        else if (!r.portNotOpened && isLinkLost(r.number))
            r.hint = linkLostHint();
        r.details = failureDetails(r);
        gLastTask.clear();
        if (r.portNotOpened)
            platform::showMessage(portOpenFailureText(link_.serialPort), platform::Icon::None,
                                  platform::Buttons::Ok);
    }
    result_ = r;
    finished_ = true;
    Q_EMIT finished(result_);

    if (r.succeeded && kind_ == TransferKind::Download) {
        // The selector and a shown measures window read the analyses again.
        reportedAs("Public Sub getresults()", [] { notices().analysesChanged.notify(); });
    } else if (r.succeeded && kind_ == TransferKind::FuelTable) {
        reportedAs("Public Sub getfuels()", [&r] {
            // The fuels window counts its fuels again; the selector, the
            // boilers for upload and a shown measures window read theirs again.
            notices().fuelsChanged.notify();
            notices().analysesChanged.notify();
            const QString notes = FuelDownloadNotes(r.fuels, r.vanishedFuels);
            if (!notes.isEmpty())
                platform::showMessage(notes, platform::Icon::Exclamation, platform::Buttons::Ok);
        });
    }
}

QString TransferOperation::failureDetails(const TransferResult &r) const
{
    // The upload's details put an empty line after the number, the
    // description and the source.
    const QString crlf = QStringLiteral("\r\n");
    const QString spaced = kind_ == TransferKind::Upload ? crlf + crlf : crlf;
    return (r.hint.isEmpty() ? QString() : r.hint + spaced) + QStringLiteral("Error Number : ")
           + QString::number(r.number) + spaced + r.description + spaced
           + QStringLiteral("DLLSource : ") + r.source + spaced + QStringLiteral("Last Task : ")
           + r.lastTask + crlf + QStringLiteral("Port:") + QString::number(link_.serialPort)
           + QStringLiteral("  Baudrate:") + link_.baudRate + crlf
           + QStringLiteral("ID Instrument : ")
           + (gInstrument ? QString::number(gInstrument->Instrument_ID())
                          : QStringLiteral("Not setted or invalid"));
}
