/*
 * Builds the units dialog in code, loads the stored options into its controls and, on Apply,
 * carries the choices back. The unit lists store their list positions, while the fuel goes by the
 * number kept with its entry. Apply checks the two oxygen fields first, then updates the current
 * options, writes the settings store and notifies last, so that a receiver finds both up to date.
 * The time scale takes another path: its radio buttons change the current options directly, and
 * Apply writes it from there.
 */
#include "measures/frmumsettings.h"

#include "core/errors.h"
#include "core/measurestore.h"
#include "core/notices.h"
#include "core/settings.h"
#include "core/translate.h"
#include "evaluation/units.h"
#include "measures/measureshooks.h"
#include "measures/referencefield.h"
#include "platform/error.h"
#include "platform/settingsstore.h"
#include "ui/formutils.h"
#include "ui/numberfield.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order of the items matters: the index chosen here is what gets stored, so reordering the
// texts would change the meaning of options already saved.
QComboBox *unitList(QWidget *parent, const char *name, const QStringList &items)
{
    auto *list = named(new QComboBox(parent), name);
    list->addItems(items);
    return list;
}

// The index as plain decimal text; a list with nothing chosen gives "-1".
QString position(const QComboBox *list)
{
    return QString::number(list->currentIndex());
}

} // namespace

