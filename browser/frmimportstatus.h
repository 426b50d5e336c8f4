#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The log of one plant list import, one line per imported record with its
// outcome, under a line that counts the plants added and the lines that
// failed; the user reads it and closes the window.
class frmImportStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmImportStatus(QWidget *parent = nullptr);

    Q_INVOKABLE void translate() {}

    void setLog(const QString &log);
    // The log as the import built it (lines ended by CR LF).
    QString log() const;
    QString shownText() const;
    void setSummary(int added, int failed);
    QString summary() const;

    // Shows a log and its counts modally (a new window each time).
    static void showLog(const QString &log, int added, int failed, QWidget *parent);

private:
    QLabel *lblSummary_;
    QPlainTextEdit *txtImportStatus_;
    QPushButton *cmdClose_;
    QString log_;
};
