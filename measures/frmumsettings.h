#pragma once

#include "core/unitoptions.h"

#include <QDialog>

class NumberField;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Measures settings": how values are shown everywhere in the program, the
// units of CO, of the other gases, of pressures, temperatures, emission
// flows and stack dimensions, the fuel, the decimals of gas values, the two
// reference oxygen values and the time axis of the measures chart. Every
// load reads the stored options first (LoadOptions). Apply stores all of
// them (settings store section "Options") and tells the other windows
// (notice optionsChanged), which show their values in the new units; the
// dialog stays open. Cancel closes it without storing. One instance, shown
// not modal and in front of the main frame (its dialog, never above other
// programs' windows) by the main frame's menu and the analysis selector's
// "Settings" button.
class frmUMSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmUMSettings(QWidget *parent = nullptr);

    Q_INVOKABLE void translate();

    // The choices the controls hold now, applied or not.
    UnitOptions choices() const;

    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdChartScale_Click();

private:
    // The fuel list, the given fuel number chosen (the last fuel when the
    // table has no such number).
    void FillFuels(qint16 fuel);
    // The number of the chosen fuel, -1 when none is.
    qint16 chosenFuel() const;
    void SaveOptions(const float reference[2]);
    void optXScale_Click();

    QComboBox *cbomeasunitco_;
    QComboBox *cbomeasunitoth_;
    QComboBox *cbomeasunitpress_;
    QComboBox *cbomeasunittemp_;
    QComboBox *cbomeasunitEmessi_;
    QComboBox *cbomeasunitcamino_;
    QComboBox *cbofuels_;
    QComboBox *cboDecimal_;
    NumberField *TDBNumreferenceo2_[2];
    QLabel *lblreferenceo2_[2];
    QRadioButton *optXScale_[2];
    QPushButton *cmdApply_;
    QPushButton *cmdCancel_;
    QPushButton *cmdChartScale_;
};
