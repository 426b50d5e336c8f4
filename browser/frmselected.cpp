/*
 * Lists the marked boilers in an editable grid and hands them, with an operator name, to the
 * upload function. Rows come from the view dtaSelected_: its requery leads to requeried(), which
 * sets captions, hidden columns and widths, and a cell edit leads to edited(), which stores it at
 * once. Notices from other windows end in resync() or translate(). Two flags tell the program's
 * own changes from the user's: applyingLayout_ for column widths and handlingEdit_ for cells.
 * Column changes by the user wait in layoutTimer_ and are saved when it fires, before a requery or
 * on closing.
 */
#include "browser/frmselected.h"
#include "browser/browsertransfers.h"
#include "browser/childwindow.h"
#include "browser/valuelists.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/notices.h"
#include "core/settings.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/gridlayout.h"
#include "ui/toolbarbuttons.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The procedures the error boxes of the window name after "In Procedure",
// one for each place where a failure of the window is shown.
constexpr char kFormLoad[] = "Private Sub Form_Load()";
constexpr char kLoadOperators[] = "Private Sub loadOperators()";
constexpr char kFormQueryUnload[] =
    "Private Sub Form_QueryUnload(Cancel As Integer, UnloadMode As Integer)";
constexpr char kTranslate[] = "Public Sub translate()";
constexpr char kGrdSelectedAfterColUpdate[] =
    "Private Sub GrdSelected_AfterColUpdate(ByVal ColIndex As Integer)";
constexpr char kResync[] = "Public Sub resync()";
constexpr char kCmddeloperClick[] = "Private Sub cmddeloper_Click()";
constexpr char kDBoperatorKeyPress[] = "Private Sub DBoperator_KeyPress(KeyAscii As Integer)";
constexpr char kTbarSelectedButtonClick[] =
    "Private Sub tbarSelected_ButtonClick(ByVal Button As MSComctlLib.Button)";

} // namespace

// The signals are connected before the first requery, because the grid gets its captions, column
// rules and stored layout in the requeried() handler, not here.
frmSelected::frmSelected(QWidget *parent)
    : QWidget(parent),
      dtaSelected_(QStringLiteral("QuerySelecttoDownload"),
                   {QStringLiteral("tabGenerators.Plant ID"), QStringLiteral("Boiler ID")})
{
    setObjectName(QStringLiteral("frmSelected"));
    setWindowTitle(QStringLiteral("Selected"));
    // Closing destroys the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    tbarSelected_ = named(new QToolBar(this), "tbarSelected");
    // The first text of an entry is its key: buttonClick() compares it and button() looks it up,
    // so a key changed here must change there too.
    buttons_ = fillToolbar(
        tbarSelected_,
        {{"Send", "Send", "Send Tag to instrument", QStyle::SP_ArrowUp},
         {"UnselectAll", "Unselect All", "Unselect all selected for download",
          QStyle::SP_DialogResetButton},
         {"Back", "Back", "Go Back to Analysis", QStyle::SP_ArrowBack}},
        [this](const QString &key) { buttonClick(key); });

    CElastic_ = named(new QWidget(this), "CElastic");
    GrdSelected_ = named(new DataGrid(CElastic_), "GrdSelected");
    GrdSelected_->setSourceModel(&dtaSelected_);
    GrdSelected_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbloperator_ = named(new QLabel(QStringLiteral("Operator"), CElastic_), "lbloperator");
    DBoperator_ = named(new QComboBox(CElastic_), "DBoperator");
    // A list of names from the database: the window walk leaves its items alone.
    DBoperator_->setProperty("ctlKind", QStringLiteral("DataCombo"));
    DBoperator_->setEditable(true);
    // Enter must not put the typed text into the list by itself: addOperator() writes it to
    // tabOperators and reads the list again, so the items stay those of the table.
    DBoperator_->setInsertPolicy(QComboBox::NoInsert);
    DBoperator_->setMinimumWidth(200);
    // An editable combo box takes the keys itself and hands them to its
    // line edit directly: Enter is seen on the box.
    DBoperator_->installEventFilter(this);
    cmddeloper_ = named(new QPushButton(QStringLiteral("&Delete"), CElastic_), "cmddeloper");
    connect(cmddeloper_, &QPushButton::clicked, this, &frmSelected::deleteOperator);

    auto *operatorRow = new QHBoxLayout;
    operatorRow->addWidget(lbloperator_);
    operatorRow->addWidget(DBoperator_);
    operatorRow->addWidget(cmddeloper_);
    operatorRow->addStretch();
    auto *elastic = new QVBoxLayout(CElastic_);
    elastic->setContentsMargins(0, 0, 0, 0);
    elastic->addWidget(GrdSelected_);
    elastic->addLayout(operatorRow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tbarSelected_);
    layout->addWidget(CElastic_);

    connect(&dtaSelected_, &DataView::requeried, this, &frmSelected::requeried);
    // requeried() loads the stored layout again, so a resize or move still waiting for the timer
    // is saved first; otherwise the old widths would replace it.
    connect(&dtaSelected_, &DataView::aboutToRequery, this, [this] {
        if (layoutTimer_.isActive())
            saveLayoutNow();
    });
    connect(&dtaSelected_, &DataView::edited, this, &frmSelected::edited);
    // Column resizes and moves are saved once the grid has applied them.
    layoutTimer_.setSingleShot(true);
    // A further resize or move within the 200 ms starts the wait again, so dragging a column edge,
    // which sends many signals, ends in one save.
    layoutTimer_.setInterval(200);
    connect(&layoutTimer_, &QTimer::timeout, this, &frmSelected::saveLayoutNow);
    connect(GrdSelected_->horizontalHeader(), &QHeaderView::sectionResized, this,
            &frmSelected::layoutChanged);
    connect(GrdSelected_->horizontalHeader(), &QHeaderView::sectionMoved, this,
            &frmSelected::layoutChanged);

    // Marks, boilers or plants written elsewhere (a mark changed in the
    // selector's boilers grid among them); fuels renamed; the stack columns
    // switched.
    notices().analysesChanged.subscribe(this, [this] { resync(); });
    notices().boilersDeleted.subscribe(this, [this] { resync(); });
    notices().boilersEdited.subscribe(this, [this] { resync(); });
    // Captions and value lists are enough here: the rows are not read again for a change of fuel
    // names.
    notices().fuelsChanged.subscribe(this, [this] { translate(); });
    // Other view flags do not concern this grid. For this one, resync() leads to requeried(),
    // which shows or hides the stack columns by gEmissParShowed.
    notices().viewFlagChanged.subscribe(this, [this](ViewFlag flag) {
        if (flag == ViewFlag::EmissPar)
            resync();
    });

    // Load.
    SetNumberSeparators(this);
    dtaSelected_.setRecordSource(QStringLiteral("SELECT * FROM QuerySelecttoDownload"));
    // The two loads are caught apart: when the rows cannot be read, the failure is reported, the
    // operator list is still filled and the window still opens.
    try {
        dtaSelected_.requery(); // translates the window and lays the grid out
    } catch (...) {
        ReportFailure(kFormLoad);
    }
    try {
        loadOperators();
    } catch (...) {
        ReportFailure(kLoadOperators);
    }
}

