#include "analyser/session.h"

#include "analyser/identify.h"
#include "analyser/kelvragen.h"
#include "analyser/quilinkadapter.h"
#include "platform/error.h"
#include "quilink/quilink.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr qint64 kPauseSliceMs = 20;
// Long enough for the rest of a 32-byte block reply at 1200 Bd.
constexpr unsigned long kSettleMs = 400;
// How long the try at local mode after an abort may take: the request and
// its short reply at 1200 Bd, with room to spare.
constexpr std::chrono::milliseconds kLocalAfterAbort(600);

// Sets a flag once a time has passed, unless it goes first.
class FlagLater {
public:
    FlagLater(std::atomic<bool> &flag, std::chrono::milliseconds after)
        : thread_([this, &flag, after] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!gone_cv_.wait_for(lock, after, [this] { return gone_; }))
                  flag = true;
          })
    {
    }
    ~FlagLater()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gone_ = true;
        }
        gone_cv_.notify_one();
        thread_.join();
    }
    FlagLater(const FlagLater &) = delete;
    FlagLater &operator=(const FlagLater &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable gone_cv_;
    bool gone_ = false;
    std::thread thread_; // last: it starts once the rest is there
};

[[noreturn]] void raiseCancelled(quint8 addr)
{
    throw QuilinkError(QLerr_cancelledsend, qlkErrorText(QLerr_cancelledsend, 0, 0, addr, 0, 0, 0));
}

// The adapter of a session: a request asked for after an abort is not sent.
class AbortableAdapter : public QuilinkAdapter {
public:
    AbortableAdapter(Quilink &control, const std::atomic<bool> &abort)
        : QuilinkAdapter(control), abort_(abort)
    {
    }
    qint32 SendFrame(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &data) override
    {
        if (abort_)
            raiseCancelled(addr);
        return QuilinkAdapter::SendFrame(addr, cmdh, cmdl, data);
    }
    qint32 SendTXFrame_wresponse(quint8 addr, quint8 cmdh, quint8 cmdl,
                                 const QByteArray &data) override
    {
        if (abort_)
            raiseCancelled(addr);
        return QuilinkAdapter::SendTXFrame_wresponse(addr, cmdh, cmdl, data);
    }

private:
    const std::atomic<bool> &abort_;
};

} // namespace

// The control of the session and the adapter the protocol object and the
// identification speak through. Lives on the link thread.
struct AnalyserSession::Link {
    explicit Link(const std::atomic<bool> &abort) : adapter(control, abort)
    {
        control.setAbortFlag(&abort);
    }
    Quilink control;
    AbortableAdapter adapter;
};

