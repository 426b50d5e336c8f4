/*
 * Builds a modal dialog that holds three pages at once and shows the one picked by a file-wide
 * mode number. A caller sets the mode with definemode, checks its result and then calls showModal,
 * whose constructor fills the fields from the current settings. OK applies and stores the fields
 * of the shown page alone, while Cancel drops them; the clear-all button acts at once without
 * waiting for OK. Both OK and clear-all run inside guarded, which turns an exception into an error
 * box and leaves the dialog open.
 */
#include "ui/frmconfig.h"
#include "core/app.h"
#include "core/appstate.h"
#include "core/errors.h"
#include "core/language.h"
#include "core/linksettings.h"
#include "core/notices.h"
#include "core/qttranslations.h"
#include "core/settings.h"
#include "core/translate.h"
#include "platform/serialport.h"
#include "platform/settingsstore.h"
#include "ui/clearcommand.h"
#include "ui/formutils.h"
#include "ui/numberfield.h"
#include "ui/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The procedures the error boxes of the window name after "In Procedure",
// one for each place where a failure of the window is shown.
constexpr char kCmdOKClick[] = "Private Sub cmdOK_Click()";
constexpr char kCmdclearallClick[] = "Private Sub cmdclearall_Click()";

// Shared by every instance and kept between showings. It is read when the page is shown and again
// when OK is pressed, so it must not change while the dialog is open.
qint16 g_mode = 0;

// Runs a command of the dialog under the program's error handling.
template <typename F>
bool guarded(const char *procedure, F &&command)
{
    // True means the command returned normally, false that it threw and the error was reported.
    // ProgramEnded needs its own handler ahead of the general one, or ending the program would
    // show up as an error box.
    try {
        command();
        return true;
    } catch (const ProgramEnded &) {
        throw; // the program is ending
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), QString::fromLatin1(procedure));
        sendErrorMessagge(QString());
        return false;
    }
}

} // namespace

bool frmconfig::definemode(qint16 mode)
{
    // The mode is stored before the check, so it stays at 1 even when the language page is
    // refused.
    g_mode = mode;
    if (mode == 1)
        return gLM && gLM->CanChangeLanguage();
    return true;
}

qint16 frmconfig::currentMode()
{
    return g_mode;
}