frmSelected::~frmSelected()
{
    // dtaSelected_ is a member and is destroyed before the QWidget base deletes the child grid.
    // Detaching it here keeps the grid from holding a destroyed model in between.
    GrdSelected_->setSourceModel(nullptr);
}

void frmSelected::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is fitted on its first showing only; hiding and showing it again leaves the size
    // it has then.
    if (!fitted_) {
        fitted_ = true;
        FitToMdiClient(this);
    }
}

void frmSelected::closeEvent(QCloseEvent *event)
{
    try {
        // A layout the user changed; the widths fitted to the texts are
        // fitted again, in the language of the day, next time.
        if (layoutTimer_.isActive())
            saveLayoutNow();
    } catch (...) {
        ReportFailure(kFormQueryUnload);
    }
    // Accepted after a failed save as well: the user sees the error, but a layout that cannot be
    // written does not hold the window open.
    event->accept();
}

// ---- grid --------------------------------------------------------------------

void frmSelected::translate()
{
    try {
        for (int c = 0; c < GrdSelected_->columnCount(); ++c) {
            const QString f = GrdSelected_->dataField(c);
            if (f.isEmpty())
                continue;
            // The query has a plant ID from both tables, so the name carries its table. The
            // caption follows gClientType: 0 gives "Client", another value gives "Plant".
            if (IsField(f, "tabGenerators.Plant ID")) {
                GrdSelected_->setCaption(
                    c, gClientType != 0 ? T(QStringLiteral("TypePlant"), QStringLiteral("Plant"))
                                        : T(QStringLiteral("TypeClient"), QStringLiteral("Client")));
                continue;
            }
            // The text key is built from the field name, so "Fuel" is looked up as "grdgrids!Fuel"
            // with "Fuel" as the default text. Columns with a choice list then have it filled
            // again, so that its entries follow the language too.
            GrdSelected_->setCaption(c, T(QStringLiteral("grdgrids!") + f, f));
            if (IsField(f, "Fuel"))
                FillFuelItems(GrdSelected_, c);
            else if (IsField(f, "Leak Test - Length"))
                FillLeakLengthItems(GrdSelected_, c);
            else if (IsField(f, "Leak Test - Diameter"))
                FillPipeDiameterItems(GrdSelected_, c);
            else if (IsField(f, "Leak Test - Plant type"))
                FillLeakPlantTypeItems(GrdSelected_, c);
            else if (IsField(f, "Select for download"))
                FillYesNoItems(GrdSelected_, c);
        }
    } catch (...) {
        ReportFailure(kTranslate);
    }
}

