/*
 * Shows a dialog that adds a plant together with a boiler, or one more boiler to an existing
 * plant. mode_ chooses: 0 takes all the fields, 1 reads the plant of plantId_, shows it locked and
 * takes only the boiler. The window is opened with run(), since load() must fill the fields for
 * the mode and note their texts before exec(). add() gathers the fields into NewPlant and
 * NewBoiler, hands them on, and closes the window only on AddOutcome::Added. Escape and the close
 * box go through reject(), which compares the fields with the noted texts and asks before typed
 * data is lost.
 */
#include "browser/frmaddmodifyplants.h"
#include "browser/plantadder.h"
#include "browser/valuelists.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "ui/formutils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The procedures the error boxes of the window name after "In Procedure",
// one for each place where a failure of the window is shown.
constexpr char kSetPlants[] = "Private Sub setPlants()";
constexpr char kCmdADDClick[] = "Private Sub cmdADD_Click()";

QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

frmAddModifyPlants::frmAddModifyPlants(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddModifyPlants"));
    setWindowTitle(QStringLiteral("Plants and boilers"));

    frmPlants_ = new QGroupBox(this);
    frmPlants_->setObjectName(QStringLiteral("frmPlants"));
    auto *pg = new QGridLayout(frmPlants_);
    int row = 0;
    // Each call takes the next grid row, so the order of the calls is the order on screen. The
    // field is returned for its member.
    auto add = [&](QLabel *l, QLineEdit *e) {
        pg->addWidget(l, row, 0);
        pg->addWidget(e, row, 1);
        ++row;
        return e;
    };
    // Left empty here: translate() writes the word for plant or client into it.
    lblIDimpianto_ = label(frmPlants_, "lblIDimpianto", "");
    txtIDImpianto_ = add(lblIDimpianto_, field(frmPlants_, "txtIDImpianto"));
    txtName_ = add(label(frmPlants_, "lblName", "Name"), field(frmPlants_, "txtName"));
    txtAdress_ = add(label(frmPlants_, "lblAdress", "Adress"), field(frmPlants_, "txtAdress"));
    txtCity_ = add(label(frmPlants_, "lblCity", "City"), field(frmPlants_, "txtCity"));
    txtTelephone_ =
        add(label(frmPlants_, "lblTelephone", "Telephone"), field(frmPlants_, "txtTelephone"));
    txtFax_ = add(label(frmPlants_, "lblFax", "Fax"), field(frmPlants_, "txtFax"));
    txtShortName_ =
        add(label(frmPlants_, "lblShortName", "Short Name"), field(frmPlants_, "txtShortName"));
    txtShortAddress_ = add(label(frmPlants_, "lblShortAddress", "Indirizzo ridotto"),
                           field(frmPlants_, "txtShortAddress"));
    txtShortCity_ =
        add(label(frmPlants_, "lblShortCity", "Short City"), field(frmPlants_, "txtShortCity"));
    TxtCAP_ = add(label(frmPlants_, "LblCAP", "CAP"), field(frmPlants_, "TxtCAP"));
    // Longer input is cut to 10 characters as it is typed or pasted.
    TxtCAP_->setMaxLength(10);
    TxtPV_ = add(label(frmPlants_, "LblPV", "PV"), field(frmPlants_, "TxtPV"));

    frmBoiler_ = new QGroupBox(QStringLiteral("Caldaie"), this);
    frmBoiler_->setObjectName(QStringLiteral("frmBoiler"));
    auto *bg = new QGridLayout(frmBoiler_);
    txtBoilerID_ = field(frmBoiler_, "txtBoilerID");
    txtDescription_ = field(frmBoiler_, "txtDescription");
    cmbFuel_ = new QComboBox(frmBoiler_);
    cmbFuel_->setObjectName(QStringLiteral("cmbFuel"));
    bg->addWidget(label(frmBoiler_, "lblBoilerID", "Boiler ID"), 0, 0);
    bg->addWidget(txtBoilerID_, 0, 1);
    bg->addWidget(label(frmBoiler_, "lblDescription", "Description"), 1, 0);
    bg->addWidget(txtDescription_, 1, 1);
    bg->addWidget(label(frmBoiler_, "lblFuel", "Fuel"), 2, 0);
    bg->addWidget(cmbFuel_, 2, 1);

    // Enter adds; it never runs "Create Short Name", which would overwrite
    // short texts the user typed.
    cmdCreateShort_ = new QPushButton(QStringLiteral("Create Short Name"), this);
    cmdCreateShort_->setObjectName(QStringLiteral("cmdCreateShort"));
    cmdCreateShort_->setAutoDefault(false);
    cmdADD_ = new QPushButton(QStringLiteral("ADD"), this);
    cmdADD_->setObjectName(QStringLiteral("cmdADD"));
    cmdADD_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    connect(cmdCreateShort_, &QPushButton::clicked, this, &frmAddModifyPlants::createShort);
    connect(cmdADD_, &QPushButton::clicked, this, &frmAddModifyPlants::add);
    // Cancel is the user's own choice: nothing is asked.
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { QDialog::reject(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCreateShort_);
    buttons->addStretch();
    buttons->addWidget(cmdADD_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frmPlants_);
    layout->addWidget(frmBoiler_);
    layout->addLayout(buttons);
}

int frmAddModifyPlants::run()
{
    load();
    return exec();
}

void frmAddModifyPlants::load()
{
    const bool boilerMode = mode_ == 1;
    for (QLineEdit *e : frmPlants_->findChildren<QLineEdit *>())
        e->clear();
    // Runs after the clearing: when the plant cannot be read, the fields stay empty.
    if (boilerMode)
        setPlants();
    // In boiler mode the plant is shown, not edited.
    frmPlants_->setEnabled(!boilerMode);
    // The button lies outside frmPlants_, so disabling the box does not reach it; a click would
    // overwrite the short texts of the shown plant.
    cmdCreateShort_->setEnabled(!boilerMode);
    fillFuelCombo();
    if (cmbFuel_->count() > 0)
        cmbFuel_->setCurrentIndex(0);
    TranslateForm(this);
    // Taken last, so texts the program filled in do not count as typed.
    loadedTexts_ = fieldTexts();
}

QStringList frmAddModifyPlants::fieldTexts() const
{
    QStringList texts;
    // Covers the line edits of both boxes. The fields are created once, in the constructor, so the
    // lists of two calls match position by position. The fuel is a combo box and its choice is not
    // included.
    for (const QLineEdit *e : findChildren<QLineEdit *>())
        texts << e->text();
    return texts;
}

bool frmAddModifyPlants::hasTypedData() const
{
    // Text typed and removed again leaves equal lists, and the window closes without a question.
    return fieldTexts() != loadedTexts_;
}

// Escape and the close box: typed data is dropped only when the user agrees.
void frmAddModifyPlants::reject()
{
    if (hasTypedData()
        && !AskConfirm(T(QStringLiteral("msg_DiscardTyped"),
                         QStringLiteral("The data you typed will be lost")),
                       QStringLiteral("NO")))
        return;
    // The Cancel button calls this base version directly and so skips the question.
    QDialog::reject();
}

void frmAddModifyPlants::setPlants()
{
    // The outcome goes into gErr and a platform::Error ends here: number 100 for a plant that is
    // not there, the caught error, or on success the record GetErrorInfo() makes of no exception.
    const QString procedure = kSetPlants;
    try {
        NewPlant p;
        if (!ReadPlant(plantId_, p)) {
            gErr = ErrRecord();
            gErr.Number = 100;
            gErr.Description = QStringLiteral("err_NoPlantIDSelected");
            gErr.Procedure = procedure;
            return;
        }
        txtIDImpianto_->setText(p.id);
        txtName_->setText(p.name);
        txtAdress_->setText(p.address);
        txtCity_->setText(p.city);
        txtTelephone_->setText(p.telephone);
        txtFax_->setText(p.fax);
        txtShortName_->setText(p.shortName);
        txtShortAddress_->setText(p.shortAddress);
        txtShortCity_->setText(p.shortCity);
        gErr = GetErrorInfo(nullptr, procedure);
    } catch (const platform::Error &) {
        gErr = GetErrorInfo(std::current_exception(), procedure);
    }
}

void frmAddModifyPlants::fillFuelCombo()
{
    cmbFuel_->clear();
    // The name is shown and the fuel number travels as item data, which add() reads back with
    // currentData().
    for (const ValueItem &fuel : FuelItems().items)
        cmbFuel_->addItem(fuel.text, fuel.value);
}

void frmAddModifyPlants::createShort()
{
    // Keeps the first 16 characters and takes a shorter text whole: "Central Heating Plant"
    // becomes "Central Heating ", with the blank at its end. Whatever the short fields held is
    // replaced.
    txtShortName_->setText(txtName_->text().left(16));
    txtShortAddress_->setText(txtAdress_->text().left(16));
    txtShortCity_->setText(txtCity_->text().left(16));
}

void frmAddModifyPlants::add()
{
    try {
        NewBoiler boiler;
        boiler.boilerId = txtBoilerID_->text();
        boiler.description = txtDescription_->text();
        // The fuel number of the chosen fuel; with no fuel in the table, 0.
        boiler.fuel = cmbFuel_->currentIndex() >= 0 ? cmbFuel_->currentData().toLongLong() : 0;
        AddOutcome outcome;
        // The new plant's ID travels in p; boiler.plantId is filled only in the other branch.
        if (mode_ == 0) {
            NewPlant p;
            p.id = txtIDImpianto_->text();
            p.name = txtName_->text();
            p.address = txtAdress_->text();
            p.city = txtCity_->text();
            p.telephone = txtTelephone_->text();
            p.fax = txtFax_->text();
            p.shortName = txtShortName_->text();
            p.shortAddress = txtShortAddress_->text();
            p.shortCity = txtShortCity_->text();
            p.cap = TxtCAP_->text();
            p.pv = TxtPV_->text();
            outcome = AddPlantWithBoiler(p, boiler);
        } else {
            // The ID comes from plantId_, not from the locked field, which is empty when the plant
            // could not be read.
            boiler.plantId = plantId_;
            outcome = AddBoiler(boiler);
        }
        if (outcome != AddOutcome::Added) {
            // A refused add returns with the window open and the typed texts in place, so the user
            // can correct them.
            platform::showMessage(AddOutcomeMessage(outcome), platform::Icon::Critical);
            return;
        }
        // Sent before accept(), so directly connected receivers run while exec() has not yet
        // returned.
        Q_EMIT added();
        accept();
    } catch (...) {
        // Qt does not support an exception leaving a slot into its event loop, so whatever is
        // thrown above ends here. The window stays open.
        gErr = GetErrorInfo(std::current_exception(), kCmdADDClick);
        sendErrorMessagge(QString());
    }
}

void frmAddModifyPlants::translate()
{
    // One caption serves the box title and the ID label, so both use the same word.
    const QString caption = gClientType != 0
                                ? T(QStringLiteral("TypePlantSing"), QStringLiteral("Plant"))
                                : T(QStringLiteral("TypeClientSing"), QStringLiteral("Client"));
    frmPlants_->setTitle(caption);
    lblIDimpianto_->setText(caption);
    setWindowTitle(gClientType != 0
                       ? T(QStringLiteral("AddDialogPlant"), QStringLiteral("Plants and boilers"))
                       : T(QStringLiteral("AddDialogClient"), QStringLiteral("Clients and boilers")));
}
