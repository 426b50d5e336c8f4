#include "measures/frmmeasures.h"

#include "core/appstate.h"
#include "core/errors.h"
#include "core/instrument.h"
#include "core/notices.h"
#include "core/params.h"
#include "core/settings.h"
#include "core/translate.h"
#include "evaluation/units.h"
#include "evaluation/valuetext.h"
#include "measures/frmprogress.h"
#include "measures/referencefield.h"
#include "measures/sheetmodel.h"
#include "platform/settingsstore.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/gridlayout.h"
#include "ui/numberfield.h"
#include "ui/toolbarbuttons.h"
#include "ui/windows.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The smallest size of the window: 10665 x 7095 twips, 15 to a pixel.
constexpr int kMinWidth = 10665 / 15;
constexpr int kMinHeight = 7095 / 15;
// The height of an analysis grid: its heading and its one row.
constexpr int kGroupGridHeight = 1000 / 15;

QString option(qint16 value)
{
    return QString::number(value);
}

} // namespace

frmMeasures::frmMeasures(QWidget *parent)
    : QWidget(parent), sheet_(std::make_unique<MeasuresSheet>())
{
    setObjectName(QStringLiteral("frmMeasures"));
    setWindowTitle(QStringLiteral("Measures"));
    setMinimumSize(kMinWidth, kMinHeight);
    measuresModel_ = new SheetModel(SheetModel::Array::Measures, this);
    groupsModel_ = new SheetModel(SheetModel::Array::Analysis, this);
    buildToolbar();
    buildControls();

    fill_.started = [this](int count) { fillStarted(count); };
    fill_.progress = [this](int done, int count) { fillProgress(done, count); };
    fill_.finished = [this](MeasuresSheet &&sheet) { fillFinished(std::move(sheet)); };
    rowsTimer_.setSingleShot(true);
    rowsTimer_.setInterval(0);
    connect(&rowsTimer_, &QTimer::timeout, this, &frmMeasures::computeRowsStep);
    pendingTimer_.setSingleShot(true);
    pendingTimer_.setInterval(0);
    connect(&pendingTimer_, &QTimer::timeout, this, &frmMeasures::runPending);
    layoutTimer_.setSingleShot(true);
    layoutTimer_.setInterval(200);
    connect(&layoutTimer_, &QTimer::timeout, this, &frmMeasures::saveLayout);

    measuresModel_->setSheet(sheet_.get());
    groupsModel_->setSheet(sheet_.get());
    // Measures that could not be read when the grid asked for them: said
    // once, when the window thread is back in its event loop.
    measuresModel_->measureComputed = [this] { reportReadFailure(); };
    subscribe();
    Windows::track(this);
    updateCommands();
}

frmMeasures::~frmMeasures()
{
    fill_.stop();
    closeProgress();
    // Unloaded without a close (the frame unloading its windows): the layout
    // is kept all the same.
    if (loaded_ && layoutTimer_.isActive()) {
        try {
            savegridsettings(this, 0);
        } catch (...) {
            // Nothing may leave a destructor: the failure is kept in the
            // error record.
            gErr = GetErrorInfo(std::current_exception(), kFormUnload);
        }
    }
    for (DataGrid *g : {GrdMeasures_, GrdGroupsX_, GrdGroupsIta_})
        g->setSourceModel(nullptr);
}

