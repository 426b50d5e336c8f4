#pragma once

#include "live/paramlists.h"

#include <QDialog>
#include <QVector>

class QListWidget;

// The live column chooser: the parameters of the measure table in two
// lists with a check box each, the chart list (at most 8) and the grid
// list; "Save" stores both choices in Settings.ini and reloads the live
// lists. Shown modally by the live window's "Select Parameters".
class frmRuntimeColumns : public QDialog {
    Q_OBJECT
public:
    explicit frmRuntimeColumns(QWidget *parent = nullptr);

    // Translates nothing of its own; the error record is left clear.
    Q_INVOKABLE void translate();

    // The lists' choices as they are checked now.
    QVector<live::ParamChoice> chartChoices() const;
    QVector<live::ParamChoice> measChoices() const;
    // Checks or clears the item of that tag ("2", "2[REF.]") in one list.
    void setChecked(bool chart, const QString &tag, bool checked);

    // Stores the chart list; when it holds at most 8, then the grid list,
    // and closes. With more than 8 it says so and stays open, storing
    // nothing.
    void cmdSave_Click();

private:
    static void FillParamList(QListWidget *list, bool chart);
    static QVector<live::ParamChoice> choicesOf(const QListWidget *list, bool chart);

    QListWidget *lstcolumnsinf_;
    QListWidget *lstcolumnsmeas_;
};