void frmSelected::resync()
{
    // Only the read is asked for here; the grid is set up again by requeried(), through the view's
    // signal. Errors of the read go to the caller.
    dtaSelected_.requery();
}

// The grid's data source changed: captions, column rules, "Send", layout.
void frmSelected::requeried()
{
    try {
        TranslateForm(this);
    } catch (const platform::Error &) {
        // Captions that cannot be translated keep their text.
    }
    // Hiding, widening and loading columns make the header send the same signals as a user's drag.
    // While the flag is set layoutChanged() ignores them, so fitted widths are not stored as the
    // user's choice.
    applyingLayout_ = true;
    for (int c = 0; c < GrdSelected_->columnCount(); ++c) {
        const QString f = GrdSelected_->dataField(c);
        // Hidden columns remain fields of the view, so selectedRows() still passes them to the
        // upload. The boiler's plant ID and boiler ID stay visible but locked.
        if (IsAnyField(f, {"tabPlants.Plant ID", "InstrumentID", "Leak Test - Plant type",
                      "Leak Test - Length", "Leak Test - Diameter", "Select for download",
                      "tabGenerators.Note", "tabPlants.Note", "Tipo_Camino"}))
            GrdSelected_->setColumnVisible(c, false);
        else if (IsAnyField(f, {"Lunghezza_Camino", "Larghezza_Camino", "Diametro_Camino", "Co2_to_use",
                           "K_Vel", "bws"}))
            GrdSelected_->setColumnVisible(c, gEmissParShowed != 0);
        else if (IsAnyField(f, {"tabGenerators.Plant ID", "Boiler ID"}))
            GrdSelected_->setLocked(c, true);
    }
    if (dtaSelected_.isOpen()) {
        // "Send" needs at least one row and a registered upload function; with 0 rows, or without
        // the function, it is grey.
        button(QStringLiteral("Send"))
            ->setEnabled(dtaSelected_.rowCount() > 0 && bool(browserTransfers().sendtagselected));
        // Captions and values readable at the default widths; a stored
        // layout still wins.
        GrdSelected_->widenColumnsToContents();
        try {
            LoadGridColumns(settingsIniPath(), GrdSelected_, 0);
        } catch (const platform::Error &) {
            // A layout that cannot be read leaves the grid as it is.
        }
    } else {
        button(QStringLiteral("Send"))->setEnabled(false);
    }
    applyingLayout_ = false;
}

void frmSelected::edited(int, int column)
{
    if (handlingEdit_)
        return;
    // Filling a short field changes another cell, which can raise edited() again. The flag makes
    // that inner call return, so the long field and its short twin go to the database in one
    // submitAll(). A Name "Municipal Swimming Pool" gives an empty Short Name "Municipal Swimmi".
    handlingEdit_ = true;
    // The short twin of a long plant field takes its first 16 characters
    // while it is empty.
    FillShortField(GrdSelected_, column, QStringLiteral("Name"), QStringLiteral("Short Name"));
    FillShortField(GrdSelected_, column, QStringLiteral("Address"), QStringLiteral("Short Address"));
    FillShortField(GrdSelected_, column, QStringLiteral("City"), QStringLiteral("Short City"));
    bool stored = false;
    try {
        dtaSelected_.submitAll();
        stored = true;
    } catch (...) {
        // The error is recorded first, then the pending edits are dropped, and the message comes
        // last, when the grid is back to the stored values. handlingEdit_ is still set, so the
        // revert cannot start another store.
        gErr = GetErrorInfo(std::current_exception(), kGrdSelectedAfterColUpdate);
        dtaSelected_.revertAll();
        sendErrorMessagge(QString());
    }
    handlingEdit_ = false;
    // A changed mark changes the list: read once the grid has ended its edit.
    if (stored && IsField(GrdSelected_->dataField(column), "Select for download"))
        QTimer::singleShot(0, this, [this] {
            // edited() has returned by the time this runs, so it needs its own catch. With the
            // window as the timer's context, the call is dropped if the window is destroyed first.
            try {
                resync();
            } catch (...) {
                ReportFailure(kResync);
            }
        });
}

QVector<DataRow> frmSelected::selectedRows()
{
    // Without this the loop below could cover only the rows read so far, and the upload would miss
    // the rest.
    dtaSelected_.fetchAll();
    const QSqlRecord fields = dtaSelected_.record();
    QStringList names;
    for (int c = 0; c < fields.count(); ++c)
        names << fields.fieldName(c);
    // The rows share one list of column names, so the values of a row must be added in the same
    // field order as the names: value 0 belongs to name 0.
    const auto columns = std::make_shared<const RowColumns>(names);
    QVector<DataRow> rows;
    for (int r = 0; r < dtaSelected_.rowCount(); ++r) {
        QVector<QVariant> values;
        for (int c = 0; c < fields.count(); ++c)
            values << dtaSelected_.field(r, c);
        rows << DataRow(columns, values);
    }
    return rows;
}