void frmMeasures::buildToolbar()
{
    Toolbar_ = named(new QToolBar(this), "Toolbar");
    buttons_ = fillToolbar(
        Toolbar_,
        {{"Print", "Print...", "Print all or selected measures and setting the printer.",
          QStyle::SP_FileDialogDetailedView},
         {},
         {"ShowGraph", "Show graph", "View Measures Graph", QStyle::SP_FileDialogInfoView},
         {"RefreshMeasures", "Refresh", "Refresh Measures List", QStyle::SP_BrowserReload},
         {"MakeAverage", "Make Average", "Make average of selected Items",
          QStyle::SP_FileDialogListView},
         {},
         {"ShowColums", "Show Colums", "Show/Hide colums", QStyle::SP_FileDialogContentsView},
         {"SelectDeselectforGraph", "Select\\Deselect", "Select\\Deselect Measures for graph",
          QStyle::SP_DialogApplyButton},
         {"ExportMeasures", "Export Measures", "Export measure", QStyle::SP_DialogSaveButton},
         {},
         {"Back", "Back", "Go Back to Analysis", QStyle::SP_ArrowBack}},
        [this](const QString &key) { buttonClick(key); });
    // The button menus; their texts are set by translate(). Their entries
    // carry their keys as a property, not as names, so that the window walk
    // leaves them to translate().
    const struct {
        const char *button;
        std::vector<const char *> entries;
    } menus[] = {{"Print", {"PrintMeasures", "PrintSelected", "SetupPrinter"}},
                 {"MakeAverage", {"AvgAllMeas", "AvgSelMeas"}}};
    for (const auto &m : menus) {
        auto *menu = new QMenu(this);
        for (const char *entry : m.entries) {
            const QString key = QString::fromLatin1(entry);
            QAction *a = menu->addAction(key);
            a->setProperty("entryKey", key);
            menuEntries_.insert(key, a);
            connect(a, &QAction::triggered, this, [this, key] { menuClick(key); });
        }
        QAction *owner = button(QString::fromLatin1(m.button));
        owner->setMenu(menu);
        if (auto *tool = qobject_cast<QToolButton *>(Toolbar_->widgetForAction(owner)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

DataGrid *frmMeasures::makeGrid(const char *name)
{
    auto *grid = named(new DataGrid(this), name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    // A column resized or moved by the user: the layout is saved once the
    // change is over (a drag resizes many times). A column shown or hidden
    // (the column chooser) goes from or to no width: no width the user set,
    // and the widths the window fitted to the texts of one language are
    // never kept for another.
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int, int oldSize, int newSize) {
        if (!applyingLayout_ && oldSize > 0 && newSize > 0)
            layoutTimer_.start();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!applyingLayout_)
            layoutTimer_.start();
    });
    return grid;
}

void frmMeasures::buildControls()
{
    lblMeas_ = named(new QLabel(this), "lblMeas");
    lblMeas_->setWordWrap(true);
    QFont bold = lblMeas_->font();
    bold.setBold(true);
    lblMeas_->setFont(bold);
    // The captions the header line and the CSV export are made of.
    lblplantdesc_ = named(new QLabel(this), "lblplantdesc");
    lblplant_ = named(new QLabel(this), "lblplant");
    lblgeneratordesc_ = named(new QLabel(this), "lblgeneratordesc");
    lblgenerator_ = named(new QLabel(this), "lblgenerator");
    for (QLabel *l : {lblplantdesc_, lblplant_, lblgeneratordesc_, lblgenerator_})
        l->hide();

    auto *choices = new QGridLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    auto addChoice = [&](QLabel *label, QWidget *control) {
        label->setBuddy(control);
        // A caption longer than its list (the French and Italian ones are)
        // goes on over more lines, never cut.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        choices->addWidget(label, 0, column);
        choices->addWidget(control, 1, column);
        ++column;
    };
    auto unitList = [this](const char *name, const QStringList &items) {
        auto *list = named(new QComboBox(this), name);
        list->addItems(items);
        return list;
    };
    cbomeasunitco_ = unitList("cbomeasunitco", GasUnitTexts());
    cbomeasunitoth_ = unitList("cbomeasunitoth", GasUnitTexts());
    cbomeasunittemp_ = unitList("cbomeasunittemp", TempUnitTexts());
    cbomeasunitpress_ = unitList("cbomeasunitpress", PressureUnitTexts());
    cbofuels_ = named(new QComboBox(this), "cbofuels");
    cbofuels_->setMinimumContentsLength(16);
    lblfuel_ = named(new QLabel(QStringLiteral("&Fuel"), this), "lblfuel");
    addChoice(named(new QLabel(QStringLiteral("Measure unit for CO"), this), "lblmeasunitco"),
              cbomeasunitco_);
    addChoice(named(new QLabel(QStringLiteral("Measure unit for others"), this), "lblmeasunitoth"),
              cbomeasunitoth_);
    addChoice(named(new QLabel(QStringLiteral("Measure unit for temp."), this), "lblmeasunittemp"),
              cbomeasunittemp_);
    addChoice(named(new QLabel(QStringLiteral("Measure unit for press."), this),
                    "lblmeasunitpress"),
              cbomeasunitpress_);
    addChoice(lblfuel_, cbofuels_);
    for (int i = 0; i < 2; ++i) {
        TDBNumreferenceo2_[i] = named(new NumberField(this), "TDBNumreferenceo2", i);
        SetUpReferenceField(TDBNumreferenceo2_[i]);
        TDBNumreferenceo2_[i]->setValue(0);
        // Captioned by translate(), like the field's own caption.
        lblreferenceo2_[i] = new QLabel(this);
        addChoice(lblreferenceo2_[i], TDBNumreferenceo2_[i]);
        // Enter applies the typed value; leaving the field without it puts
        // back the value in use (eventFilter).
        connect(TDBNumreferenceo2_[i], &QLineEdit::returnPressed, this,
                [this, i] { referenceEntered(i); });
        TDBNumreferenceo2_[i]->installEventFilter(this);
    }
    choices->setColumnStretch(column, 1);

    connect(cbomeasunitco_, &QComboBox::currentIndexChanged, this,
            [this](int i) { unitChosen(&UnitOptions::unitCO, i); });
    connect(cbomeasunitoth_, &QComboBox::currentIndexChanged, this,
            [this](int i) { unitChosen(&UnitOptions::unitOth, i); });
    connect(cbomeasunittemp_, &QComboBox::currentIndexChanged, this,
            [this](int i) { unitChosen(&UnitOptions::unitTemp, i); });
    connect(cbomeasunitpress_, &QComboBox::currentIndexChanged, this,
            [this](int i) { unitChosen(&UnitOptions::unitPress, i); });
    connect(cbofuels_, &QComboBox::currentIndexChanged, this, &frmMeasures::fuelChosen);

    GrdGroupsX_ = makeGrid("GrdGroupsX");
    GrdGroupsIta_ = makeGrid("GrdGroupsIta");
    GrdMeasures_ = makeGrid("GrdMeasures");
    for (DataGrid *g : {GrdGroupsX_, GrdGroupsIta_}) {
        g->setSourceModel(groupsModel_);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setFixedHeight(kGroupGridHeight + g->horizontalHeader()->sizeHint().height());
    }
    GrdMeasures_->setSourceModel(measuresModel_);
    GrdMeasures_->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdMeasures_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GrdMeasures_->setContextMenuPolicy(Qt::PreventContextMenu);
    connect(GrdMeasures_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &frmMeasures::toggleChartMark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Toolbar_);
    layout->addWidget(lblMeas_);
    layout->addLayout(choices);
    layout->addWidget(GrdGroupsX_);
    layout->addWidget(GrdGroupsIta_);
    layout->addWidget(GrdMeasures_, 1);
}

void frmMeasures::subscribe()
{
    // The chosen analysis, or what it shows, changed: a shown window reloads.
    notices().analysisChosen.subscribe(this, [this](qint64) {
        if (isVisible())
            resync();
    });
    notices().analysesChanged.subscribe(this, [this] {
        if (isVisible())
            resync();
    });
    notices().fuelsChanged.subscribe(this, [this] {
        if (isVisible())
            resync();
    });
    // The units dialog applied its choices: the same analysis in them, with
    // the boiler's fuel as a reload takes it.
    notices().optionsChanged.subscribe(this, [this](const UnitOptions &units) {
        UnitOptions chosen = units;
        if (haveSnapshot_)
            chosen.fuel = snapshot_.units.fuel;
        SetUnitOptions(chosen);
        showOptions();
        if (haveSnapshot_)
            queue(Pending::Refill);
    });
    notices().viewFlagChanged.subscribe(this, [this](ViewFlag flag) {
        if (flag == ViewFlag::GroupsX)
            ShowGoups();
        else if (flag == ViewFlag::GroupsIta)
            ShowGoupsIta();
    });
}

// ---- loading and closing ---------------------------------------------------

void frmMeasures::setVisible(bool visible)
{
    if (visible && !loaded_)
        load();
    QWidget::setVisible(visible);
}

void frmMeasures::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    busy_ = true;
    SetNumberSeparators(this);
    FitToMdiClient(this);
    LoadOptions();
    showOptions();
    LoadViewFlags();
    ShowGoups();
    ShowGoupsIta();
    TranslateForm(this);
    updateCommands();
    // Until the first reload the lists only keep what they are given.
}

void frmMeasures::closeEvent(QCloseEvent *event)
{
    // A fill in progress ends here, and a command waiting for it.
    fill_.stop();
    rowsTimer_.stop();
    rowsCommand_.clear();
    pendingTimer_.stop();
    pending_ = Pending::None;
    closeProgress();
    // The layout the user changed is saved (once the change is over, or
    // here); the widths the window fits to its texts are not the user's:
    // they are fitted again, in the language of the day, next time.
    const bool changed = layoutTimer_.isActive();
    layoutTimer_.stop();
    if (loaded_ && changed) {
        try {
            savegridsettings(this, 0);
        } catch (...) {
            gErr = GetErrorInfo(std::current_exception(), kFormUnload);
            sendErrorMessagge(QString());
        }
    }
    QWidget::closeEvent(event);
}

void frmMeasures::reportReadFailure()
{
    if (sheet_->readFailure.Number == 0 || readFailureShown_)
        return;
    readFailureShown_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, failure = sheet_->readFailure] {
            gErr = failure;
            sendErrorMessagge(QString());
        },
        Qt::QueuedConnection);
}

