/*
 * Shows the rows of tabFuels one per tab and writes an edit back to its row as soon as the field
 * is left or the list entry picked; there is no save step. getfuelscount sizes the tab bar from
 * the table and hands over to Tabfuels_Click, which loads one row into the fields. User edits go
 * through store, which updates the row numbered shown_. Two members tie this together: filling_ is
 * set while the program itself changes tabs or fields, so that those changes are not taken for
 * user input, and shown_ is -1 while no row is on display.
 */
#include "browser/frmfuels.h"
#include "browser/browsertransfers.h"
#include "browser/childwindow.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/notices.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "ui/formutils.h"
#include "ui/numberfield.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The procedures the error boxes of the window name after "In Procedure",
// one for each place where a failure of the window is shown.
constexpr char kGetfuelscount[] = "Public Sub getfuelscount()";
constexpr char kTabfuelsClick[] = "Private Sub Tabfuels_Click(PreviousTab As Integer)";
constexpr char kDtafuelsWillChangeRecord[] = "Private Sub dtafuels_WillChangeRecord()";

// Tab indexes run from 0 to 9 at most, so rows with a fuel number of 10 or more cannot be reached
// here.
constexpr int kMaxTabs = 10;
// Applies to typing and to setText alike: a longer name in the table is displayed cut to 16
// characters, and the table keeps it until the user edits the field.
constexpr int kNameLength = 16;

} // namespace

// One row drives each number field: object name, column, label, caption, decimals and the limit
// used on both sides of zero. The order matters, because the index gives both the place in the
// grid and the entry in fields_. The table is static, so references into it stay valid.
const QVector<frmfuels::Coefficient> &frmfuels::coefficients()
{
    static const QVector<Coefficient> table = {
        {"TDBNumpark1", "Park1", "lblpark1", "K&1/K/A/C", 4, 99999.999},
        {"TDBNumpark2", "Park2", "lblpark2", "K&2/B/D", 4, 99999.999},
        {"TDBNumparkl", "Parkl", "lblparkl", "K&L", 2, 99999.99},
        {"TDBNumparco2max", "Parco2max", "lblparco2max", "CO2&MAX", 1, 99999.9},
        {"TDBNumparfgj", "Parfgj", "lblparfgj", "FG&J", 4, 99999.999},
        {"TDBNumparkgross", "Parkgross", "lblparkgross", "K&gross/Hl-Hg", 4, 99999.999},
        {"TDBNumparknet", "Parknet", "lblparknet", "K&nett", 3, 99999.999},
        {"TDBNumparh", "Parh", "lblparh", "&H", 1, 99999.9},
        {"TDBNumparmh2o", "Parmh2o", "lblparmh2o", "mH2&O", 1, 99999.9},
        {"TDBNumparQgross", "ParQgross", "lblparQgross", "&Qgross", 2, 99999.99},
        {"TDBNumparQnet", "ParQnet", "lblparQnet", "Qn&ett", 2, 99999.99},
    };
    return table;
}

