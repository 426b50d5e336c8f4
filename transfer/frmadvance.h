#pragma once

#include "core/datarow.h"
#include "transfer/transferoperation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The transfer window: the small top-level window in which a transfer
// between the program and an analyser shows itself. Each of its operations
// disables the calling window with an hourglass, shows the window with a
// status line, an Abort/Close button and a progress bar, and starts a
// transfer operation (transfer/transferoperation.h), which does the work
// off the window thread: the window only shows what the operation tells,
// the outcome in the status line (once the port is given back; until then
// the line says that the analyser is being released) and, after a failure,
// in the details box, which opens by itself when the link was lost; after a
// download the details name what it stored. The window stays open
// until the user closes it (Close, Enter or Escape once the transfer has
// ended); only then is the caller enabled again. It opens centred over the
// caller's window and stays in front of it, also when that window is
// brought to the front.
//
// The window can be closed at any moment: while the transfer runs, closing
// it aborts the transfer as Abort does, and the operation ends and gives
// the port back on its own; nothing reaches the window once it is gone.
//
// Other windows start the transfers through transfer/transfers.h.
class frmadvance : public QWidget {
    Q_OBJECT
public:
    explicit frmadvance(QWidget *parent = nullptr);
    ~frmadvance() override;

    Q_INVOKABLE void translate();

    // Each starts its transfer and returns at once; nothing while a
    // transfer of the window runs.
    //
    // The download of the analyses stored in the analyser, committed only
    // when the whole download succeeded.
    void getresults(QWidget *caller);
    // The upload of the boilers selected for the next visits with the
    // operator's name: the selection checked, the analyser's tag sector
    // replaced by one tag per boiler (see transfer/upload.h).
    void sendtagselected(QWidget *caller, const QString &operatorName,
                         const QVector<DataRow> &boilers);
    // The download of the analyser's fuel table into tabFuels; after a
    // success the window closes itself.
    void getfuels(QWidget *caller);
    // Writes the computer's date and time into the analyser's clock.
    void setclock(QWidget *caller);

    void SetdetailsText(const QString &text);

    // The pause after every try of the port opening (1000 ms), given to the
    // operations the window starts. Tests give one that does not wait.
    void setPortPause(std::function<void(qint64 ms)> pause);

    // The operation the window started last, until it has given the port
    // back (then null).
    TransferOperation *operation() const { return operation_; }
    // Whether a transfer runs (until its outcome is shown).
    bool isRunning() const;
    // "-" while an operation runs, empty after a success, "E" after a failure.
    QString stateText() const;
    // The details box's text, lines separated by CR LF.
    QString detailsText() const { return details_; }
    // The window's height in twips (the details pane is shown above 2400).
    int heightTwips() const { return heightTwips_; }
    // The details pane is opening or closing: its steps run from the event
    // loop, one after another, and the window answers between them.
    bool isAnimating() const;

    // Commands.
    void cmdabort_Click();
    void cmdDetails_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start(QWidget *caller, TransferOperation *operation);
    void showOutcome(TransferKind kind, const TransferResult &result);
    void AnimateDetails(bool grow);
    void animateStep();
    // The pane is open, or on its way to open.
    bool paneOpening() const;
    void setHeightTwips(int twips);
    void setState(const QString &state);
    void restoreCaller();

    QLabel *lblinfo_;
    QProgressBar *barprogress_;
    QLabel *lblprogress_;
    QPushButton *cmdabort_;
    QPushButton *cmdDetails_;
    QPlainTextEdit *txtDetails_;
    QWidget *top_;
    QWidget *fraDetails_;
    QTimer *animation_;
    QPointer<TransferOperation> operation_;
    std::function<void(qint64)> portPause_;
    QPointer<QWidget> caller_;
    QString details_;
    int heightTwips_ = 0;
    int nextTwips_ = 0;     // the height of the pane's next step
    int animationStep_ = 0; // +20 opening, -20 closing
};
