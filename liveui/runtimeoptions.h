#pragma once

#include "live/graphoptions.h"

#include <QWidget>

#include <array>

class NumberField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The option controls of the live window: the X axis (scrolling style and
// time scale), the three times (chart acquisition, record insertion,
// automatic stop), the acquisition type, the legend's statistic columns,
// "Apply" and "Select Parameters". It turns the controls into the options
// of "Graph Options" and back; the window stores and applies them.
class RuntimeOptions : public QWidget {
    Q_OBJECT
public:
    explicit RuntimeOptions(QWidget *parent = nullptr);

    // Puts the options into the controls; the acquisition type's and the
    // "All" box's handlers run as if clicked.
    void setOptions(const live::GraphOptions &options);
    live::GraphOptions options() const;
    live::AcqType acqType() const { return acqType_; }

    // The controls an acquisition switches off while it runs.
    void enableSettings(bool enable);

    // The statistic columns the boxes ask for.
    bool showActual() const;
    bool showMax() const;
    bool showMin() const;
    bool showMean() const;

Q_SIGNALS:
    void acqTypeChanged(live::AcqType type);
    // A statistic box changed (ShowStatChannels).
    void statisticsChanged();
    void applyClicked();
    void selectParametersClicked();

private:
    void ckAll_Click();
    void optACQType_Click(int index);

    QGroupBox *frmXAxis_;
    QComboBox *cmbScrolling_;
    QLabel *lblTS_;
    NumberField *TDBNumberTS_;
    QLabel *lblUM_;
    QLabel *lblGraphRefresh_;
    QTimeEdit *TDBTimeTA_;
    QLabel *lblRegTime_;
    QTimeEdit *TDBTimeReg_;
    QLabel *lblAutoStop_;
    QCheckBox *ckAutoStop_;
    QTimeEdit *TDBTimeAST_;
    QGroupBox *frmAcq_;
    std::array<QRadioButton *, 3> optACQType_{};
    QCheckBox *ckActual_;
    QCheckBox *ckMax_;
    QCheckBox *ckMin_;
    QCheckBox *ckMean_;
    QCheckBox *ckAll_;
    QPushButton *cmdApply_;
    QPushButton *cmdSelCol_;
    live::AcqType acqType_ = live::atStandard;
};
