#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The splash window of the start-up: the client/plant picture, the
// program's name, platform, version, legal notice, build text and a status
// line. Its timer's first tick (2000 ms after it is started) tells the
// start-up (expired(), which shows the main frame) and closes the splash.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    Q_INVOKABLE void translate();

    void setPicture(const QImage &image);
    void setStatus(const QString &text);
    // Arms the timer (interval 2000 ms, first tick only).
    void startTimer();
    // The timer's tick.
    void tmrexpiration_Timer();

    QLabel *status() const { return lblstatus_; }
    QTimer *timer() const { return tmrexpiration_; }

Q_SIGNALS:
    // The timer's tick, before the splash closes.
    void expired();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *Img_;
    QLabel *lblProductName_;
    QLabel *lblPlatform_;
    QLabel *lblVersion_;
    QLabel *lblversioncode_;
    QLabel *lblCompany_;
    QLabel *lblswcode_;
    QLabel *lblstatus_;
    QTimer *tmrexpiration_;
    QImage picture_;
};
