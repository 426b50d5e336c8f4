/*
 * Lets the user load, save, delete and choose chart settings files from a list. The list shows
 * bare file names, which pathOf() turns into full paths in the chart folder. The buttons act on
 * the selected name, except for saving, which asks for one; the hooks read and change the window's
 * chart and its file. Two notions are kept apart: the file in use, which the selection follows,
 * and the stored default, which the label names. After saving or deleting, refresh() reads the
 * folder again.
 */
#include "liveui/runtimechartfiles.h"

#include "core/chartfiles.h"
#include "core/chartsettingsfile.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "ui/formutils.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

// Builds the list, the four buttons and the label, then fills the list. The hooks are only stored
// here, not called.
RuntimeChartFiles::RuntimeChartFiles(Hooks hooks, QWidget *parent)
    : QWidget(parent), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("C1ElasticCfg"));
    auto *layout = new QGridLayout(this);
    FileCfg_ = named(new QListWidget, "FileCfg");
    // A list of file names: nothing in it is translated.
    FileCfg_->setProperty("ctlKind", QStringLiteral("FileListBox"));
    layout->addWidget(FileCfg_, 0, 0, 5, 1);
    // One row per button: object name, caption and the method its click runs. The order of the
    // rows is the order on screen.
    const struct {
        const char *name, *caption;
        void (RuntimeChartFiles::*click)();
    } buttons[] = {
        {"cmdLoadSkin", "Load Cfg", &RuntimeChartFiles::cmdLoadSkin_Click},
        {"cmdSaveSkin", "Save Cfg", &RuntimeChartFiles::cmdSaveSkin_Click},
        {"cmdSetasDefault", "Set as default", &RuntimeChartFiles::cmdSetasDefault_Click},
        {"cmdDeleteCfg", "Delete Cfg", &RuntimeChartFiles::cmdDeleteCfg_Click},
    };
    int row = 0;
    for (const auto &b : buttons) {
        auto *button = named(new QPushButton(QString::fromLatin1(b.caption)), b.name);
        connect(button, &QPushButton::clicked, this, b.click);
        layout->addWidget(button, row++, 1);
    }
    // The list spans rows 0 to 4 and the buttons fill 0 to 3; the empty row 4 takes the spare
    // height, which keeps the buttons together at the top.
    layout->setRowStretch(row, 1);
    iLabelCfgDefault_ = named(new QLabel, "iLabelCfgDefault");
    layout->addWidget(iLabelCfgDefault_, 5, 0, 1, 2);
    refresh();
}

QString RuntimeChartFiles::pathOf(const QString &name) const
{
    return ChartFolder() + QLatin1Char('/') + name;
}

void RuntimeChartFiles::refresh()
{
    // Read before clear(), which would lose the selection. If the file has gone from the folder,
    // nothing is selected afterwards.
    const QString selected = selectedName();
    FileCfg_->clear();
    FileCfg_->addItems(ListChartFiles(ChartFolder()));
    selectName(selected);
}

QStringList RuntimeChartFiles::fileNames() const
{
    QStringList names;
    for (int i = 0; i < FileCfg_->count(); ++i)
        names << FileCfg_->item(i)->text();
    return names;
}

QString RuntimeChartFiles::selectedName() const
{
    const QListWidgetItem *item = FileCfg_->currentItem();
    // An item can be current without being selected, so both are required before its name counts.
    return item && item->isSelected() ? item->text() : QString();
}

void RuntimeChartFiles::selectName(const QString &name)
{
    // Clearing first means that a name not in the list leaves nothing selected rather than the old
    // entry.
    FileCfg_->clearSelection();
    FileCfg_->setCurrentItem(nullptr);
    for (int i = 0; i < FileCfg_->count(); ++i)
        if (FileCfg_->item(i)->text() == name) {
            FileCfg_->setCurrentRow(i);
            return;
        }
}

QString RuntimeChartFiles::labelText() const
{
    return iLabelCfgDefault_->text();
}

void RuntimeChartFiles::setDefaultCfgName(const QString &name)
{
    defaultCfgName_ = name;
    showLabel();
}

void RuntimeChartFiles::showLabel()
{
    iLabelCfgDefault_->setText(T(QStringLiteral("msg_ActualDefault"), QStringLiteral("Actual Default")) +
                               QStringLiteral("  ") + defaultCfgName_);
}

