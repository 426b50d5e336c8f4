#include "liveui/frmruntime.h"

#include "core/appstate.h"
#include "core/chartfiles.h"
#include "core/chartsettingsfile.h"
#include "core/errors.h"
#include "core/handover.h"
#include "core/linksettings.h"
#include "core/measurestore.h"
#include "core/notices.h"
#include "core/settings.h"
#include "core/translate.h"
#include "live/graphoptions.h"
#include "live/operators.h"
#include "live/paramlists.h"
#include "live/storedtype.h"
#include "liveui/frmruntimecolumns.h"
#include "liveui/runtimechartfiles.h"
#include "liveui/runtimediagnostic.h"
#include "liveui/runtimedisplays.h"
#include "liveui/runtimeoptions.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/busycursor.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace live;

namespace {

// The smallest size of the window (10665 by 7095 twips at 96 dpi).
constexpr int kMinWidth = 711;
constexpr int kMinHeight = 473;

// The running icon n (1 to 4): a wheel whose lit quarter turns with n.
QPixmap runIconPixmap(int n)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::lightGray);
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(QColor(0, 160, 0));
    p.drawPie(1, 1, 14, 14, (90 - 90 * (n - 1)) * 16, -90 * 16);
    return pix;
}

} // namespace

frmRuntime::frmRuntime(QWidget *parent)
    : frmRuntime(std::make_unique<LiveLink>(), std::make_unique<QtLiveClock>(), parent)
{
}

frmRuntime::frmRuntime(std::unique_ptr<LiveLink> link, std::unique_ptr<LiveClock> clock,
                       QWidget *parent)
    : QWidget(parent),
      engine_(std::make_unique<AcquisitionEngine>(std::move(link), std::move(clock)))
{
    // The displays exist before the session that refreshes them.
    displays_ = new RuntimeDisplays;
    session_ = std::make_unique<LiveSession>(displays_, [this] { return acquisitionInput(); });
    session_->onDisplayFailed = [this](const ErrRecord &e) {
        panels_[spStatus]->setText(T(QStringLiteral("msg_LiveDisplayFailed"),
                                     QStringLiteral("The displays could not show the data set:"))
                                   + QLatin1Char(' ') + e.Description);
    };
    engine_->setSink(session_.get());
    engine_->setDemoSource(session_.get());
    setObjectName(QStringLiteral("frmRuntime"));
    setWindowTitle(QStringLiteral("Travik"));
    build();
    Windows::track(this);

    AcquisitionEngine::Hooks hooks;
    hooks.listsChosen = [] { return !gRuntimeParList.isEmpty() && !gRuntimeParMeasList.isEmpty(); };
    hooks.parametersToChoose = [] {
        QStringList lines;
        const QString select = T(QStringLiteral("frmRuntime!cmdSelCol"), QStringLiteral("Select Parameters"));
        auto line = [&](const char *key, const char *list) {
            lines << T(QStringLiteral("msg_ChooseAtLeastOne"),
                       QStringLiteral("Choose at least one parameter in %1%."),
                       {select + QStringLiteral(" > ") + T(QLatin1String(key), QLatin1String(list))});
        };
        if (gRuntimeParList.isEmpty())
            line("frmRuntimeColumns!lblChart", "Chart Columns");
        if (gRuntimeParMeasList.isEmpty())
            line("frmRuntimeColumns!lblMeas", "Measures Columns");
        return lines.join(QStringLiteral("\r\n"));
    };
    hooks.setChart = [this] { return SetChart(); };
    hooks.reloadLists = [this] { reloadLists(); };
    hooks.chartSamples = [this] { return displays_->chartSamples(); };
    engine_->setHooks(hooks);
    connect(engine_.get(), &AcquisitionEngine::panelChanged, this,
            [this](int panel, const QString &text) {
                if (panel == spStatus && text == AcquisitionEngine::inProgressText())
                    panels_[spStatus]->setText(acquiringText());
                else if (panel >= spStatus && panel <= spElapsed)
                    panels_[size_t(panel)]->setText(text);
            });
    connect(engine_.get(), &AcquisitionEngine::runningChanged, this, &frmRuntime::onRunningChanged);
    connect(engine_.get(), &AcquisitionEngine::runIconChanged, this, &frmRuntime::showRunIcon);
    diagnostic_ = std::make_unique<RuntimeDiagnostic>(*engine_, this, cmdDiagnostic_, cmdSendAutozero_);
    connect(diagnostic_.get(), &RuntimeDiagnostic::busyChanged, this,
            [this] { EnableSettings(!engine_->isRunning()); });
    notices().optionsChanged.subscribe(this, [this](const UnitOptions &units) {
        session_->setUnits(units);
    });

    Form_Load();
}

