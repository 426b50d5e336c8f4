#include "transfer/frmadvance.h"

#include "core/translate.h"
#include "transfer/globals.h"
#include "transfer/transferoperation.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Heights of the window in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int kLoadedTwips = 2325;  // details pane hidden
constexpr int kDetailsLimit = 2400; // at most this: the pane is hidden
constexpr int kAnimationTop = 4860;
constexpr int kAnimationStep = 20;
constexpr int kWidthPixels = 420;

struct Text {
    const char *key = "";
    const char *english = "";
    QString operator()() const { return T(QLatin1String(key), QString::fromLatin1(english)); }
};

// The status line of a transfer while it runs, after a success and after a
// failure.
struct StatusTexts {
    Text running;
    Text done;
    Text failed;
};

StatusTexts statusTexts(TransferKind kind)
{
    switch (kind) {
    case TransferKind::Download:
        return {{"getop1", "Receiving (Phase 1)...In progress"},
                {"getopdone", "Receiving...Done"},
                {"getopfail", "Receiving...Failed"}};
    case TransferKind::Upload:
        return {{"sendop", "Sending...In progress"},
                {"sendopdone", "Sending...Done"},
                {"sendopfail", "Sending...Failed"}};
    case TransferKind::FuelTable:
        return {{"getop", "Receiving...In progress"},
                {"getopdone", "Receiving...Done"},
                {"getopfail", "Receiving...Failed"}};
    case TransferKind::Clock:
        break;
    }
    return {{"setclockop", "Setting clock...In progress"},
            {"setclockdone", "Setting clock...Done"},
            {"setclockfail", "Setting clock...Failed"}};
}

// What a download stored, for the details: the analyses and their measures.
QStringList storedLines(const StoredDownload &stored)
{
    QStringList lines;
    lines << T(QStringLiteral("msg_DownloadStored"),
               QStringLiteral("Analyses stored: %1%, measures stored: %2%"),
               {int(stored.analyses.size()), stored.measures});
    for (const StoredAnalysis &a : stored.analyses)
        lines << T(QStringLiteral("msg_DownloadStoredAnalysis"),
                   QStringLiteral("Plant %1%, boiler %2%, started %3%, measures: %4%"),
                   {a.plant, a.boiler, ShortDateTimeText(a.startingDate), a.measures});
    return lines;
}

} // namespace

// A window of a dialog's kind: only such a window is kept in front of the
// window it belongs to by the desktop.
frmadvance::frmadvance(QWidget *parent) : QWidget(parent, Qt::Dialog)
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

    animation_ = new QTimer(this);
    animation_->setInterval(0);
    connect(animation_, &QTimer::timeout, this, &frmadvance::animateStep);

    connect(cmdabort_, &QPushButton::clicked, this, &frmadvance::cmdabort_Click);
    connect(cmdDetails_, &QPushButton::clicked, this, &frmadvance::cmdDetails_Click);
    // Once the transfer has ended, Enter and Escape close the window, as the
    // Close button does, wherever the focus is in it.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                   QKeySequence(Qt::Key_Escape)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!isRunning())
                close();
        });
    }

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
    // A transfer that still runs goes on without the window: it is aborted
    // and gives the port back on its own.
    if (operation_ && !operation_->hasFinished())
        operation_->abort();
    restoreCaller();
}

void frmadvance::translate() {}

void frmadvance::setPortPause(std::function<void(qint64)> pause)
{
    portPause_ = std::move(pause);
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
    start(caller, new TransferOperation(TransferKind::Download));
}

void frmadvance::sendtagselected(QWidget *caller, const QString &operatorName,
                                 const QVector<DataRow> &boilers)
{
    auto *operation = new TransferOperation(TransferKind::Upload);
    operation->setUpload(operatorName, boilers);
    start(caller, operation);
}

void frmadvance::getfuels(QWidget *caller)
{
    start(caller, new TransferOperation(TransferKind::FuelTable));
}

void frmadvance::setclock(QWidget *caller)
{
    start(caller, new TransferOperation(TransferKind::Clock));
}