frmUMSettings::frmUMSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUMSettings"));
    setWindowTitle(QStringLiteral("Measures settings"));
    auto *frame = named(new QFrame(this), "Frame");
    frame->setFrameShape(QFrame::StyledPanel);
    cbomeasunitco_ = unitList(frame, "cbomeasunitco", GasUnitTexts());
    cbomeasunitoth_ = unitList(frame, "cbomeasunitoth", GasUnitTexts());
    cbomeasunitpress_ = unitList(frame, "cbomeasunitpress", PressureUnitTexts());
    cbomeasunittemp_ = unitList(frame, "cbomeasunittemp", TempUnitTexts());
    cbomeasunitEmessi_ = unitList(frame, "cbomeasunitEmessi", EmissionUnitItems());
    cbomeasunitcamino_ = unitList(frame, "cbomeasunitcamino", StackUnitTexts());
    cbofuels_ = named(new QComboBox(frame), "cbofuels");
    cboDecimal_ = unitList(frame, "cboDecimal", {QStringLiteral("0"), QStringLiteral("1")});

    auto *grid = new QGridLayout(frame);
    int row = 0;
    // The buddy makes a label's mnemonic, such as the F of "&Fuel", move the focus to its control.
    // The row counter is captured by reference, so each call takes the next grid row.
    auto addRow = [&](QLabel *label, QWidget *control) {
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    // The table copies the member pointers, so the lists must have been created above it.
    const struct {
        const char *name;
        const char *text;
        QComboBox *list;
    } lists[] = {{"lblmeasunitco", "Measure unit for CO", cbomeasunitco_},
                 {"lblmeasunitoth", "Measure unit for others", cbomeasunitoth_},
                 {"lblmeasunitpress", "Measure unit for press.", cbomeasunitpress_},
                 {"lblmeasunittemp", "Measure unit for temp.", cbomeasunittemp_},
                 {"lblmeasunitEmessi", "Measure unit for Emiss.", cbomeasunitEmessi_},
                 {"lblMeasUnitcamino", "Measure unit for stack", cbomeasunitcamino_},
                 {"lblfuel", "&Fuel", cbofuels_},
                 {"lblDecimal", "Decimal", cboDecimal_}};
    for (const auto &l : lists)
        addRow(named(new QLabel(QString::fromLatin1(l.text), frame), l.name), l.list);
    for (int i = 0; i < 2; ++i) {
        // A typed value is taken (or refused with a message) at Apply.
        TDBNumreferenceo2_[i] = named(new NumberField(frame), "TDBNumreferenceo2", i);
        SetUpReferenceField(TDBNumreferenceo2_[i]);
        // The field's own caption, set by translate().
        lblreferenceo2_[i] = new QLabel(frame);
        addRow(lblreferenceo2_[i], TDBNumreferenceo2_[i]);
    }
    optXScale_[0] = named(new QRadioButton(QStringLiteral("X Time Scale"), frame), "optXScale", 0);
    optXScale_[1]
        = named(new QRadioButton(QStringLiteral("X Normal Scale"), frame), "optXScale", 1);
    // Both buttons have the frame as parent, which makes them exclude each other. A switch toggles
    // both, so the handler runs twice; it looks at the first button's state and gets the same
    // answer both times.
    for (QRadioButton *o : optXScale_) {
        grid->addWidget(o, row++, 0, 1, 2);
        // Whatever checks it: a click, the arrow keys, a screen reader's toggle.
        connect(o, &QRadioButton::toggled, this, &frmUMSettings::optXScale_Click);
    }

    cmdApply_ = named(new QPushButton(QStringLiteral("Apply"), this), "cmdApply");
    cmdCancel_ = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdChartScale_ = named(new QPushButton(QStringLiteral("Chart Scale"), this), "cmdChartScale");
    // Looked up once, while the dialog is built: a hook filled in later enables the button in the
    // next dialog, not in this one.
    cmdChartScale_->setEnabled(bool(measuresHooks().chartRange));
    connect(cmdApply_, &QPushButton::clicked, this, &frmUMSettings::cmdApply_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmUMSettings::cmdCancel_Click);
    connect(cmdChartScale_, &QPushButton::clicked, this, &frmUMSettings::cmdChartScale_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdChartScale_);
    buttons->addStretch(1);
    buttons->addWidget(cmdApply_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // The load: the stored options, then the controls from them.
    SetNumberSeparators(this);
    // Loaded after all the controls exist, since the code below sets their indices and values
    // directly.
    const UnitOptions stored = LoadOptions();
    FillFuels(stored.fuel);
    cbomeasunitco_->setCurrentIndex(stored.unitCO);
    cbomeasunitoth_->setCurrentIndex(stored.unitOth);
    cbomeasunittemp_->setCurrentIndex(stored.unitTemp);
    cbomeasunitpress_->setCurrentIndex(stored.unitPress);
    cbomeasunitEmessi_->setCurrentIndex(stored.unitEmessi);
    cbomeasunitcamino_->setCurrentIndex(stored.umCamino);
    for (int i = 0; i < 2; ++i)
        TDBNumreferenceo2_[i]->setValue(stored.refO2[i]);
    cboDecimal_->setCurrentIndex(stored.decimals);
    // A stored true checks button 0, a stored false button 1. Checking it emits toggled, so
    // loading also puts the stored scale into the current options.
    optXScale_[stored.xTimeScale ? 0 : 1]->setChecked(true);
    optXScale_Click();
    TranslateForm(this);
}

// The labels have no object names, so the translation keys use the fields' name and index. With
// the default texts the mnemonics are O for the CO field and H for the other one.
void frmUMSettings::translate()
{
    lblreferenceo2_[0]->setText(T(QStringLiteral("frmUMSettings!TDBNumreferenceo2#0"),
                                  QStringLiteral("%Ref. &O2 for CO")));
    lblreferenceo2_[1]->setText(T(QStringLiteral("frmUMSettings!TDBNumreferenceo2#1"),
                                  QStringLiteral("%Ref. O2 for ot&hers")));
}

void frmUMSettings::FillFuels(qint16 fuel)
{
    cbofuels_->clear();
    // If fuels() throws, the error is reported and the list stays empty; the selection below then
    // becomes 0 - 1 = -1, and chosenFuel() answers -1.
    try {
        // Each entry keeps its fuel number: the numbers may have gaps.
        for (const DataRow &f : MeasuresStore::fuels()) {
            bool ok = false;
            // A fuel number that does not convert would come out as 0, so ok decides whether the
            // row is listed.
            const int number = f.value(QStringLiteral("Fuel number")).toInt(&ok);
            if (ok)
                cbofuels_->addItem(f.value(QStringLiteral("Fuel name")).toString(), number);
        }
    } catch (const platform::Error &) {
        gErr = GetErrorInfo(std::current_exception(), QStringLiteral("Private Sub FillFuels()"));
        sendErrorMessagge(QString());
    }
    // A stored fuel that is not in the table takes the last one.
    const int at = cbofuels_->findData(int(fuel));
    // With fuels 1, 2 and 5 and a stored 3, findData gives -1, so index 3 - 1 = 2 is chosen and
    // the next Apply stores fuel 5.
    cbofuels_->setCurrentIndex(at >= 0 ? at : cbofuels_->count() - 1);
}

qint16 frmUMSettings::chosenFuel() const
{
    return cbofuels_->currentIndex() < 0 ? qint16(-1) : qint16(cbofuels_->currentData().toInt());
}

// Reads the controls as they stand, without refusing a bad reference value; Apply therefore takes
// the oxygen values from ReadReferenceO2 and not from here.
UnitOptions frmUMSettings::choices() const
{
    UnitOptions o;
    o.unitCO = qint16(cbomeasunitco_->currentIndex());
    o.unitOth = qint16(cbomeasunitoth_->currentIndex());
    o.fuel = chosenFuel();
    o.unitTemp = qint16(cbomeasunittemp_->currentIndex());
    o.unitPress = qint16(cbomeasunitpress_->currentIndex());
    o.unitEmessi = qint16(cbomeasunitEmessi_->currentIndex());
    o.umCamino = qint16(cbomeasunitcamino_->currentIndex());
    // The decimals are unsigned: without the lower limit, an index of -1 would turn into 255.
    o.decimals = quint8(qMax(0, cboDecimal_->currentIndex()));
    for (int i = 0; i < 2; ++i)
        o.refO2[i] = float(TDBNumreferenceo2_[i]->value());
    o.xTimeScale = optXScale_[0]->isChecked();
    return o;
}

void frmUMSettings::cmdApply_Click()
{
    // A reference value that cannot be taken is said, and nothing is stored.
    float reference[2] = {0.0f, 0.0f};
    // Stops at the first field refused, so a second wrong value is reported at the next Apply.
    for (int i = 0; i < 2; ++i)
        if (!ReadReferenceO2(TDBNumreferenceo2_[i], reference[i]))
            return;
    // The units and the fuel take effect at once; the decimals and the
    // reference oxygen when the options are next read.
    const UnitOptions c = choices();
    // Starting from the current options keeps the members not copied below: the decimals, the
    // reference oxygen and the time scale.
    UnitOptions o = CurrentUnitOptions();
    o.unitCO = c.unitCO;
    o.unitOth = c.unitOth;
    o.fuel = c.fuel;
    o.unitTemp = c.unitTemp;
    o.unitPress = c.unitPress;
    o.unitEmessi = c.unitEmessi;
    o.umCamino = c.umCamino;
    SetUnitOptions(o);
    SaveOptions(reference);
    // Comes after the store is written, so a receiver that loads the options again gets the new
    // ones. The notice itself still carries the former decimals and reference oxygen.
    notices().optionsChanged.notify(o);
}

void frmUMSettings::SaveOptions(const float reference[2])
{
    auto write = [](const char *key, const QString &value) {
        platform::settings::write(QStringLiteral("Options"), QString::fromLatin1(key), value);
    };
    write("UnitCO", position(cbomeasunitco_));
    write("UnitOth", position(cbomeasunitoth_));
    write("Fuels", QString::number(chosenFuel()));
    write("UnitTemp", position(cbomeasunittemp_));
    write("UnitPress", position(cbomeasunitpress_));
    // The text is made from the value that passed the check, not copied from what was typed.
    write("refO2forCO", TDBNumreferenceo2_[0]->textOf(reference[0]));
    write("refO2forOthers", TDBNumreferenceo2_[1]->textOf(reference[1]));
    // Taken from the current options, where optXScale_Click() puts a switch at once, and not from
    // the buttons.
    write("XTimeScale", CurrentUnitOptions().xTimeScale ? QStringLiteral("True")
                                                        : QStringLiteral("False"));
    write("UnitEmessi", position(cbomeasunitEmessi_));
    write("UMCamino", position(cbomeasunitcamino_));
    // The position serves as the value here: entry 0 is "0" and entry 1 is "1".
    write("Decimal", position(cboDecimal_));
}

void frmUMSettings::cmdCancel_Click()
{
    // Nothing is rolled back: a time scale switched since the load stays in the current options,
    // though it is not written to the store.
    close();
}

void frmUMSettings::cmdChartScale_Click()
{
    const auto &chartRange = measuresHooks().chartRange;
    // Calling an empty std::function would throw, so the hook is tested here too and not just when
    // the button is enabled.
    if (!chartRange)
        return;
    // Hidden and not closed: a dialog set to delete itself on close would be gone before show().
    hide();
    chartRange(this);
    show();
}

void frmUMSettings::optXScale_Click()
{
    // At once, without Apply: the next chart takes it.
    UnitOptions o = CurrentUnitOptions();
    o.xTimeScale = optXScale_[0]->isChecked();
    SetUnitOptions(o);
}
