#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// "Chart Range": the editor of the chart ranges (reports/chartranges.h),
// one row per parameter of MeasHollin.ini that has a range: its name, top
// and bottom. Save stores every row whose range is right and stays open on
// a wrong one; Cancel stores nothing.
class frmChartRange : public QDialog {
    Q_OBJECT
public:
    explicit frmChartRange(QWidget *parent = nullptr);
    ~frmChartRange() override;

    Q_INVOKABLE void translate();

    // Fills the grid from the parameter file. False, after the message
    // "File MeasHollin.ini missing or invalid", when the file cannot be read.
    bool load();

    // Stores the rows (SaveParamRanges). A wrong row becomes the current
    // row, shows "You have setted a wrong range." and is not stored; the
    // others are. True, and the editor closes, when every row was stored.
    bool cmdSave_Click();
    void cmdCancel_Click();

    // How the editor was closed.
    enum class Outcome { Open, Saved, Cancelled, Closed };
    Outcome outcome() const { return outcome_; }

    QTableWidget *grid() const { return grdChRange_; }
    // The grid row of a parameter's display name; -1 when not listed.
    int rowOf(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QTableWidget *grdChRange_;
    QPushButton *cmdSave_;
    QPushButton *cmdCancel_;
    Outcome outcome_ = Outcome::Open;
};

// Opens the editor modally over the parent (the units dialog, which shows
// itself again afterwards unless the editor was closed by its close box).
// After a save the measure parameter table is read again, so that the
// chart takes the new ranges; a table that cannot be read is reported
// ("File %1% missing or invalid") and the program goes on. A parameter file
// that cannot be read opens no editor (Outcome::Open).
frmChartRange::Outcome ShowChartRanges(QWidget *parent = nullptr);

// Reads the measure parameter table of the analyser family in use again
// (LoadMeasParameters), with the ranges as stored now. A file that cannot be
// read shows "File %1% missing or invalid" and leaves the table as it was;
// false then.
bool ReloadMeasureRanges();
