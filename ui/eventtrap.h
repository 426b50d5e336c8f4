#pragma once

#include <QApplication>

#include <functional>

// The last error trap of the program: an error that leaves a window's event
// handler (a refresh that meets a busy database, a failing query) is shown
// with the program's critical error message, and the program goes on.
// Without it the error would end the program at once, with no word.

// Runs deliver(); an error that leaves it is shown as the error of the
// receiver's window, and the event counts as handled.
bool DeliverTrapped(QObject *receiver, const std::function<bool()> &deliver);

// The program's application object, delivering every event through
// DeliverTrapped.
class TrappingApplication : public QApplication {
public:
    TrappingApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