void frmadvance::start(QWidget *caller, TransferOperation *operation)
{
    if (isRunning()) {
        delete operation; // one transfer at a time
        return;
    }
    caller_ = caller;
    if (caller) {
        caller->setCursor(Qt::WaitCursor);
        caller->setEnabled(false);
    }
    lblinfo_->setText(statusTexts(operation->kind()).running());
    cmdabort_->setText(T(QStringLiteral("abort"), QStringLiteral("&Abort")));
    setState(QStringLiteral("-"));
    barprogress_->setValue(0);
    txtDetails_->clear();
    details_.clear();

    const bool placed = isVisible();
    if (!placed) {
        CentreOver(this, caller);
        // Kept above the window that started it, also when that window is
        // brought to the front.
        KeepInFrontOf(this, caller);
    }
    show();
    if (!placed)
        CentreOver(this, caller); // again with the frame the desktop gave the window
    setCursor(Qt::WaitCursor);

    operation_ = operation;
    operation->setAskingWindow(this);
    if (portPause_)
        operation->setPortPause(portPause_);
    const TransferKind kind = operation->kind();
    connect(operation, &TransferOperation::phaseReached, this, [this](int phase) {
        if (phase == 2)
            lblinfo_->setText(
                T(QStringLiteral("getop2"), QStringLiteral("Receiving (Phase 2)...In progress")));
        else if (phase == 3)
            lblinfo_->setText(
                T(QStringLiteral("getop3"), QStringLiteral("Receiving (Phase 3)...In progress")));
    });
    connect(operation, &TransferOperation::progressed, barprogress_, &QProgressBar::setValue);
    // The outcome is shown once the port is given back; until then the
    // transfer still runs (Abort cuts the wait of a dead link short).
    connect(operation, &TransferOperation::releasing, this, [this] {
        lblinfo_->setText(
            T(QStringLiteral("releaseop"), QStringLiteral("Releasing the analyser...")));
    });
    connect(operation, &TransferOperation::finished, this,
            [this, kind](const TransferResult &result) {
                showOutcome(kind, result);
                // After a fuel download the fuels window, shown again, is
                // what the user looks at.
                if (kind == TransferKind::FuelTable && result.succeeded)
                    close();
            });
    operation->start();
}

void frmadvance::showOutcome(TransferKind kind, const TransferResult &r)
{
    const StatusTexts texts = statusTexts(kind);
    unsetCursor();
    cmdabort_->setText(T(QStringLiteral("close"), QStringLiteral("&Close")));
    if (!r.succeeded) {
        lblinfo_->setText(texts.failed());
        SetdetailsText(r.details);
        setState(QStringLiteral("E"));
        // What the user can do about a lost link is shown at once.
        if (!r.hint.isEmpty() && !paneOpening())
            AnimateDetails(true);
        return;
    }
    lblinfo_->setText(texts.done());
    setState(QString());
    if (kind == TransferKind::Download) {
        // Tags that could not be stored come first, and open the pane.
        QStringList refused;
        for (const RefusedChain &chain : r.stored.refusedChains)
            refused << RefusedChainText(chain);
        for (const RefusedId &id : r.stored.refusedIds)
            refused << RefusedIdText(id);
        SetdetailsText((refused + storedLines(r.stored)).join(QStringLiteral("\r\n")));
        if (!refused.isEmpty() && !paneOpening())
            AnimateDetails(true);
    }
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
    if (isRunning()) {
        if (operation_)
            operation_->abort();
    } else {
        close();
    }
}

void frmadvance::cmdDetails_Click()
{
    AnimateDetails(!paneOpening());
}

void frmadvance::AnimateDetails(bool grow)
{
    // The steps run one at a time from the event loop, so that the window
    // answers (its buttons, the frame's close button, the desktop) while
    // the pane opens or closes. A pane turned back half-way goes on from
    // where it is, to the height it has at the end of a whole move.
    const bool moving = animation_->isActive();
    animationStep_ = grow ? kAnimationStep : -kAnimationStep;
    if (!moving)
        nextTwips_ = grow ? kLoadedTwips : kAnimationTop;
    else if (grow)
        nextTwips_ =
            kLoadedTwips + ((heightTwips_ - kLoadedTwips) / kAnimationStep + 1) * kAnimationStep;
    else
        nextTwips_ =
            kAnimationTop - ((kAnimationTop - heightTwips_) / kAnimationStep + 1) * kAnimationStep;
    animation_->start();
    animateStep();
}

void frmadvance::animateStep()
{
    setHeightTwips(nextTwips_);
    repaint();
    nextTwips_ += animationStep_;
    if (nextTwips_ < kLoadedTwips || nextTwips_ > kAnimationTop)
        animation_->stop();
}

bool frmadvance::isAnimating() const
{
    return animation_->isActive();
}

bool frmadvance::paneOpening() const
{
    return isAnimating() ? animationStep_ > 0 : heightTwips_ > kDetailsLimit;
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
    // Closing while the transfer runs aborts it, as the Abort button does;
    // the transfer then ends and gives the port back without the window.
    if (isRunning() && operation_)
        operation_->abort();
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