int frmconfig::showModal(QWidget *parent)
{
    // exec runs a nested event loop in which the parent, and this dialog with it, may be
    // destroyed. The QPointer then becomes null and the delete below does nothing, instead of
    // freeing the dialog twice.
    QPointer<frmconfig> dialog = new frmconfig(parent);
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

bool frmconfig::UseInfrared()
{
    return CurrentLinkSettings().infrared;
}

qint16 frmconfig::Serialport()
{
    return CurrentLinkSettings().serialPort;
}

QString frmconfig::BaudRate()
{
    return CurrentLinkSettings().baudRate;
}

quint8 frmconfig::addr()
{
    return CurrentLinkSettings().address;
}

frmconfig::frmconfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfig"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    // Page 0: the serial link.
    fraconf_[0] = named(new QGroupBox(QStringLiteral("Serial"), this), "fraconf", 0);
    auto *serial = new QGridLayout(fraconf_[0]);
    serial->addWidget(named(new QLabel(QStringLiteral("Serial port")), "lblserialport"), 0, 0);
    lstport_ = named(new QListWidget, "lstport");
    // Each number with the device it stands for on this computer.
    for (int i = 1; i <= 9; ++i) {
        // Rows count from 0 and ports from 1, so row 2 stands for COM3. A number without a device
        // is still offered, just without the brackets.
        const QString device = platform::comDevice(i);
        lstport_->addItem(device.isEmpty() ? QStringLiteral("COM%1").arg(i)
                                           : QStringLiteral("COM%1 (%2)").arg(i).arg(device));
    }
    serial->addWidget(lstport_, 1, 0, 5, 1);
    serial->addWidget(named(new QLabel(QStringLiteral("Baud rate")), "lblbaudrate"), 0, 1);
    cbobaud_ = named(new QComboBox, "cbobaud");
    cbobaud_->addItems(LinkBaudRates());
    serial->addWidget(cbobaud_, 1, 1);
    auto *lbladdress = named(new QLabel(QStringLiteral("Address")), "lbladdress");
    serial->addWidget(lbladdress, 2, 1);
    TDBnumaddress_ = named(new NumberField, "TDBnumaddress");
    TDBnumaddress_->setProperty("ctlKind", QStringLiteral("TDBNumber"));
    TDBnumaddress_->setRange(0, 255);
    TDBnumaddress_->setDecimals(0);
    lbladdress->setBuddy(TDBnumaddress_);
    serial->addWidget(TDBnumaddress_, 3, 1);
    chkinfrared_ = named(new QCheckBox(QStringLiteral("&Infrared")), "chkinfrared");
    // Hidden unless debug mode is on, but still filled from the settings and written back by OK,
    // so a hidden box keeps the stored value.
    chkinfrared_->setVisible(false);
    serial->addWidget(chkinfrared_, 4, 1);
    serial->setRowStretch(5, 1); // the controls beside the list stay together at its top
    connect(TDBnumaddress_, &NumberField::valueChecked, this, &frmconfig::TDBnumaddress_Change);

    // Page 1: language and wording.
    fraconf_[1] = named(new QGroupBox(QStringLiteral("Language"), this), "fraconf", 1);
    auto *language = new QVBoxLayout(fraconf_[1]);
    language->addWidget(
        named(new QLabel(QStringLiteral("Available languages")), "lbllanguages"));
    lstlang_ = named(new QListWidget, "lstlang");
    language->addWidget(lstlang_);
    auto *wording = new QHBoxLayout;
    optClientType_[0] = named(new QRadioButton(QStringLiteral("HVAC")), "optClientType", 0);
    optClientType_[1] = named(new QRadioButton(QStringLiteral("Industry")), "optClientType", 1);
    wording->addWidget(optClientType_[0]);
    wording->addWidget(optClientType_[1]);
    language->addLayout(wording);
    // A double click on a language counts as pressing OK; the lambda drops the item argument that
    // cmdOK_Click does not take.
    connect(lstlang_, &QListWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });

    // Page 2: options.
    fraconf_[2] = named(new QGroupBox(QStringLiteral("Options"), this), "fraconf", 2);
    auto *options = new QVBoxLayout(fraconf_[2]);
    cmdclearall_ = named(new QPushButton(QStringLiteral("Clear &all data")), "cmdclearall");
    options->addWidget(cmdclearall_);
    connect(cmdclearall_, &QPushButton::clicked, this, &frmconfig::cmdclearall_Click);

    for (QGroupBox *page : fraconf_)
        layout->addWidget(page);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK_ = named(new QPushButton(QStringLiteral("&OK")), "cmdOK");
    cmdCancel_ = named(new QPushButton(QStringLiteral("&Cancel")), "cmdCancel");
    cmdOK_->setDefault(true);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    layout->addLayout(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, &frmconfig::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmconfig::cmdCancel_Click);

    Windows::track(this);

    // Form_Load.
    chkinfrared_->setVisible(gDebugMode);
    SetNumberSeparators(this);
    showSerialSettings();
    // With a single language the list stays empty (1 - 1 is not above 0), and OK then leaves the
    // language alone. Rows are added in index order, so a row number is also the language index.
    if (gLM && gLM->LanguageCount() - 1 > 0) {
        for (int i = 0; i < gLM->LanguageCount(); ++i)
            lstlang_->addItem(gLM->Language(i));
        lstlang_->setCurrentRow(gLM->LanguageIndex());
    }
    // Any readable number other than 0 selects Industry. "0", a missing entry or text that is no
    // number selects HVAC.
    bool ok = false;
    const double client = localeNumber(platform::settings::read(QStringLiteral("Options"),
                                                                QStringLiteral("ClientType"),
                                                                QStringLiteral("0")),
                                       &ok);
    (ok && client != 0.0 ? optClientType_[1] : optClientType_[0])->setChecked(true);
    TranslateForm(this);
    // Comes after the translation so that the dialog is sized to the translated texts.
    showPage();
}

frmconfig::~frmconfig() = default;

void frmconfig::translate() {}

QWidget *frmconfig::page(int index) const
{
    // A mode outside 0 to 2 gives nullptr, and showPage then leaves all three pages hidden.
    return index >= 0 && index < 3 ? fraconf_[index] : nullptr;
}

void frmconfig::showPage()
{
    for (QGroupBox *p : fraconf_)
        p->setVisible(false);
    if (QWidget *p = page(g_mode))
        p->setVisible(true);
    adjustSize();
}

