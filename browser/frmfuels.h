#pragma once

#include <QVector>
#include <QWidget>

class NumberField;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

// The fuels window: the fuel table tabFuels, one tab per fuel ("#1" shows
// fuel number 0, at most ten tabs), each with its name, its formula type and
// its eleven combustion coefficients, which the user edits in place (each
// field is written when its edit ends). "None fuel loaded." stands in place
// of the fields when the table is empty. "Get from instrument" replaces the
// table by the analyser's fuels. A child of the main frame.
//
// It counts its fuels again on the notice fuelsChanged (a fuel download,
// "Clear all data" in debug mode).
class frmfuels : public QWidget {
    Q_OBJECT
public:
    explicit frmfuels(QWidget *parent = nullptr);

    Q_INVOKABLE void translate();

    // Rebuilds the formula list and the tabs from the tables and shows the
    // first fuel.
    void getfuelscount();
    // Shows the fuel of a tab (its fuel number is the tab's index).
    void Tabfuels_Click(int tab);
    // Starts the fuel download; the window comes back in front after it.
    void cmdgetfuels_Click();

    // One coefficient field: its control name, the tabFuels column, the
    // caption of its label, its decimals and limits.
    struct Coefficient {
        const char *control;
        const char *column;
        const char *label;
        const char *caption;
        int decimals;
        double limit; // the field takes -limit to limit
    };
    static const QVector<Coefficient> &coefficients();

    NumberField *field(const QString &column) const;
    QLineEdit *nameField() const { return txtfuelname_; }
    QComboBox *formulaList() const { return CmbFormula_; }
    QTabBar *tabs() const { return Tabfuels_; }
    // Whether "None fuel loaded." stands in place of the fields.
    bool showsNoFuel() const;
    // The fuel number shown (-1 when none).
    int shownFuel() const { return shown_; }

private:
    void store(const QString &column, const QVariant &value);
    void numberChecked(NumberField *field, const Coefficient &c);

    QTabBar *Tabfuels_;
    QFrame *frafuels_;
    QFrame *franone_;
    QLabel *lblnonefuel_;
    QLabel *lblfuelname_;
    QLineEdit *txtfuelname_;
    QLabel *lblformulatype_;
    QComboBox *CmbFormula_;
    QVector<NumberField *> fields_; // in the order of coefficients()
    QPushButton *cmdgetfuels_;
    QPushButton *cmdClose_;
    int shown_ = -1;
    bool filling_ = false; // fields being filled by the program
};