frmRuntime::~frmRuntime()
{
    // Nothing of the window may hear the engine's last words.
    engine_->disconnect(this);
    engine_->setSink(nullptr);
    engine_->setDemoSource(nullptr);
}

void frmRuntime::build()
{
    setMinimumSize(kMinWidth, kMinHeight);
    auto *layout = new QVBoxLayout(this);

    ilblTitle_ = named(new QLabel(QStringLiteral(" Travik - Online Data Acquisition")), "ilblTitle");
    QFont big = ilblTitle_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    ilblTitle_->setFont(big);
    layout->addWidget(ilblTitle_);

    auto *middle = new QHBoxLayout;
    C1Tab_ = named(new QTabWidget, "C1Tab");
    // The displays: the chart and the grid of the live values.
    C1Tab_->addTab(displays_, QStringLiteral("Runtime"));
    options_ = new RuntimeOptions;
    C1Tab_->addTab(options_, QStringLiteral("Options"));
    RuntimeChartFiles::Hooks files;
    files.chartFile = [this] { return chartCfgFile_; };
    files.setChartFile = [this](const QString &path) { chartCfgFile_ = path; };
    files.setChart = [this] { return SetChart(); };
    files.chart = [this] { return chart_; };
    chartFiles_ = new RuntimeChartFiles(files);
    C1Tab_->addTab(chartFiles_, QStringLiteral("Chart Files"));
    connect(C1Tab_, &QTabWidget::currentChanged, this, [this] { chartFiles_->ShowDefaultCfg(); });
    middle->addWidget(C1Tab_, 1);

    auto *side = new QVBoxLayout;
    iSwitch_ = named(new QPushButton(QStringLiteral("Start")), "iSwitch");
    iSwitch_->setCheckable(true);
    iSwitch_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    iSwitch_->setMinimumHeight(48);
    cmdBack_ = named(new QPushButton(QStringLiteral("Back")), "cmdBack");
    // The diagnostic and the autozero are enabled by the acquisition type
    // (EnableSettings).
    cmdDiagnostic_ = named(new QPushButton(QStringLiteral("Diagnostic")), "cmdDiagnostic");
    cmdSendAutozero_ = named(new QPushButton(QStringLiteral("Autozero")), "cmdSendAutozero");
    side->addWidget(iSwitch_);
    side->addWidget(named(new QLabel(QStringLiteral("Operator")), "lblOperator"));
    DBoperator_ = named(new QComboBox, "DBoperator");
    DBoperator_->setEditable(true);
    DBoperator_->setInsertPolicy(QComboBox::NoInsert);
    connect(DBoperator_->lineEdit(), &QLineEdit::returnPressed, this, &frmRuntime::DBoperator_KeyPress);
    side->addWidget(DBoperator_);
    side->addWidget(cmdDiagnostic_);
    side->addWidget(cmdSendAutozero_);
    side->addStretch();
    side->addWidget(cmdBack_);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    // The status bar: what the acquisition does on a line of its own, over
    // as many lines as its text takes; below it the analyser's status and
    // the counts, each with room for the longest text it shows (panelRoom),
    // so that no panel cuts its text.
    SBar_ = named(new QWidget, "SBar");
    auto *bar = new QVBoxLayout(SBar_);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(2);
    auto *first = new QHBoxLayout;
    ImgRun_ = named(new QLabel, "ImgRun");
    ImgRun_->setFixedSize(16, 16);
    ImgRun_->hide();
    first->addWidget(ImgRun_, 0, Qt::AlignTop);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(12);
    for (int p = spStatus; p <= spElapsed; ++p) {
        // Unnamed: the engine sets their texts, the window walk has none.
        auto *panel = new QLabel;
        panels_[size_t(p)] = panel;
        if (p == spStatus) {
            panel->setWordWrap(true);
            first->addWidget(panel, 1);
        } else {
            counts->addWidget(panel);
        }
    }
    counts->addStretch(1);
    bar->addLayout(first);
    bar->addLayout(counts);
    layout->addWidget(SBar_);

    // Whatever turns the switch (a click, Space, a screen reader's action,
    // the program) turns the acquisition with it.
    connect(iSwitch_, &QPushButton::toggled, this, &frmRuntime::iSwitch_StartStop);
    connect(cmdBack_, &QPushButton::clicked, this, &frmRuntime::cmdBack_Click);
    connect(options_, &RuntimeOptions::statisticsChanged, this, &frmRuntime::ShowStatChannels);
    connect(options_, &RuntimeOptions::applyClicked, this, &frmRuntime::cmdApply_Click);
    connect(options_, &RuntimeOptions::selectParametersClicked, this, &frmRuntime::cmdSelCol_Click);
    connect(options_, &RuntimeOptions::acqTypeChanged, this,
            [this] { EnableSettings(!engine_->isRunning()); });
}