void frmMeasures::saveLayout()
{
    layoutTimer_.stop();
    try {
        savegridsettings(this, 0);
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), kGrdMeasuresColResize);
        sendErrorMessagge(QString());
    }
}

// ---- translation -----------------------------------------------------------

void frmMeasures::translate()
{
    lblplantdesc_->setText(gClientType == 0
                               ? T(QStringLiteral("TypeClientSIng"), QStringLiteral("Client"))
                               : T(QStringLiteral("TypePlantSing"), QStringLiteral("Plant")));
    lblgeneratordesc_->setText(T(QStringLiteral("BoilerID"), QStringLiteral("Boiler ID")));
    lblreferenceo2_[0]->setText(T(QStringLiteral("frmMeasures!TDBNumreferenceo2#0"),
                                  QStringLiteral("%Ref. &O2 for CO")));
    lblreferenceo2_[1]->setText(T(QStringLiteral("frmMeasures!TDBNumreferenceo2#1"),
                                  QStringLiteral("%Ref. O2 for ot&hers")));
    const struct {
        const char *entry;
        const char *key;
        const char *text;
    } entries[] = {
        {"AvgAllMeas", "msg_frmMeasuresToolbar2Submenu1", "Average of all measures"},
        {"AvgSelMeas", "msg_frmMeasuresToolbar2Submenu2", "Average of selected measures"},
        {"PrintMeasures", "msg_frmMeasuresToolbar1Submenu1", "Print measures"},
        {"PrintSelected", "msg_frmMeasuresToolbar1Submenu2", "Print selected measures"},
        {"SetupPrinter", "msg_frmMeasuresToolbar1Submenu3", "Setup printer"},
    };
    for (const auto &e : entries)
        menuEntry(QString::fromLatin1(e.entry))
            ->setText(T(QString::fromLatin1(e.key), QString::fromLatin1(e.text)));
    // The parameter names are in the new language once the tables are read
    // again; the analysis on screen is filled again with them.
    if (haveSnapshot_) {
        CreateInstrumentProtocol(snapshot_.analyserType);
        snapshot_.measureParams = gMeasParams;
        snapshot_.groupParams = gGroupParams;
        queue(Pending::Refill);
    }
    updateHeader();
    keepMinimumSize();
    // The tool tips the window walk gave the buttons, as their state has them.
    updateShowGraphTip();
}

