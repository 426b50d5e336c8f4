#pragma once

#include "core/chartsettings.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// The chart settings files of the live window: the list of the .cfg files
// of the program's Resource folder, "Load Cfg", "Save Cfg", "Set as
// default", "Delete Cfg", and the label naming the default file. The chart
// file in use and the chart itself are the window's; the panel reaches them
// through the hooks it is given.
class RuntimeChartFiles : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString()> chartFile;                // chartCfgFile
        std::function<void(const QString &)> setChartFile; // chartCfgFile :=
        std::function<bool()> setChart;                    // SetChart
        std::function<ChartSettings()> chart;              // the chart as it stands
    };

    explicit RuntimeChartFiles(Hooks hooks, QWidget *parent = nullptr);

    // Lists the files of the folder again (FileCfg refreshed).
    void refresh();
    // Selects the file in use when the list holds it, and names the default
    // in the label; no such entry: nothing selected, the label as it was.
    void ShowDefaultCfg();
    // The selected file's name, empty when none is selected.
    QString selectedName() const;
    QStringList fileNames() const;
    const QString &defaultCfgName() const { return defaultCfgName_; }
    // Names the default file in the label.
    void setDefaultCfgName(const QString &name);
    QString labelText() const;
    void selectName(const QString &name);

    void cmdLoadSkin_Click();
    void cmdSaveSkin_Click();
    void cmdSetasDefault_Click();
    void cmdDeleteCfg_Click();

    // Deletes the file when it exists; with ask, only after the user said
    // Yes to the question.
    static void DeleteHDFile(const QString &path, bool ask);

private:
    QString pathOf(const QString &name) const;
    void showLabel();

    Hooks hooks_;
    QListWidget *FileCfg_;
    QLabel *iLabelCfgDefault_;
    QString defaultCfgName_;
};
