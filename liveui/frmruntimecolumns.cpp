/*
 * A modal dialog with two checkable parameter lists, one for the chart and one for the measures
 * grid. Both are filled from live::FillParamList when the dialog is built, and the user's checks
 * stay in the list widgets until Save. Saving asks for the choices afresh, lays the checks over
 * them by position and hands them to the live functions that store them. The dialog closes as
 * accepted only when both lists went through.
 */
#include "liveui/frmruntimecolumns.h"

#include "core/errors.h"
#include "core/translate.h"
#include "platform/dialogs.h"
#include "ui/formutils.h"
#include "ui/windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using live::ParamChoice;

namespace {

// Where an item keeps its tag (the middle of its keys in Settings.ini).
constexpr int kTagRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

QListWidget *paramList(const char *name)
{
    auto *list = named(new QListWidget, name);
    // Parameter names are translated when the list is filled, not by the
    // window walk.
    list->setProperty("ctlKind", QStringLiteral("ParameterList"));
    return list;
}

} // namespace

frmRuntimeColumns::frmRuntimeColumns(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRuntimeColumns"));
    setWindowTitle(QStringLiteral("Select Parameters"));
    setModal(true);
    auto *layout = new QGridLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Chart Columns")), "lblChart"), 0, 0);
    layout->addWidget(named(new QLabel(QStringLiteral("Measures Columns")), "lblMeas"), 0, 1);
    lstcolumnsinf_ = paramList("lstcolumnsinf");
    lstcolumnsmeas_ = paramList("lstcolumnsmeas");
    layout->addWidget(lstcolumnsinf_, 1, 0);
    layout->addWidget(lstcolumnsmeas_, 1, 1);
    auto *save = named(new QPushButton(QStringLiteral("Save")), "cmdSave");
    layout->addWidget(save, 2, 1, Qt::AlignRight);
    connect(save, &QPushButton::clicked, this, &frmRuntimeColumns::cmdSave_Click);
    resize(520, 480);
    Windows::track(this);

    // Form_Load.
    FillParamList(lstcolumnsinf_, true);
    FillParamList(lstcolumnsmeas_, false);
    TranslateForm(this);
}

void frmRuntimeColumns::translate()
{
    // The lists are not filled again here, so checks not yet saved survive a change of language.
    gErr = ErrRecord();
}

void frmRuntimeColumns::FillParamList(QListWidget *list, bool chart)
{
    list->clear();
    // The live:: is needed: inside the class the bare name finds this method, which takes other
    // arguments.
    for (const ParamChoice &c : live::FillParamList(chart)) {
        auto *item = new QListWidgetItem(c.text, list);
        item->setData(kTagRole, c.tag);
        item->setData(kKeyRole, c.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
    }
}

QVector<ParamChoice> frmRuntimeColumns::choicesOf(const QListWidget *list, bool chart)
{
    // The items stand in the order of the measure table, as the lists give
    // them; only the checks are the user's.
    QVector<ParamChoice> choices = live::FillParamList(chart);
    // Item i belongs to choice i, so the lists must never be sorted or filtered. The shorter
    // length ends the loop: with 12 choices and 10 items, choices 10 and 11 keep the check they
    // came with.
    for (int i = 0; i < choices.size() && i < list->count(); ++i)
        choices[i].checked = list->item(i)->checkState() == Qt::Checked;
    return choices;
}

QVector<ParamChoice> frmRuntimeColumns::chartChoices() const
{
    return choicesOf(lstcolumnsinf_, true);
}

QVector<ParamChoice> frmRuntimeColumns::measChoices() const
{
    return choicesOf(lstcolumnsmeas_, false);
}

// Changes the check on screen only; cmdSave_Click stores it. A tag not in the list changes
// nothing.
void frmRuntimeColumns::setChecked(bool chart, const QString &tag, bool checked)
{
    QListWidget *list = chart ? lstcolumnsinf_ : lstcolumnsmeas_;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(kTagRole).toString() == tag)
            list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void frmRuntimeColumns::cmdSave_Click()
{
    try {
        // The chart goes first because it can be refused: the measures columns are then not saved,
        // and the dialog stays open with its checks for the user to correct.
        if (!live::SaveChartColumns(chartChoices())) {
            platform::showMessage(T(QStringLiteral("msg_toomanyparameter"),
                                    QStringLiteral("You have selected too many parameters, You can "
                                                   "select max 8 parameters.")));
            return;
        }
        live::SaveMeasColumns(measChoices());
    } catch (...) {
        // An exception from either save ends here, reported and with the dialog still open.
        gErr = GetErrorInfo(std::current_exception(), QStringLiteral("Private Sub cmdSave_Click"));
        sendErrorMessagge(QString());
        return;
    }
    accept();
}
