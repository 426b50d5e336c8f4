#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog that adds a plant with its first boiler (mode 0) or a boiler to
// an existing plant (mode 1). The toolbar of the analysis selector sets the
// mode (and the plant) and shows it modally.
class frmAddModifyPlants : public QDialog {
    Q_OBJECT
public:
    explicit frmAddModifyPlants(QWidget *parent = nullptr);

    // 0: plant with its first boiler; 1: boiler of the plant of SetPlantID.
    void SetModify(quint8 mode) { mode_ = mode; }
    quint8 mode() const { return mode_; }
    void SetPlantID(const QString &id) { plantId_ = id; }

    // Fills the window for its mode (the plant's fields in mode 1, the fuel
    // list) and translates it. Runs when the window is shown.
    void load();
    // load() and the modal loop.
    int run();

    Q_INVOKABLE void translate();

    // Whether a field holds text other than the dialog showed when it loaded.
    bool hasTypedData() const;
    // Escape or the close box; asks first when the user typed something.
    void reject() override;

Q_SIGNALS:
    // A plant or boiler was added (the analysis selector refreshes itself).
    void added();

private:
    void setPlants();
    void fillFuelCombo();
    void createShort();
    void add();
    QStringList fieldTexts() const;

    quint8 mode_ = 0;
    QString plantId_;
    QStringList loadedTexts_;

    QGroupBox *frmPlants_;
    QGroupBox *frmBoiler_;
    QLabel *lblIDimpianto_;
    QLineEdit *txtIDImpianto_;
    QLineEdit *txtName_;
    QLineEdit *txtAdress_;
    QLineEdit *txtCity_;
    QLineEdit *txtTelephone_;
    QLineEdit *txtFax_;
    QLineEdit *txtShortName_;
    QLineEdit *txtShortAddress_;
    QLineEdit *txtShortCity_;
    QLineEdit *TxtCAP_;
    QLineEdit *TxtPV_;
    QLineEdit *txtBoilerID_;
    QLineEdit *txtDescription_;
    QComboBox *cmbFuel_;
    QPushButton *cmdCreateShort_;
    QPushButton *cmdADD_;
    QPushButton *cmdCancel_;
};