frmfuels::frmfuels(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmfuels"));
    setWindowTitle(QStringLiteral("Fuels"));
    setAttribute(Qt::WA_DeleteOnClose);

    Tabfuels_ = named(new QTabBar(this), "Tabfuels");
    // Tab captions are fuel numbers, the same in every language: the window
    // walk leaves them alone.
    Tabfuels_->setProperty("ctlKind", QStringLiteral("C1Tab"));
    // Added before the signal is connected: the first tab of an empty bar becomes current and
    // emits currentChanged, at a point where the fields to be filled do not exist yet.
    Tabfuels_->addTab(QStringLiteral("#1"));
    connect(Tabfuels_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!filling_)
            Tabfuels_Click(tab);
    });

    frafuels_ = named(new QFrame(this), "frafuels");
    frafuels_->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frafuels_);
    lblfuelname_ = named(new QLabel(QStringLiteral("&Fuel name")), "lblfuelname");
    txtfuelname_ = named(new QLineEdit, "txtfuelname");
    txtfuelname_->setMaxLength(kNameLength);
    lblfuelname_->setBuddy(txtfuelname_);
    grid->addWidget(lblfuelname_, 0, 0);
    grid->addWidget(txtfuelname_, 0, 1, 1, 3);
    // editingFinished also comes when the field merely loses focus. The modified flag is set by
    // typing and reset by setText, so leaving an untouched name writes nothing.
    connect(txtfuelname_, &QLineEdit::editingFinished, this, [this] {
        if (!txtfuelname_->isModified())
            return;
        txtfuelname_->setModified(false);
        store(QStringLiteral("Fuel name"), txtfuelname_->text());
    });
    const QVector<Coefficient> &table = coefficients();
    for (int i = 0; i < table.size(); ++i) {
        const Coefficient &c = table.at(i);
        auto *label = named(new QLabel(QString::fromLatin1(c.caption)), c.label);
        auto *f = named(new NumberField, c.control);
        f->setDecimals(c.decimals);
        f->setRange(-c.limit, c.limit);
        label->setBuddy(f);
        // Two coefficients share a row below the name, each taking a label and a field column.
        // Index 5, for example, lands in row 3 with its label in column 2 and its field in column
        // 3.
        const int row = 1 + i / 2;
        const int col = (i % 2) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(f, row, col + 1);
        connect(f, &NumberField::valueChecked, this, [this, f, i] { numberChecked(f, coefficients().at(i)); });
        fields_ << f;
    }
    lblformulatype_ = named(new QLabel(QStringLiteral("Formula t&ype")), "lblformulatype");
    CmbFormula_ = named(new QComboBox, "CmbFormula");
    // Names from tabFormtype: the window walk leaves them alone.
    CmbFormula_->setProperty("ctlKind", QStringLiteral("DataCombo"));
    lblformulatype_->setBuddy(CmbFormula_);
    // The first row below the coefficients, rounded up for an odd count: 11 entries fill rows 1 to
    // 6, so this gives 7.
    const int formulaRow = 1 + (int(table.size()) + 1) / 2;
    grid->addWidget(lblformulatype_, formulaRow, 0);
    grid->addWidget(CmbFormula_, formulaRow, 1, 1, 3);
    // activated fires for a user's choice and not for setCurrentIndex, so loading a row does not
    // write it back. What is stored is the position in the list, which therefore has to keep the
    // rowid order it is filled in.
    connect(CmbFormula_, &QComboBox::activated, this, [this](int index) {
        store(QStringLiteral("Formula type"), index);
    });

    franone_ = named(new QFrame(this), "franone");
    franone_->setFrameShape(QFrame::StyledPanel);
    lblnonefuel_ = named(new QLabel(QStringLiteral("None fuel loaded.")), "lblnonefuel");
    lblnonefuel_->setAlignment(Qt::AlignCenter);
    auto *none = new QVBoxLayout(franone_);
    none->addWidget(lblnonefuel_);
    franone_->hide();

    cmdgetfuels_ = named(new QPushButton(QStringLiteral("Get from &instrument")), "cmdgetfuels");
    cmdClose_ = named(new QPushButton(QStringLiteral("&Close")), "cmdClose");
    cmdgetfuels_->setEnabled(bool(browserTransfers().getfuels));
    connect(cmdgetfuels_, &QPushButton::clicked, this, &frmfuels::cmdgetfuels_Click);
    connect(cmdClose_, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdgetfuels_);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Tabfuels_);
    layout->addWidget(frafuels_);
    layout->addWidget(franone_);
    layout->addLayout(buttons);

    notices().fuelsChanged.subscribe(this, [this] { getfuelscount(); });

    // Load.
    SetNumberSeparators(this);
    TranslateForm(this);
    // Comes last because it fills the widgets created above.
    getfuelscount();
}

void frmfuels::translate() {}

NumberField *frmfuels::field(const QString &column) const
{
    const QVector<Coefficient> &table = coefficients();
    for (int i = 0; i < table.size(); ++i)
        if (column.compare(QLatin1String(table.at(i).column), Qt::CaseInsensitive) == 0)
            return fields_.at(i);
    return nullptr;
}

// Asks isHidden rather than isVisible, since the latter is false for every child as long as the
// window itself is not shown.
bool frmfuels::showsNoFuel() const
{
    return !franone_->isHidden();
}

// Rebuilds the formula list and the tabs, then shows the first fuel; whichever tab was open
// before, the window returns to #1. Runs at construction and on each fuelsChanged notice.
void frmfuels::getfuelscount()
{
    try {
        CmbFormula_->clear();
        QSqlQuery formulas =
            gDB.exec(QStringLiteral("SELECT \"Formula name\" FROM tabFormtype ORDER BY rowid"));
        while (formulas.next())
            CmbFormula_->addItem(formulas.value(0).toString());

        // Fuel numbers start at 0 while captions start at #1. With three rows numbered 0, 1 and 4,
        // the count gives 3 but the highest number gives 5, so five tabs appear and #3 and #4 have
        // no row behind them.
        QSqlQuery count = gDB.exec(
            QStringLiteral("SELECT COUNT(*), MAX(\"Fuel number\") FROM tabFuels"));
        count.next();
        const int rows = count.value(0).toInt();
        // A table with gaps in its numbers shows every number up to the
        // highest; rows beyond the tenth are never shown.
        const int tabs = rows == 0 ? 1
                                   : qBound(1, qMax(rows, count.value(1).toInt() + 1), kMaxTabs);
        // Removing, adding and selecting tabs can each emit currentChanged; the flag keeps those
        // from loading rows halfway through.
        filling_ = true;
        while (Tabfuels_->count() > tabs)
            Tabfuels_->removeTab(Tabfuels_->count() - 1);
        for (int i = Tabfuels_->count() + 1; i <= tabs; ++i)
            Tabfuels_->addTab(QStringLiteral("#%1").arg(i));
        Tabfuels_->setCurrentIndex(0);
        filling_ = false;
        if (rows == 0) {
            shown_ = -1;
            frafuels_->hide();
            franone_->show();
            Tabfuels_->setEnabled(false);
            return;
        }
        franone_->hide();
        frafuels_->show();
        Tabfuels_->setEnabled(true);
        // Called directly because the signal was held back above, and would not come at all if tab
        // 0 was already current.
        Tabfuels_Click(0);
        // The form takes more room than "None fuel loaded." did.
        if (isVisible())
            GrowToFit(this);
    } catch (...) {
        // Left set, the flag would make the window ignore tab changes and drop edits from here on.
        filling_ = false;
        ReportFailure(kGetfuelscount);
    }
}