void frmconfig::showSerialSettings()
{
    const LinkSettings &s = CurrentLinkSettings();
    // Port 1 is row 0. A port outside 1 to 9 matches no row, so nothing is selected here.
    lstport_->setCurrentRow(s.serialPort - 1);
    // A rate missing from the list gives index -1, which clears the box; OK then keeps the stored
    // rate.
    cbobaud_->setCurrentIndex(cbobaud_->findText(s.baudRate, Qt::MatchExactly));
    TDBnumaddress_->setValue(s.address);
    chkinfrared_->setChecked(s.infrared);
}

void frmconfig::TDBnumaddress_Change()
{
    ClampNumberInput(TDBnumaddress_);
}

bool frmconfig::addressAccepted(quint8 *address)
{
    // Only what the field says as it stands: no text read as 0, no
    // fraction cut off.
    if (const auto a = LinkAddressFromText(TDBnumaddress_->text())) {
        *address = *a;
        return true;
    }
    ShowErrorMsg(T(QStringLiteral("msg_AddressRange"),
                   QStringLiteral("The address must be a whole number from 0 to 255")));
    // The refused text is selected so that the next typing replaces it. *address has not been
    // written on this path.
    TDBnumaddress_->setFocus();
    TDBnumaddress_->selectAll();
    return false;
}

void frmconfig::cmdOK_Click()
{
    // A refused address returns normally from the lambda, so guarded reports success; this
    // separate flag is what keeps the dialog open.
    bool refused = false;
    const bool done = guarded(kCmdOKClick, [this, &refused] {
        if (g_mode == 0) {
            quint8 address = 0;
            if (!addressAccepted(&address)) {
                refused = true; // the dialog stays, nothing is stored
                return;
            }
            // A reference to the run's own settings: the static getters see each change at once,
            // before the save. The address is checked first so that a refusal changes none of
            // them.
            LinkSettings &s = CurrentLinkSettings();
            // Nothing selected keeps what the run had.
            if (lstport_->currentRow() >= 0)
                s.serialPort = qint16(lstport_->currentRow() + 1);
            if (cbobaud_->currentIndex() >= 0)
                s.baudRate = cbobaud_->currentText();
            s.address = address;
            s.infrared = chkinfrared_->isChecked();
            SaveLinkSettings(s);
        } else if (g_mode == 1) {
            // Without a selection the language stays as it is; no "-1" is stored.
            if (gLM && lstlang_->currentRow() >= 0)
                gLM->setLanguageIndex(lstlang_->currentRow());
            // The language and this wording must be set before the forms are translated below,
            // since the open windows are redone from them.
            gClientType = optClientType_[0]->isChecked() ? 0 : 1;
            InstallQtTranslations();
            TranslateAllForms();
            platform::settings::write(QStringLiteral("Options"), QStringLiteral("ClientType"),
                                      QString::number(gClientType));
            // Read back from gLM because the list may have no selection; without gLM, 0 is stored.
            const int language = gLM ? gLM->LanguageIndex() : 0;
            SaveLanguageIndex(language);
            // Industry: the groups grid goes; a language other than
            // Italian: the Italian groups grid too.
            if (gClientType == 1) {
                // The old state is taken before the flag is cleared. The stored flag is written as
                // 0 in any case, but listeners are told only if the grid was on.
                const bool shown = gGroupsXShowed == 1;
                gGroupsXShowed = 0;
                StoreViewFlag(QStringLiteral("GroupsXShowed"), 0);
                if (shown)
                    notices().viewFlagChanged.notify(ViewFlag::GroupsX);
            }
            // Index 1 is Italian. With Industry and index 1, the first grid is switched off and
            // this one stays; with HVAC and index 0, only this one goes.
            if (language != 1 && gGroupsItaShowed == 1) {
                gGroupsItaShowed = 0;
                StoreViewFlag(QStringLiteral("GroupsItaShowed"), 0);
                notices().viewFlagChanged.notify(ViewFlag::GroupsIta);
            }
        }
    });
    if (done && !refused)
        accept();
}

void frmconfig::cmdCancel_Click()
{
    reject();
}

void frmconfig::cmdclearall_Click()
{
    // The result is ignored: the dialog stays open whether the command succeeds or fails, and a
    // later Cancel does not undo it.
    guarded(kCmdclearallClick, [] { RunClearAllCommand(ClearAllCommand::Options); });
}
