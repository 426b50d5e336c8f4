/*
 * Runs the analyser's diagnostic and autozero jobs from two buttons and shows the diagnostic's
 * outcome in a text window. The clicks only start a job; the service's signals bring back its busy
 * state and result. A finished diagnostic is written from the engine's record, a failed one as a
 * message in the same window.
 */
#include "liveui/runtimediagnostic.h"

#include "core/translate.h"
#include "liveui/frmnotepad.h"

#include <QPushButton>
#include <QWidget>

using namespace live;

namespace {

// The diagnostic text window, shown (not modal) and brought forward.
void showNotePad(frmNotePad *pad)
{
    pad->show();
    pad->raise();
    pad->activateWindow();
}

} // namespace

RuntimeDiagnostic::RuntimeDiagnostic(AcquisitionEngine &engine, QWidget *window,
                                     QPushButton *cmdDiagnostic, QPushButton *cmdSendAutozero)
    : engine_(engine), window_(window), service_(engine)
{
    connect(cmdDiagnostic, &QPushButton::clicked, this, &RuntimeDiagnostic::cmdDiagnostic_Click);
    connect(cmdSendAutozero, &QPushButton::clicked, this,
            &RuntimeDiagnostic::cmdSendAutozero_Click);
    connect(&service_, &AnalyserService::busyChanged, this, &RuntimeDiagnostic::onBusyChanged);
    connect(&service_, &AnalyserService::diagnosticFinished, this,
            [this](bool ok, const QString &) { onDiagnosticFinished(ok); });
}

RuntimeDiagnostic::~RuntimeDiagnostic()
{
    // The window goes: nothing of it may hear the service's last words.
    service_.disconnect(this);
    service_.abort();
}

void RuntimeDiagnostic::cmdDiagnostic_Click()
{
    service_.startDiagnostic();
}

void RuntimeDiagnostic::cmdSendAutozero_Click()
{
    service_.startAutozero();
}

void RuntimeDiagnostic::onBusyChanged(bool busy)
{
    if (window_) {
        // Only a diagnostic shows the wait cursor, but the end of either job clears it. The busy
        // state is passed on in both cases.
        if (busy && service_.job() == AnalyserService::Job::Diagnostic)
            window_->setCursor(Qt::WaitCursor);
        else if (!busy)
            window_->unsetCursor();
    }
    Q_EMIT busyChanged(busy);
}

void RuntimeDiagnostic::WriteDiagnosticText()
{
    frmNotePad *pad = frmNotePad::instance(window_);
    // The text is built from the range table as it stands in the record at this moment.
    pad->setNoteText(diagnosticText(engine_.record().rangeTable));
    showNotePad(pad);
}

void RuntimeDiagnostic::onDiagnosticFinished(bool ok)
{
    if (ok) {
        WriteDiagnosticText();
        return;
    }
    frmNotePad *pad = frmNotePad::instance(window_);
    showNotePad(pad);
    pad->setWindowTitle(QStringLiteral("Diagnostic"));
    pad->setNoteText(T(QStringLiteral("err_DiagnosticFailed"), QStringLiteral("Diagnostic Failed.")));
}
