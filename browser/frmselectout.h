#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// "Select To Do Analysis": marks for the next upload every boiler whose
// latest analysis is at least the chosen number of months old (02 to 24, or
// a number typed), then has the analysis selector and the boilers for
// upload read their rows again (notice analysesChanged). Shown modally by
// the selector's "Select to Do"; never clears a mark.
class frmselectout : public QDialog {
    Q_OBJECT
public:
    explicit frmselectout(QWidget *parent = nullptr);

    Q_INVOKABLE void translate();

    // "&OK": marks the boilers due now and closes; with no analysis in the
    // database nothing happens and the dialog stays open.
    void cmdOK_Click();

    QComboBox *monthBox() const { return cbomonth_; }
    // The present moment the marking compares with (tests fix it).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    QLabel *lbldesc1_;
    QComboBox *cbomonth_;
    QLabel *lblmonths_;
    QPushButton *cmdOK_;
    QPushButton *cmdCancel_;
    std::function<QDateTime()> now_;
};