void frmRuntime::Form_Load()
{
    // The boiler the window stores to, whatever the selector shows later.
    boiler_ = CurrentBrowserSelection();
    const QString plantId = boiler_.plantId;
    const QString boilerId = boiler_.boilerId.value_or(QString());
    TranslateForm(this);
    const quint8 typeId = StoredTypeIdOfBoiler(plantId, boilerId);
    engine_->setStoredTypeId(typeId);
    // Also loads the parameter tables of the analyser's family.
    liveProtocol_ = CreateInstrumentProtocol(typeId);
    LoadRuntimeParMeasList();
    LoadRuntimeParList();
    // The units dialog's choices and the boiler's stack for the live values.
    session_->setUnits(LoadOptions());
    session_->setStack(ChimneyData::fromBoilerRow(MeasuresStore::boiler(plantId, boilerId)));
    loadOperators();
    options_->setOptions(LoadGraphOptions());
    applyTimes();
    chartCfgFile_ = DefaultChartFile();
    EnableSettings(true);
    ShowStatChannels();
    SetupGrid();
    if (!gRuntimeParList.isEmpty() && !gRuntimeParMeasList.isEmpty()) {
        setReceivedFlags(engine_->record(), false);
        // A file that cannot be loaded makes way for the standard one.
        if (!SetChart() && !SetChart())
            return;
    }
    panels_[spStatus]->setText(T(QStringLiteral("msg_PressOn"), QStringLiteral("Press on to start test")));
    chartFiles_->ShowDefaultCfg();
    chartFiles_->setDefaultCfgName(chartFiles_->selectedName());
}

void frmRuntime::showAgain()
{
    if (engine_->isStarting() || engine_->isRunning()) {
        sayWhereStored_ = true;
        panels_[spStatus]->setText(acquiringText());
        return;
    }
    if (diagnostic_->busy())
        return;
    Form_Load();
}

void frmRuntime::translate()
{
    setWindowTitle(T(QStringLiteral("frmRuntime"), QStringLiteral("Travik")) + QStringLiteral(" - ")
                   + boilerText());
    showSwitch(engine_->isRunning());
    // The status bar's texts again, each with what it said: the analyser's
    // status, the counts and the time, during an acquisition and after it.
    engine_->retranslatePanels();
    if (!engine_->isRunning() && !engine_->isStarting())
        panels_[spStatus]->setText(
            T(QStringLiteral("msg_PressOn"), QStringLiteral("Press on to start test")));
    chart_.title = T(QStringLiteral("msg_RuntimeGraphCaption"), QStringLiteral("Runtime Chart"));
    displays_->retranslate(chart_.title, gRuntimeParList, gRuntimeParMeasList,
                           engine_->acquisition().aux);
    chartFiles_->ShowDefaultCfg();
    panelRoom();
    gErr = ErrRecord();
}

void frmRuntime::panelRoom()
{
    // The longest text of each panel in the language of the moment, counts
    // of six digits.
    const QString sep = QStringLiteral(" : ");
    const QString status = T(QStringLiteral("msg_status"), QStringLiteral("Status")) + sep;
    const QString counts = QStringLiteral("000000");
    const struct {
        int panel;
        QStringList texts;
    } longest[] = {
        {spAnalyser,
         {status + T(QStringLiteral("msg_Measure"), QStringLiteral("Measure")),
          status + QStringLiteral("Autozero ") + counts,
          status + QStringLiteral("Stand By ") + counts,
          status + T(QStringLiteral("msg_NotAvailable"), QStringLiteral("Not Available"))}},
        {spChartSamples,
         {T(QStringLiteral("msg_ChartSamples"), QStringLiteral("Graph Samples")) + sep + counts}},
        {spRecorded,
         {T(QStringLiteral("msg_RecordedSamples"), QStringLiteral("Recorded Samples")) + sep
          + counts}},
        {spElapsed,
         {T(QStringLiteral("msg_ElapsedTime"), QStringLiteral("Elapsed Time")) + sep
          + QStringLiteral("00:00:00")}},
    };
    for (const auto &l : longest) {
        QLabel *panel = panels_[size_t(l.panel)];
        int room = 0;
        for (const QString &text : l.texts)
            room = std::max(room, panel->fontMetrics().horizontalAdvance(text));
        panel->setMinimumWidth(room + panel->contentsMargins().left()
                               + panel->contentsMargins().right());
    }
    // The window is never narrower than its panels and its tabs need; one
    // shown grows to it after a change of language.
    layout()->activate();
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(kMinWidth, kMinHeight)));
    if (isVisible())
        GrowToFit(this);
}