void frmMeasures::keepMinimumSize()
{
    // The smallest size, or more where the controls need more (large
    // fonts): no caption is ever cut.
    layout()->activate();
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(kMinWidth, kMinHeight)));
}

// ---- the analysis grids ----------------------------------------------------

void frmMeasures::ShowGoups()
{
    GrdGroupsX_->setVisible(gGroupsXShowed == 1);
}

void frmMeasures::ShowGoupsIta()
{
    GrdGroupsIta_->setVisible(gGroupsItaShowed == 1);
}

// ---- unit, fuel and reference oxygen ---------------------------------------

// The lists and fields as the program-wide options say, without
// recomputing.
void frmMeasures::showOptions()
{
    const UnitOptions o = CurrentUnitOptions();
    const bool wasBusy = busy_;
    busy_ = true;
    cbomeasunitco_->setCurrentIndex(o.unitCO);
    cbomeasunitoth_->setCurrentIndex(o.unitOth);
    cbomeasunittemp_->setCurrentIndex(o.unitTemp);
    cbomeasunitpress_->setCurrentIndex(o.unitPress);
    // The fuel by its number; a number without a row leaves none chosen.
    cbofuels_->setCurrentIndex(cbofuels_->findData(int(o.fuel)));
    for (int i = 0; i < 2; ++i)
        TDBNumreferenceo2_[i]->setValue(o.refO2[i]);
    busy_ = wasBusy;
}

