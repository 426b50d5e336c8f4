#pragma once

#include "core/chartsettings.h"
#include "core/instrument.h"
#include "live/engine.h"
#include "live/livesession.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class RuntimeChartFiles;
class RuntimeDiagnostic;
class RuntimeDisplays;
class RuntimeOptions;

// The live acquisition window: the start/stop switch and the status bar of
// the acquisition engine (live/engine.h), the options of "Graph Options",
// the chart settings files, the choice of the displayed parameters. It
// acquires for the boiler chosen in the analysis selector when the window
// was loaded, whatever the selector shows later, and names it in its title.
// Runtime Measures asked again loads it again on the boiler chosen then,
// unless it acquires (showAgain()). Neither a start nor a stop moves the
// selector; Back returns to it and has it read its analyses again. The
// engine does the work; the window binds its controls to it.
class frmRuntime : public QWidget {
    Q_OBJECT
public:
    // On the machine's serial port and the window's own timers.
    explicit frmRuntime(QWidget *parent = nullptr);
    // On the link and the clock given (tests).
    frmRuntime(std::unique_ptr<live::LiveLink> link, std::unique_ptr<live::LiveClock> clock,
               QWidget *parent = nullptr);
    ~frmRuntime() override;

    // The texts the window sets itself in the language of the moment (the
    // title with the boiler, the switch, the status bar's panels with what
    // they said, the chart's and the grid's captions and names, the legend's
    // and the display bars' statistics); the error record is left clear.
    Q_INVOKABLE void translate();

    live::AcquisitionEngine &engine() { return *engine_; }
    RuntimeOptions *options() const { return options_; }
    RuntimeChartFiles *chartFiles() const { return chartFiles_; }
    // The diagnostic and autozero buttons (liveui/runtimediagnostic.h).
    RuntimeDiagnostic *diagnostic() const { return diagnostic_.get(); }
    // The chart, the display bars and the grid.
    RuntimeDisplays *displays() const { return displays_; }
    // Where the engine's data sets go (storage, live values, displays).
    live::LiveSession &session() { return *session_; }
    QComboBox *operatorBox() const { return DBoperator_; }

    // Runtime Measures with the window loaded. Idle, it is loaded again: the
    // boiler chosen in the selector now, its analyser type and stack, the
    // options and the chart file as stored. While an acquisition starts or
    // runs, or a diagnostic waits, it stays as it is; an acquisition goes on
    // storing under the window's boiler, and its status bar says so until
    // Stop.
    void showAgain();

    // The boiler the window stores to: the selector's when the window was
    // loaded.
    const live::BrowserSelection &boiler() const { return boiler_; }
    // The boiler's analyser type (10 without a boiler; 0 while not known,
    // also for an empty field).
    quint8 storedTypeId() const { return engine_->storedTypeId(); }
    // The chart settings file the chart uses, and the chart as loaded.
    const QString &chartCfgFile() const { return chartCfgFile_; }
    const ChartSettings &chart() const { return chart_; }
    // The text of a status bar panel (1 to 5), and the panel.
    QString panelText(int panel) const;
    QLabel *panel(int panel) const;
    bool switchIsOn() const;
    bool backEnabled() const;

    // The names of the gases an auxiliary input can stand for, by its input
    // type (0 to 16).
    static const std::array<QString, 17> &gasNames();

    // Sets the chart up from chartCfgFile for the chart list; false when
    // the file cannot be loaded (the standard file is taken next time), does
    // not define 8 channels, or no parameter is chosen for the chart.
    bool SetChart();
    // Rebuilds the grid for the grid list.
    void SetupGrid();
    // The operator box's items from the operator list.
    void loadOperators();
    // Enter in the operator box: its text joins the list.
    void DBoperator_KeyPress();
    // The switch turned (by a click, Space, a screen reader's toggle, or
    // setChecked): on starts the chosen acquisition type, off stops (or
    // ends a start that waits); the switch then shows what the acquisition
    // does. A switch turned to what the acquisition does already asks for
    // nothing.
    void iSwitch_StartStop(bool on);
    void cmdApply_Click();
    void cmdSelCol_Click();
    void cmdBack_Click();
    // The option controls on or off (off while an acquisition runs).
    void EnableSettings(bool enable);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void Form_Load();
    void ShowStatChannels();
    void applyTimes();
    void reloadLists();
    void onRunningChanged(bool running);
    // The switch on while the acquisition runs or starts, its caption and
    // picture.
    void showSwitch(bool running);
    // The title's words for the boiler.
    QString boilerText() const;
    // The status of an acquisition that goes well: where it stores, once
    // Runtime Measures was asked while it ran.
    QString acquiringText() const;
    void showRunIcon(int icon);
    // Each panel of the status bar as wide as the longest text it shows in
    // the language of the moment, the window as wide as they need.
    void panelRoom();

    live::AcquisitionInput acquisitionInput() const;

    RuntimeDisplays *displays_ = nullptr;
    QComboBox *DBoperator_ = nullptr;
    std::unique_ptr<live::LiveSession> session_;
    std::unique_ptr<live::AcquisitionEngine> engine_;
    InstrumentPtr liveProtocol_; // of the boiler's analyser type, while the window is loaded
    live::BrowserSelection boiler_;
    QString chartCfgFile_;
    ChartSettings chart_;
    bool sayWhereStored_ = false; // until the acquisition stops

    QLabel *ilblTitle_ = nullptr;
    QTabWidget *C1Tab_ = nullptr;
    RuntimeOptions *options_ = nullptr;
    RuntimeChartFiles *chartFiles_ = nullptr;
    QPushButton *iSwitch_ = nullptr;
    QPushButton *cmdBack_ = nullptr;
    QPushButton *cmdDiagnostic_ = nullptr;
    QPushButton *cmdSendAutozero_ = nullptr;
    QWidget *SBar_ = nullptr;
    std::array<QLabel *, 6> panels_{}; // 1 to 5
    QLabel *ImgRun_ = nullptr;
    // After the engine: it goes first.
    std::unique_ptr<RuntimeDiagnostic> diagnostic_;
};