QString frmRuntime::boilerText() const
{
    if (!boiler_.boilerId)
        return T(QStringLiteral("msg_LiveNoBoiler"), QStringLiteral("No boiler chosen"));
    const QString plant = gClientType == 0
                              ? T(QStringLiteral("TypeClientSing"), QStringLiteral("Client"))
                              : T(QStringLiteral("TypePlantSing"), QStringLiteral("Plant"));
    return plant + QStringLiteral(" : ") + boiler_.plantId + QStringLiteral(" - ")
           + T(QStringLiteral("BoilerID"), QStringLiteral("Boiler ID")) + QStringLiteral(" : ")
           + *boiler_.boilerId;
}

QString frmRuntime::acquiringText() const
{
    if (!sayWhereStored_)
        return AcquisitionEngine::inProgressText();
    return T(QStringLiteral("msg_LiveStoresUnder"), QStringLiteral("Storing under %1% until Stop."),
             {boilerText()});
}

const std::array<QString, 17> &frmRuntime::gasNames()
{
    return RuntimeDisplays::gasNames();
}

QString frmRuntime::panelText(int panel) const
{
    return panel >= spStatus && panel <= spElapsed ? panels_[size_t(panel)]->text() : QString();
}

QLabel *frmRuntime::panel(int panel) const
{
    return panel >= spStatus && panel <= spElapsed ? panels_[size_t(panel)] : nullptr;
}

bool frmRuntime::switchIsOn() const
{
    return iSwitch_->isChecked();
}

bool frmRuntime::backEnabled() const
{
    return cmdBack_->isEnabled();
}

// ------------------------------------------------------------------ chart

bool frmRuntime::SetChart()
{
    BusyCursor busy;
    // "Setting graph" while it lasts; then the status bar says again what
    // it said.
    const QString status = panels_[spStatus]->text();
    const auto restore = qScopeGuard([&] {
        if (panels_[spStatus]->text() == T(QStringLiteral("msg_SetGraph"),
                                           QStringLiteral("Setting graph. Please wait.")))
            panels_[spStatus]->setText(status);
    });
    ChartSettings loaded;
    if (!LoadChartSettings(chartCfgFile_, loaded, QStringLiteral("Private Function LoadChartProperties"))) {
        // The failure stays in the error record; the next set-up takes the
        // file delivered with the program.
        platform::showMessage(T(QStringLiteral("err_InvalidChartCfg"),
                                QStringLiteral("File not found , or invalid, please select another "
                                               "Configuration File as default.")));
        chartCfgFile_ = StandardChartFile();
        return false;
    }
    if (loaded.channels.size() != kChartChannels) {
        platform::showMessage(T(QStringLiteral("err_InvalidChartChCount"),
                                QStringLiteral("The file loaded contains a wrong number of channel, "
                                               "You must have 9 channel configurated.")),
                              platform::Icon::Critical);
        return false;
    }
    chart_ = loaded;
    panels_[spStatus]->setText(T(QStringLiteral("msg_SetGraph"), QStringLiteral("Setting graph. Please wait.")));
    chart_.title = T(QStringLiteral("msg_RuntimeGraphCaption"), QStringLiteral("Runtime Chart"));
    const GraphOptions o = options_->options();
    displays_->setTimeScale(o.scrollingType, o.timeScale);
    if (!displays_->setUpChart(chart_, gRuntimeParList, engine_->acquisition().aux))
        return false;
    ShowStatChannels();
    return true;
}

void frmRuntime::ShowStatChannels()
{
    chart_.legend.showMin = options_->showMin();
    chart_.legend.showMax = options_->showMax();
    chart_.legend.showMean = options_->showMean();
    chart_.legend.showActual = options_->showActual();
    displays_->ShowStatChannels(chart_.legend.showActual, chart_.legend.showMax,
                                chart_.legend.showMin, chart_.legend.showMean);
}

void frmRuntime::SetupGrid()
{
    displays_->SetupGrid(gRuntimeParMeasList);
}

// -------------------------------------------------------- the operators

void frmRuntime::loadOperators()
{
    const QString typed = DBoperator_->currentText();
    try {
        const QStringList names = LoadOperators();
        DBoperator_->clear();
        DBoperator_->addItems(names);
    } catch (const platform::Error &) {
        ShowErrorMsg(GetErrorInfo(std::current_exception(), QStringLiteral("loadOperators")).Description);
    }
    DBoperator_->setCurrentText(typed);
}

