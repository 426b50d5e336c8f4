#pragma once

#include <QDialog>

class QPlainTextEdit;

// The log of one plant list import, one line per imported record with its
// outcome; the user reads it and closes the window.
class frmImportStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmImportStatus(QWidget *parent = nullptr);

    Q_INVOKABLE void translate() {}

    void setLog(const QString &log);
    // The log as the import built it (lines ended by CR LF).
    QString log() const;
    QString shownText() const;

    // Shows a log modally (a new window each time).
    static void showLog(const QString &log, QWidget *parent);

private:
    QPlainTextEdit *txtImportStatus_;
    QString log_;
};
