#pragma once

#include "platform/error.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class Quilink;
class QuilinkAdapter;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TransferProgress;

// The transfer window: the small top-level window in which a transfer
// between the program and an analyser runs. Every transfer shares one
// frame: the calling window is disabled with an hourglass, the window shows
// a status line, an Abort/Close button and a progress bar, copies the link
// settings into its embedded Quilink control, opens the port, identifies
// the analyser and makes its protocol object, runs the work, and reports
// the outcome in the status line and, after a failure, in its details box.
// The window stays open until the user closes it; only then is the caller
// enabled again.
//
// The operations are called by name through the window registry, e.g.
//   Windows::loadAndInvoke("frmadvance", "getresults", Q_ARG(QWidget *, frame));
class frmadvance : public QWidget {
    Q_OBJECT
public:
    explicit frmadvance(QWidget *parent = nullptr);
    ~frmadvance() override;

    Q_INVOKABLE void translate();

    // The download of the analyses stored in the analyser, in one database
    // transaction, committed only when the whole download succeeded.
    Q_INVOKABLE void getresults(QWidget *caller);
    // Writes the computer's date and time into the analyser's clock.
    Q_INVOKABLE void setclock(QWidget *caller);
    Q_INVOKABLE void setclock_core();

    // Identifies the analyser at the address through the window's control;
    // `id` receives its type code (left as it came in when it did not answer).
    void getidfrominstrument(quint8 addr, quint8 &id);
    Q_INVOKABLE void SetdetailsText(const QString &text);
    // Opens the port of the control: false when the opening failed (the
    // failure is kept for the details of the transfer).
    bool OpenComm();
    // Closes the port, ignoring any failure; always false.
    bool CloseComm();

    // The pause after every try of the port opening (1000 ms, window events
    // running); tests give one that does not wait.
    void setPortPause(std::function<void(qint64 ms)> pause);

    Quilink *control() const { return Qlk_; }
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
    void failureDisplay(const QString &failText, const QString &details);
    QString failureDetails(qint32 number, const QString &description, const QString &source) const;
    bool openWithTries();
    void tryLocalMode(quint8 addr);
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
    Quilink *Qlk_;
    std::unique_ptr<QuilinkAdapter> link_;
    std::unique_ptr<TransferProgress> progress_;
    std::function<void(qint64)> portPause_;
    QPointer<QWidget> caller_;
    QString details_;
    platform::Error openError_{0, QString()};
    int heightTwips_ = 0;
};
