#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's title, version, legal notice and build
// text, and a second "Clear All" command.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    Q_INVOKABLE void translate();

    void cmdOK_Click();
    void cmdclearall_Click();

private:
    QLabel *lblTitle_;
    QLabel *lblversioncode_;
    QLabel *lblCompany_;
    QLabel *lbBuildDate_;
};