void frmRuntime::DBoperator_KeyPress()
{
    try {
        if (AddOperator(DBoperator_->currentText()))
            loadOperators();
    } catch (...) {
        ShowErrorMsg(GetErrorInfo(std::current_exception(), QStringLiteral("addOperator")).Description);
    }
}

AcquisitionInput frmRuntime::acquisitionInput() const
{
    AcquisitionInput in;
    in.selection = boiler_; // chosen when the window opened
    in.operatorName = DBoperator_->currentText();
    in.link = ReadLinkSettings();
    return in;
}

// ----------------------------------------------------------- the switch

void frmRuntime::iSwitch_StartStop(bool on)
{
    // The switch set to what the acquisition does already (by the program,
    // which shows the acquisition on it) asks for nothing.
    if (on == (engine_->isRunning() || engine_->isStarting()))
        return;
    if (on && diagnostic_->busy()) {
        // The switch stops a diagnostic that waits; it starts nothing.
        diagnostic_->abort();
        onRunningChanged(engine_->isRunning());
        return;
    }
    if (on) {
        // A start may wait on the analyser while the window's events run:
        // nothing but the switch (which ends it) may be used meanwhile.
        EnableSettings(false);
        cmdBack_->setEnabled(false);
        engine_->start(options_->acqType());
    } else {
        engine_->stop();
    }
    // The switch shows what the engine does (a refused start leaves it off).
    onRunningChanged(engine_->isRunning());
}

void frmRuntime::onRunningChanged(bool running)
{
    if (!running && !engine_->isStarting())
        sayWhereStored_ = false;
    EnableSettings(!running);
    cmdBack_->setEnabled(!running);
    showSwitch(running);
}

void frmRuntime::showSwitch(bool running)
{
    // On while the acquisition runs, and while its start waits on the
    // analyser (the switch then ends the start).
    const bool on = running || engine_->isStarting();
    iSwitch_->setText(on ? T(QStringLiteral("msg_Stop"), QStringLiteral("Stop"))
                         : T(QStringLiteral("msg_Start"), QStringLiteral("Start")));
    iSwitch_->setIcon(style()->standardIcon(on ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    iSwitch_->setChecked(on);
}

void frmRuntime::showRunIcon(int icon)
{
    if (icon <= 0) {
        ImgRun_->hide();
        return;
    }
    ImgRun_->setPixmap(runIconPixmap(icon));
    ImgRun_->show();
}

void frmRuntime::EnableSettings(bool enable)
{
    options_->enableSettings(enable);
    // Neither while the diagnostic or the autozero waits.
    const bool master = options_->acqType() == atPCMaster && !(diagnostic_ && diagnostic_->busy());
    cmdSendAutozero_->setEnabled(master && !enable);
    cmdDiagnostic_->setEnabled(master && enable);
}

// ------------------------------------------------------------ the options

void frmRuntime::applyTimes()
{
    const GraphOptions o = options_->options();
    EngineTimes times;
    times.acqTimeSec = o.acqTimeSec;
    times.autoStop = o.autoStopEnabled;
    times.autoStopSec = o.autoStopSec;
    times.registrationSec = o.registrationSec;
    engine_->setTimes(times);
}

void frmRuntime::cmdApply_Click()
{
    SaveGraphOptions(options_->options());
    applyTimes();
    SetChart();
    ShowStatChannels();
    displays_->SetXAxisScroll();
}

void frmRuntime::reloadLists()
{
    LoadRuntimeParList();
    LoadRuntimeParMeasList();
    SetupGrid();
}

void frmRuntime::cmdSelCol_Click()
{
    frmRuntimeColumns chooser(this);
    chooser.exec();
    SetupGrid();
    SetChart();
}

void frmRuntime::cmdBack_Click()
{
    if (engine_->isStarting() || engine_->isRunning())
        return;
    // The analysis selector reads its plants, boilers and analyses again
    // (the acquisition may have added one); then the window goes.
    notices().analysesChanged.notify();
    QMetaObject::invokeMethod(
        this, [this] { Windows::unload(this); }, Qt::QueuedConnection);
}

void frmRuntime::closeEvent(QCloseEvent *event)
{
    diagnostic_->abort();
    if (engine_->isStarting()) {
        // A start waits on the analyser: it ends first.
        engine_->stop();
        event->ignore();
        return;
    }
    if (engine_->isRunning())
        engine_->stop();
    liveProtocol_.reset();
    event->accept();
}
