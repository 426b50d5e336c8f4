#pragma once

#include "core/datarow.h"
#include "platform/error.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AnalyserSession;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TransferProgress;

// The transfer window: the small top-level window in which a transfer
// between the program and an analyser runs. Every transfer shares one
// frame: the calling window is disabled with an hourglass, the window shows
// a status line, an Abort/Close button and a progress bar, and drives an
// analyser session (analyser/session.h) with the link settings: the port
// opened, the analyser identified and its protocol object made, the work,
// the port released. The link work runs on the session's thread: the
// window stays painted meanwhile and Abort ends the running request within
// a second. The outcome is shown in the status line and, after a failure,
// in the details box. The window stays open until the user closes it; only
// then is the caller enabled again. The window cannot be closed while a
// transfer runs (the close box aborts it).
//
// Other windows start the transfers through transfer/transfers.h.
class frmadvance : public QWidget {
    Q_OBJECT
public:
    explicit frmadvance(QWidget *parent = nullptr);
    ~frmadvance() override;

    Q_INVOKABLE void translate();

    // The download of the analyses stored in the analyser, in one database
    // transaction, committed only when the whole download succeeded. Returns
    // when the download has ended (the window's events run meanwhile).
    void getresults(QWidget *caller);
    // The upload of the boilers selected for the next visits with the
    // operator's name: the selection checked, the analyser's tag sector
    // replaced by one tag per boiler (see transfer/upload.h).
    void sendtagselected(QWidget *caller, const QString &operatorName,
                         const QVector<DataRow> &boilers);
    // The download of the analyser's fuel table into tabFuels, in one
    // database transaction; after a success the window closes itself.
    void getfuels(QWidget *caller);
    // Writes the computer's date and time into the analyser's clock.
    void setclock(QWidget *caller);
    void setclock_core();

    void SetdetailsText(const QString &text);

    // The pause after every try of the port opening (1000 ms); it runs on
    // the session's link thread. Tests give one that does not wait.
    void setPortPause(std::function<void(qint64 ms)> pause);

    AnalyserSession &session() const { return *session_; }
    // Whether a transfer runs.
    bool isRunning() const;
    // "-" while an operation runs, empty after a success, "E" after a failure.
    QString stateText() const;
    // The details of the last failure, lines separated by CR LF.
    QString detailsText() const { return details_; }
    // The window's height in twips (the details pane is shown above 2400).
    int heightTwips() const { return heightTwips_; }

    // Commands.
    void cmdabort_Click();
    void cmdDetails_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Operation;
    void runOperation(QWidget *caller, const Operation &op);
    // Places the window at the middle of the caller's window, within the
    // screen.
    void centreOver(QWidget *caller);
    void failureDisplay(const QString &failText, const QString &details);
    QString failureDetails(qint32 number, const QString &description, const QString &source,
                           bool blankLines) const;
    void showRefusals(const QStringList &refusals);
    void AnimateDetails(bool grow);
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
    std::unique_ptr<TransferProgress> progress_;
    // Destroyed before the window's parts it reports to.
    std::unique_ptr<AnalyserSession> session_;
    QPointer<QWidget> caller_;
    QString details_;
    int heightTwips_ = 0;
};