void frmMeasures::loadFuelsCombo(const QVector<DataRow> &fuels)
{
    const bool wasBusy = busy_;
    busy_ = true;
    cbofuels_->clear();
    // Each entry keeps its fuel number: the numbers of a fuel table may
    // have gaps, so a position is no fuel number.
    for (const DataRow &f : fuels) {
        bool ok = false;
        const int number = f.value(QStringLiteral("Fuel number")).toInt(&ok);
        if (ok)
            cbofuels_->addItem(f.value(QStringLiteral("Fuel name")).toString(), number);
    }
    cbofuels_->setCurrentIndex(cbofuels_->findData(int(CurrentUnitOptions().fuel)));
    busy_ = wasBusy;
}

void frmMeasures::unitChosen(qint16 UnitOptions::*field, int position)
{
    // Lists set by the program only show the options.
    if (busy_)
        return;
    UnitOptions o = CurrentUnitOptions();
    o.*field = qint16(position);
    SetUnitOptions(o);
    queue(Pending::Refill);
    saveUMSettings();
}

void frmMeasures::fuelChosen(int position)
{
    if (busy_ || position < 0)
        return;
    UnitOptions o = CurrentUnitOptions();
    o.fuel = qint16(cbofuels_->itemData(position).toInt());
    SetUnitOptions(o);
    // The header follows when the values in this fuel are shown.
    queue(Pending::Refill);
}

void frmMeasures::referenceEntered(int which)
{
    if (!loaded_)
        return;
    NumberField *field = TDBNumreferenceo2_[which];
    float value = 0;
    if (!ReadReferenceO2(field, value)) {
        // Refused (and said so): the field shows the value in use again.
        referenceLeft(which);
        return;
    }
    UnitOptions o = CurrentUnitOptions();
    o.refO2[which] = value;
    SetUnitOptions(o);
    field->setValue(value);
    if (!busy_)
        queue(Pending::Refill);
    saveUMSettings();
}

