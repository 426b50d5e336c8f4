#pragma once

#include <QDialog>

class DataGrid;
class QCheckBox;
class QListWidget;
class QPushButton;
class frmMeasures;

// "Show/Hide columns": which columns of the measures window's three grids
// are shown. One check item per column (not the "NEVER" columns, which the
// analysis can never have), three boxes that switch the gases, the referred
// gases and the emissions of the measures grid at once, and "Select all".
// OK shows the checked columns, stores the choice in Settings.ini and
// reloads the measures window; Cancel changes nothing. Shown modally by the
// measures window and made afresh each time.
class frmcolumns : public QDialog {
    Q_OBJECT
public:
    explicit frmcolumns(frmMeasures *measures);

    Q_INVOKABLE void translate() {}

    QListWidget *upperList() const { return lstcolumnssup_; }
    QListWidget *itaList() const { return lstcolumnsita_; }
    QListWidget *lowerList() const { return lstcolumnsinf_; }
    QCheckBox *gasBox() const { return chkShowGas_; }
    QCheckBox *referredBox() const { return chkShowgasRef_; }
    QCheckBox *emissionBox() const { return chkShowGasEmis_; }

    void selectAllItems();
    // OK: applies the choice, stores it and reloads the measures window.
    void applyAndClose();

private:
    enum class Group { Gas, Referred, Emission };

    void fillColumnList(QListWidget *list, DataGrid *grid);
    bool inGroup(Group group, QListWidget *list, int row) const;
    void checkGroup(Group group, bool checked);
    void updateGroupBoxes();
    static void applyColumnList(QListWidget *list, DataGrid *grid);

    frmMeasures *measures_;
    QListWidget *lstcolumnssup_;
    QListWidget *lstcolumnsita_;
    QListWidget *lstcolumnsinf_;
    QCheckBox *chkShowGas_;
    QCheckBox *chkShowgasRef_;
    QCheckBox *chkShowGasEmis_;
    QPushButton *cmdselectall_;
    QPushButton *cmdOK_;
    QPushButton *cmdCancel_;
    QString refText_;
    bool updatingBoxes_ = false;
};