// Loads the row whose fuel number equals the tab index. When there is none, the fields are emptied
// and shown_ becomes -1, so store has no row to write to.
void frmfuels::Tabfuels_Click(int tab)
{
    try {
        QSqlQuery q = gDB.exec(QStringLiteral("SELECT * FROM tabFuels WHERE \"Fuel number\" = ?"), {tab});
        const bool found = q.next();
        shown_ = found ? tab : -1;
        filling_ = true;
        txtfuelname_->setText(found ? q.value(QStringLiteral("Fuel name")).toString() : QString());
        const QVector<Coefficient> &table = coefficients();
        for (int i = 0; i < table.size(); ++i) {
            const QVariant v = found ? q.value(QString::fromLatin1(table.at(i).column)) : QVariant();
            // A NULL coefficient leaves the field empty instead of showing 0, matching
            // numberChecked, which stores an emptied field as NULL.
            if (v.isNull())
                fields_.at(i)->clearValue();
            else
                fields_.at(i)->setValue(v.toDouble());
        }
        // A formula type without an entry in the list shows none.
        const int formula = found ? q.value(QStringLiteral("Formula type")).toInt() : -1;
        // With four formulas, a stored 3 selects the last one and a stored 4 selects nothing. The
        // stored number stays as it is until the user picks an entry.
        CmbFormula_->setCurrentIndex(formula < CmbFormula_->count() ? formula : -1);
        filling_ = false;
        // A tab whose number the table lacks has nothing to edit.
        frafuels_->setEnabled(found);
    } catch (...) {
        filling_ = false;
        ReportFailure(kTabfuelsClick);
    }
}

// Writes one column of the fuel on display. A column name cannot be a bound parameter, so it is
// put into the statement through sqlName, while the value and the fuel number are bound.
void frmfuels::store(const QString &column, const QVariant &value)
{
    if (filling_ || shown_ < 0)
        return;
    try {
        gDB.exec(QStringLiteral("UPDATE tabFuels SET %1 = ? WHERE \"Fuel number\" = ?")
                     .arg(sqlName(column)),
                 {value, shown_});
    } catch (...) {
        ReportFailure(kDtafuelsWillChangeRecord);
    }
}

void frmfuels::numberChecked(NumberField *f, const Coefficient &c)
{
    if (filling_ || !f->isModified())
        return;
    // Cleared before the message box below can take the focus, so that a further check of the same
    // input returns early.
    f->setModified(false);
    if (f->isEmptyValue()) {
        store(QString::fromLatin1(c.column), QVariant());
        return;
    }
    if (f->value() < f->minimum() || f->value() > f->maximum()) {
        const QLocale locale;
        // Nine significant digits are needed for the limits: with the default of six, 99999.999
        // would be shown rounded to 100000.
        platform::showMessage(T(QStringLiteral("msg_FuelValueLimits"),
                                QStringLiteral("The value must lie between %1% and %2%."),
                                {locale.toString(f->minimum(), 'g', 9),
                                 locale.toString(f->maximum(), 'g', 9)}),
                              platform::Icon::Exclamation, platform::Buttons::Ok);
        ClampNumberInput(f);
    }
    // Shown as stored: the field's decimals.
    f->setValue(f->value());
    store(QString::fromLatin1(c.column), f->value());
}

void frmfuels::cmdgetfuels_Click()
{
    const BrowserTransfers &transfers = browserTransfers();
    // Tested again here because the button's state was set just once, in the constructor.
    if (!transfers.getfuels)
        return;
    transfers.getfuels(TransferCaller(this));
    // After a success the window has counted its fuels again (fuelsChanged).
    BringToFront(this);
}