void RuntimeChartFiles::ShowDefaultCfg()
{
    const QString inUse = hooks_.chartFile ? hooks_.chartFile() : QString();
    for (int i = 0; i < FileCfg_->count(); ++i) {
        // Full paths are compared as plain strings, so the hook has to return the path in the form
        // pathOf() builds; other separators or letter case would not match. Without a hook the
        // empty text matches no entry.
        if (pathOf(FileCfg_->item(i)->text()) == inUse) {
            FileCfg_->setCurrentRow(i);
            showLabel();
            return;
        }
    }
    FileCfg_->clearSelection();
    FileCfg_->setCurrentItem(nullptr);
}

// Needs the chartFile, setChartFile and setChart hooks, which are called without a test.
void RuntimeChartFiles::cmdLoadSkin_Click()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // The choice holds only while the chart takes the file; it is not stored.
    const QString kept = hooks_.chartFile();
    // setChart() is given no path, so the new file has to be set before it runs. When it returns
    // false the earlier file is put back, and ShowDefaultCfg() moves the selection to match.
    hooks_.setChartFile(pathOf(name));
    if (!hooks_.setChart())
        hooks_.setChartFile(kept);
    ShowDefaultCfg();
}

void RuntimeChartFiles::cmdSaveSkin_Click()
{
    platform::InputRequest request;
    request.prompt = QStringLiteral("Insert File Name without extension.");
    const std::optional<QString> typed = platform::dialogs().inputText(request);
    // No value means the user cancelled, unlike an empty text, which goes on to the name check.
    if (!typed)
        return;
    const QString base = ChartBaseName(*typed);
    if (CheckChartBaseName(base) != ChartNameCheck::Ok) {
        platform::showMessage(T(QStringLiteral("err_InvalidCfgName"),
                                QStringLiteral("Please type a plain file name, without folder and "
                                               "without extension: letters, digits, blanks, - _ "
                                               "and . only.")),
                              Icon::Exclamation);
        return;
    }
    // The question comes up only for an existing file, with No as the default answer; anything but
    // Yes leaves the file untouched.
    if (ChartFileExists(base) &&
        platform::showMessage(T(QStringLiteral("msg_OverwriteCfg"),
                                QStringLiteral("The configuration file %1% already exists. "
                                               "Do you want to replace it?"),
                                {base + QStringLiteral(".cfg")}),
                              Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    const ChartSettings chart = hooks_.chart ? hooks_.chart() : ChartSettings();
    if (!SaveChartSettings(ChartFilePath(base), chart, QStringLiteral("Private Sub cmdSaveSkin_Click")))
        sendErrorMessagge(QString());
    refresh();
}

// Stores the selected file as the default without running setChart(), so the chart on show stays.
// ShowDefaultCfg() then selects the file in use, which may be a different one from the new
// default.
void RuntimeChartFiles::cmdSetasDefault_Click()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    StoreDefaultChartFile(pathOf(name));
    defaultCfgName_ = name;
    ShowDefaultCfg();
}

void RuntimeChartFiles::cmdDeleteCfg_Click()
{
    const QString name = selectedName();
    // The check is made against the stored default, not the file in use. Each refusal returns
    // before the user is asked to confirm.
    switch (CheckChartDelete(name, DefaultChartFile())) {
    case ChartDeleteCheck::NoFile:
        return;
    case ChartDeleteCheck::Standard:
        platform::showMessage(T(QStringLiteral("err_DeleteStandardCfg"),
                                QStringLiteral("The configuration file delivered with the program "
                                               "cannot be deleted.")),
                              Icon::Exclamation);
        return;
    case ChartDeleteCheck::CurrentDefault:
        platform::showMessage(T(QStringLiteral("err_DeleteDefaultCfg"),
                                QStringLiteral("The default configuration file cannot be deleted. "
                                               "Set another file as default first.")),
                              Icon::Exclamation);
        return;
    case ChartDeleteCheck::Allowed:
        break;
    }
    DeleteHDFile(pathOf(name), true);
    // Also runs after a No; the list then comes back with the same selection.
    refresh();
}

void RuntimeChartFiles::DeleteHDFile(const QString &path, bool ask)
{
    if (ask &&
        platform::showMessage(T(QStringLiteral("msg_DeleteFiles"),
                                QStringLiteral("Are you sure you want to delete selected "
                                               "Configuration File?")),
                              Icon::None, Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    if (QFile::exists(path))
        QFile::remove(path);
}
