#pragma once

#include <QDialog>

class NumberField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

// The options dialog "Settings": three pages of which one is shown, chosen
// with definemode() before the dialog is shown modally: 0 the serial link,
// 1 the language and the client/plant wording, 2 the options page with
// "Clear all data". Besides, it keeps the link settings for the run and
// offers them read-only; reading them needs no loaded dialog.
class frmconfig : public QDialog {
    Q_OBJECT
public:
    explicit frmconfig(QWidget *parent = nullptr);
    ~frmconfig() override;

    Q_INVOKABLE void translate();

    // Chooses the page of the next showing. True for pages 0 and 2; for the
    // language page whether the language database could be read (only then
    // may the caller show the dialog).
    static bool definemode(qint16 mode);
    static qint16 currentMode();
    // Makes the dialog on the chosen page, shows it modally and unloads it.
    static int showModal(QWidget *parent);

    // The link settings of the run (Config.ini [Serial] on first use).
    static bool UseInfrared();
    static qint16 Serialport();
    static QString BaudRate();
    static quint8 addr();

    // Commands.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdclearall_Click();
    void TDBnumaddress_Change();

private:
    void showPage();
    void showSerialSettings();
    // The address the field holds; false, after telling the user, when it
    // is not a whole number from 0 to 255.
    bool addressAccepted(quint8 *address);
    QWidget *page(int index) const;

    QGroupBox *fraconf_[3];
    QListWidget *lstport_;
    QComboBox *cbobaud_;
    NumberField *TDBnumaddress_;
    QCheckBox *chkinfrared_;
    QListWidget *lstlang_;
    QRadioButton *optClientType_[2];
    QPushButton *cmdclearall_;
    QPushButton *cmdOK_;
    QPushButton *cmdCancel_;
};