AnalyserSession::AnalyserSession(QObject *parent) : QObject(parent)
{
    pause_ = [this](qint64 ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && !abort_)
            QThread::msleep(static_cast<unsigned long>(std::min(kPauseSliceMs, ms - timer.elapsed())));
    };
    thread_.setObjectName(QStringLiteral("analyser link"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.start();
}

AnalyserSession::~AnalyserSession()
{
    abort();
    // Queued behind a started sequence, which has released the link by
    // then; a session driven step by step is released here.
    const bool release = !busy_;
    QMetaObject::invokeMethod(
        worker_,
        [this, release] {
            if (release)
                closeLink(true);
            thread_.quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
}

void AnalyserSession::setPortPause(std::function<void(qint64)> pause)
{
    pause_ = std::move(pause);
}

void AnalyserSession::abort()
{
    abort_ = true;
}

void AnalyserSession::checkAbort() const
{
    if (abort_)
        raiseCancelled(address_);
}

void AnalyserSession::start(std::function<void()> sequence)
{
    QMetaObject::invokeMethod(worker_, std::move(sequence), Qt::QueuedConnection);
}

bool AnalyserSession::onLinkThread() const
{
    return QThread::currentThread() == &thread_;
}

void AnalyserSession::onLinkThread(const std::function<void()> &work)
{
    if (onLinkThread()) {
        work(); // a started sequence: the step runs here and now
        return;
    }
    std::exception_ptr error;
    QEventLoop loop;
    busy_ = true;
    QMetaObject::invokeMethod(
        worker_,
        [&work, &error, &loop] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            // Queued behind every signal the work sent.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    loop.exec();
    busy_ = false;
    if (error)
        std::rethrow_exception(error);
}

bool AnalyserSession::open(const LinkSettings &link, int tries, qint64 pauseMs)
{
    release();
    abort_ = false;
    remote_ = false;
    address_ = link.address;
    openError_ = platform::Error(0, QString());
    claim_ = PortClaim::acquire(link.serialPort, QStringLiteral("analyser link"));
    bool opened = false;
    try {
        onLinkThread([&] {
            link_ = std::make_unique<Link>(abort_);
            Quilink &q = link_->control;
            q.setInfrared(link.infrared);
            q.setBaudRate(link.baudRate);
            q.setComPort(link.serialPort);
            if (tries <= 1) {
                q.OpenCom();
                opened = true;
                return;
            }
            for (int attempt = 0; attempt < tries && !opened; ++attempt) {
                try {
                    q.OpenCom();
                    opened = true;
                } catch (const platform::Error &e) {
                    openError_ = e;
                }
                pause_(pauseMs);
                checkAbort();
            }
        });
    } catch (...) {
        closeLink(false);
        throw;
    }
    if (!opened)
        closeLink(false);
    return opened;
}

quint8 AnalyserSession::identify(quint8 id)
{
    onLinkThread([&] {
        Quilinkprot identification;
        identification.Request_ID(link_->adapter, address_, id);
        checkAbort();
    });
    return id;
}

void AnalyserSession::useModel(const KelvraModel &model)
{
    protocol_ = std::make_unique<KelvraGen>(model);
    if (link_)
        protocol_->linktoquilinkctrl(&link_->adapter);
}

void AnalyserSession::setRemote(bool on)
{
    onLinkThread([&] {
        if (on)
            remote_ = true;
        protocol_->SetRemLoc(address_, on ? 1 : 0);
        if (!on)
            remote_ = false;
    });
}

void AnalyserSession::run(const std::function<void(KelvraGen &, quint8)> &work)
{
    onLinkThread([&] { work(*protocol_, address_); });
}

void AnalyserSession::release()
{
    closeLink(true);
}

PortClaim AnalyserSession::releaseKeepingClaim()
{
    PortClaim kept = std::move(claim_);
    closeLink(true);
    return kept;
}

void AnalyserSession::closeLink(bool backToLocal)
{
    if (link_) {
        // The one try at local mode runs whatever ended the operation.
        const bool aborted = abort_.exchange(false);
        // What the link answers here is no news: the operation has ended
        // (often on a failure of the same link) and has told its outcome.
        // A fault of ours travels on, the port given back all the same.
        try {
            onLinkThread([&] {
                Quilink &q = link_->control;
                if (backToLocal && remote_ && protocol_) {
                    // The rest of a reply an abort cut off passes first;
                    // then the try has a moment, no more.
                    std::unique_ptr<FlagLater> cut;
                    if (aborted) {
                        QThread::msleep(kSettleMs);
                        cut = std::make_unique<FlagLater>(abort_, kLocalAfterAbort);
                    }
                    try {
                        // A flow that the failure left disconnected is
                        // connected again for this one request.
                        if (q.Checkflow(address_) && !q.FlowIsConnected(address_))
                            q.SetFlowConnected(address_);
                        protocol_->SetRemLoc(address_, 0);
                    } catch (const platform::Error &) {
                    }
                }
                remote_ = false;
                try {
                    q.Releaseflow(address_);
                    q.CloseCom();
                } catch (const platform::Error &) {
                }
                link_.reset();
            });
        } catch (...) {
            if (protocol_)
                protocol_->linktoquilinkctrl(nullptr);
            claim_.release();
            throw;
        }
    }
    if (protocol_)
        protocol_->linktoquilinkctrl(nullptr);
    claim_.release();
}

ReadObserver AnalyserSession::observer()
{
    ReadObserver o;
    o.task = [this](const QString &text) { Q_EMIT task(text); };
    o.begin = [this](float total) { Q_EMIT progressBegun(total); };
    o.advance = [this](float bytes) { Q_EMIT progressAdvanced(bytes); };
    o.measuresBegin = [this] { Q_EMIT measuresBegun(); };
    return o;
}