void frmSelected::layoutChanged()
{
    if (!applyingLayout_)
        layoutTimer_.start();
}

void frmSelected::saveLayoutNow()
{
    // Stopped first, so a save made early, on closing or before a requery, is not repeated when
    // the time runs out.
    layoutTimer_.stop();
    savegridsettings(this, 0);
}

// ---- operators ---------------------------------------------------------------

void frmSelected::loadOperators()
{
    const QString typed = DBoperator_->currentText();
    DBoperator_->clear();
    QSqlQuery q = gDB.exec(QStringLiteral("SELECT \"Name\" FROM tabOperators ORDER BY \"Name\""));
    while (q.next())
        DBoperator_->addItem(q.value(0).toString());
    // Clearing the box and adding the first item changes its text, so what the user typed is put
    // back; otherwise the first name of the list would appear as the chosen operator.
    DBoperator_->setEditText(typed);
}

void frmSelected::addOperator(const QString &name)
{
    if (name.isEmpty())
        return;
    // The SELECT yields a value only if the name is there; then nothing is inserted, and the list
    // is just read again.
    if (!gDB.value(QStringLiteral("SELECT 1 FROM tabOperators WHERE \"Name\" = ? LIMIT 1"), {name})
             .isValid())
        gDB.exec(QStringLiteral("INSERT INTO tabOperators (\"Name\") VALUES (?)"), {name});
    loadOperators();
}

void frmSelected::deleteOperator()
{
    try {
        const QString name = DBoperator_->currentText();
        // With an empty box nothing is deleted, and a name that is not in the table matches no
        // row; the list is read again in both cases.
        if (!name.isEmpty())
            gDB.exec(QStringLiteral("DELETE FROM tabOperators WHERE \"Name\" = ?"), {name});
        loadOperators();
    } catch (...) {
        ReportFailure(kCmddeloperClick);
    }
}

bool frmSelected::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBoperator_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the number pad. The event is passed on
        // below, so the box still handles the key itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            try {
                addOperator(DBoperator_->currentText());
            } catch (...) {
                ReportFailure(kDBoperatorKeyPress);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- toolbar -----------------------------------------------------------------

QAction *frmSelected::button(const QString &key) const
{
    // An unknown key gives a null pointer, so callers must use one of the keys given to
    // fillToolbar().
    return buttons_.value(key);
}

void frmSelected::buttonClick(const QString &key)
{
    // send() and unselectAll() let their errors through to this one catch. A key other than the
    // three does nothing.
    try {
        if (key == QLatin1String("Send")) {
            send();
        } else if (key == QLatin1String("UnselectAll")) {
            unselectAll();
        } else if (key == QLatin1String("Back")) {
            // The selector shows what was edited here.
            notices().analysesChanged.notify();
            // Kept as the last step, because closing also deletes the window.
            CloseChildWindow(this);
        }
    } catch (...) {
        ReportFailure(kTbarSelectedButtonClick);
    }
}

void frmSelected::send()
{
    const QString operatorName = DBoperator_->currentText();
    // The name is trimmed for this test only: a name of blanks is refused, but an accepted one is
    // passed on as typed.
    if (operatorName.trimmed().isEmpty()) {
        platform::showMessage(T(QStringLiteral("Selectoperator"), QStringLiteral("Select an Operator name"))
                                  + QLatin1Char('.'),
                              platform::Icon::Exclamation, platform::Buttons::Ok);
        return;
    }
    if (!AskConfirm(T(QStringLiteral("discardtag"),
                      QStringLiteral("Instrument data will be replaced with this selection")),
                    QStringLiteral("YES")))
        return;
    // Tested again although the button is grey without it, because buttonClick() can be called
    // with the key directly. The rows are collected after both questions, so cancelling costs no
    // read.
    const BrowserTransfers &transfers = browserTransfers();
    if (transfers.sendtagselected)
        transfers.sendtagselected(TransferCaller(this), operatorName, selectedRows());
}

void frmSelected::unselectAll()
{
    if (!AskConfirm(T(QStringLiteral("unselectall"),
                      QStringLiteral("This operation will unselect all boilers")),
                    QStringLiteral("YES")))
        return;
    // There is no WHERE, so the marks of the whole table are cleared. If this fails, the exception
    // skips the steps below: no notice is sent and the window stays open.
    gDB.exec(QStringLiteral("UPDATE tabGenerators SET \"Select for download\" = 0"));
    resync();
    notices().analysesChanged.notify();
    CloseChildWindow(this);
}