void frmMeasures::referenceLeft(int which)
{
    // A value typed but not entered is not in use: the field shows the one
    // that is, and nothing is stored.
    NumberField *field = TDBNumreferenceo2_[which];
    const QString inUse = field->textOf(CurrentUnitOptions().refO2[which]);
    if (field->text() != inUse)
        field->setText(inUse);
}

void frmMeasures::saveUMSettings()
{
    // What is stored is what the values are computed with.
    const UnitOptions o = CurrentUnitOptions();
    const QString section = QStringLiteral("Options");
    auto write = [&](const char *key, const QString &value) {
        platform::settings::write(section, QString::fromLatin1(key), value);
    };
    write("UnitCO", option(o.unitCO));
    write("UnitOth", option(o.unitOth));
    write("Fuels", option(o.fuel));
    write("UnitTemp", option(o.unitTemp));
    write("UnitPress", option(o.unitPress));
    write("refO2forCO", TDBNumreferenceo2_[0]->textOf(o.refO2[0]));
    write("refO2forOthers", TDBNumreferenceo2_[1]->textOf(o.refO2[1]));
}

QString frmMeasures::headerText() const
{
    const QString gap = QStringLiteral("    ");
    const QString sep = QStringLiteral(" : ");
    QString fuelLabel = lblfuel_->text();
    fuelLabel.remove(QLatin1Char('&'));
    return lblplantdesc_->text() + sep + lblplant_->text() + gap + lblgeneratordesc_->text() + sep
           + lblgenerator_->text() + gap + fuelLabel + sep + cbofuels_->currentText();
}

QString frmMeasures::printHeaderText() const
{
    const QString gap = QStringLiteral("    ");
    const QString sep = QStringLiteral(" : ");
    QString fuelLabel = lblfuel_->text();
    fuelLabel.remove(QLatin1Char('&'));
    // The analysis as the selector names it: its starting date, or its
    // number when it has none.
    QString analysis;
    if (haveSnapshot_) {
        const DataRow &group = snapshot_.rows.group;
        analysis = FieldText(group.valueOr(QStringLiteral("Starting date"), QVariant()));
        if (analysis.isEmpty())
            analysis = group.valueOr(QStringLiteral("Group ID"), QVariant()).toString();
    }
    return lblplantdesc_->text() + sep + lblplant_->text() + gap + lblgeneratordesc_->text() + sep
           + lblgenerator_->text() + gap
           + T(QStringLiteral("printanalysis"), QStringLiteral("Analysis")) + sep + analysis + gap
           + fuelLabel + sep + cbofuels_->currentText();
}

void frmMeasures::updateHeader()
{
    lblMeas_->setText(headerText());
}

QString frmMeasures::fuelName(qint16 fuel) const
{
    for (const DataRow &f : snapshot_.rows.fuels) {
        bool ok = false;
        if (f.value(QStringLiteral("Fuel number")).toInt(&ok) == fuel && ok)
            return f.value(QStringLiteral("Fuel name")).toString();
    }
    return QString();
}

MeasuresCsvView frmMeasures::csvView() const
{
    MeasuresCsvView view = TranslatedCsvLabels(gClientType);
    view.plant = lblplant_->text();
    view.boiler = lblgenerator_->text();
    // The fuel and the reference oxygen the values on screen are computed
    // with.
    view.fuel = fuelName(sheet_->units.fuel);
    for (int i = 0; i < 2; ++i)
        view.refO2[i] = sheet_->units.refO2[i];
    view.groupXVisible.resize(GrdGroupsX_->columnCount());
    for (int c = 0; c < GrdGroupsX_->columnCount(); ++c)
        view.groupXVisible[c] = GrdGroupsX_->isColumnVisible(c);
    view.measuresVisible.resize(GrdMeasures_->columnCount());
    for (int c = 0; c < GrdMeasures_->columnCount(); ++c)
        view.measuresVisible[c] = GrdMeasures_->isColumnVisible(c);
    return view;
}
