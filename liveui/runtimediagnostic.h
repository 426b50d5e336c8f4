#pragma once

#include "live/service.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QWidget;

// The live window's diagnostic and autozero buttons bound to the analyser
// service (live/service.h): a click starts the request; while it waits both
// buttons are disabled (the window asks busy() when it enables them) and a
// diagnostic shows the hourglass over the window. The diagnostic's result,
// or "Diagnostic Failed.", goes to the diagnostic text window (frmNotePad).
class RuntimeDiagnostic : public QObject {
    Q_OBJECT
public:
    // The engine must outlive this object; the window and the buttons are
    // the live window's.
    RuntimeDiagnostic(live::AcquisitionEngine &engine, QWidget *window, QPushButton *cmdDiagnostic,
                      QPushButton *cmdSendAutozero);
    ~RuntimeDiagnostic() override;

    live::AnalyserService &service() { return service_; }
    bool busy() const { return service_.busy(); }
    // Ends the waits (the switch, the window's closing); nothing more is
    // sent and nothing is shown.
    void abort() { service_.abort(); }

    void cmdDiagnostic_Click();
    void cmdSendAutozero_Click();
    // The range table as the diagnostic text in frmNotePad, which is shown
    // (its caption unchanged).
    void WriteDiagnosticText();

Q_SIGNALS:
    // A request began or ended: the window enables its buttons anew.
    void busyChanged(bool busy);

private:
    void onBusyChanged(bool busy);
    void onDiagnosticFinished(bool ok);

    live::AcquisitionEngine &engine_;
    QPointer<QWidget> window_;
    live::AnalyserService service_;
};
