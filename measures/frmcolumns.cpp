#include "measures/frmcolumns.h"

#include "core/errors.h"
#include "core/params.h"
#include "core/translate.h"
#include "measures/frmmeasures.h"
#include "ui/datagrid.h"
#include "ui/formutils.h"
#include "ui/gridlayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The item's grid column: the number after "#" of its key.
int columnOfItem(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toString().mid(1).toInt();
}

// The parameter code of a column bound to "param:<code>"; -1 for another field.
int codeOfField(const QString &field)
{
    if (!field.startsWith(QLatin1String("param:")))
        return -1;
    bool ok = false;
    const int code = field.mid(6).toInt(&ok);
    return ok ? code : -1;
}

} // namespace

frmcolumns::frmcolumns(frmMeasures *measures) : QDialog(measures), measures_(measures)
{
    setObjectName(QStringLiteral("frmcolumns"));
    setWindowTitle(QStringLiteral("Show/Hide columns"));
    setModal(true);
    lstcolumnssup_ = named(new QListWidget(this), "lstcolumnssup");
    lstcolumnsita_ = named(new QListWidget(this), "lstcolumnsita");
    lstcolumnsinf_ = named(new QListWidget(this), "lstcolumnsinf");
    chkShowGas_ = named(new QCheckBox(QStringLiteral("Show Gas"), this), "chkShowGas");
    chkShowgasRef_ = named(new QCheckBox(QStringLiteral("Show Gas Ref."), this), "chkShowgasRef");
    chkShowGasEmis_
        = named(new QCheckBox(QStringLiteral("Show Gas emis."), this), "chkShowGasEmis");
    cmdselectall_ = named(new QPushButton(QStringLiteral("&Select all"), this), "cmdselectall");
    cmdOK_ = named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    cmdCancel_ = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");

    auto *lists = new QGridLayout;
    const struct {
        const char *name;
        const char *text;
        QListWidget *list;
    } columns[] = {{"lblupper", "Upper table", lstcolumnssup_},
                   {"lblIta", "Lower table", lstcolumnsita_},
                   {"lbllower", "Lower table", lstcolumnsinf_}};
    for (int i = 0; i < 3; ++i) {
        lists->addWidget(named(new QLabel(QString::fromLatin1(columns[i].text), this),
                               columns[i].name),
                         0, i);
        lists->addWidget(columns[i].list, 1, i);
    }
    auto *side = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{chkShowGas_, chkShowgasRef_,
                                                       chkShowGasEmis_, cmdselectall_})
        side->addWidget(w);
    side->addStretch(1);
    side->addWidget(cmdOK_);
    side->addWidget(cmdCancel_);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(side);
    resize(720, 420);
    cmdOK_->setDefault(true);

    // The window is translated before its lists are filled: the items are
    // the grids' captions, already in the user's language.
    TranslateForm(this);
    refText_ = T(QStringLiteral("ref"), QStringLiteral("REF."));
    fillColumnList(lstcolumnsita_, measures_->groupsItaGrid());
    fillColumnList(lstcolumnssup_, measures_->groupsXGrid());
    fillColumnList(lstcolumnsinf_, measures_->measuresGrid());
    updateGroupBoxes();

    // The user's turn of a box switches its group, whatever turns it (a
    // click, Space, a screen reader's toggle); the boxes set by the program
    // (updateGroupBoxes) leave the items alone.
    connect(chkShowGas_, &QCheckBox::toggled, this,
            [this](bool on) { checkGroup(Group::Gas, on); });
    connect(chkShowgasRef_, &QCheckBox::toggled, this,
            [this](bool on) { checkGroup(Group::Referred, on); });
    connect(chkShowGasEmis_, &QCheckBox::toggled, this,
            [this](bool on) { checkGroup(Group::Emission, on); });
    connect(lstcolumnsinf_, &QListWidget::itemChanged, this, [this] {
        if (!updatingBoxes_)
            updateGroupBoxes();
    });
    connect(cmdselectall_, &QPushButton::clicked, this, &frmcolumns::selectAllItems);
    connect(cmdOK_, &QPushButton::clicked, this, &frmcolumns::applyAndClose);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void frmcolumns::fillColumnList(QListWidget *list, DataGrid *grid)
{
    list->clear();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->tag(c) == QLatin1String("NEVER"))
            continue;
        auto *item = new QListWidgetItem(grid->caption(c), list);
        item->setData(Qt::UserRole, ColumnKey(c));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(grid->isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
    }
    // Wide enough for its longest entry with its check box, in the list's
    // own font, and for the scroll bar beside it: no caption is cut, in any
    // language. The window grows with it (within the screen).
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
}

bool frmcolumns::inGroup(Group group, QListWidget *list, int row) const
{
    const QListWidgetItem *item = list->item(row);
    const bool referred = item->text().contains(refText_);
    if (group == Group::Referred)
        return referred;
    // The groups are the parameter table's (core/params.h).
    const int code = codeOfField(measures_->measuresGrid()->dataField(columnOfItem(item)));
    if (code < 0 || code > 255)
        return false;
    return group == Group::Gas ? IsGasParameter(quint8(code)) && !referred
                               : IsEmissionParameter(quint8(code));
}

void frmcolumns::checkGroup(Group group, bool checked)
{
    updatingBoxes_ = true;
    for (int r = 0; r < lstcolumnsinf_->count(); ++r)
        if (inGroup(group, lstcolumnsinf_, r))
            lstcolumnsinf_->item(r)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    updatingBoxes_ = false;
    updateGroupBoxes();
}

// A box is checked while at least one item of its group is.
void frmcolumns::updateGroupBoxes()
{
    const struct {
        Group group;
        QCheckBox *box;
    } boxes[] = {{Group::Gas, chkShowGas_},
                 {Group::Referred, chkShowgasRef_},
                 {Group::Emission, chkShowGasEmis_}};
    for (const auto &b : boxes) {
        bool any = false;
        for (int r = 0; r < lstcolumnsinf_->count() && !any; ++r)
            any = inGroup(b.group, lstcolumnsinf_, r)
                  && lstcolumnsinf_->item(r)->checkState() == Qt::Checked;
        const QSignalBlocker quiet(b.box);
        b.box->setChecked(any);
    }
}

void frmcolumns::selectAllItems()
{
    // The checks grid keeps its choice.
    for (QListWidget *list : {lstcolumnssup_, lstcolumnsinf_})
        for (int r = 0; r < list->count(); ++r)
            list->item(r)->setCheckState(Qt::Checked);
}

void frmcolumns::applyColumnList(QListWidget *list, DataGrid *grid)
{
    // Columns without an item ("NEVER") end hidden.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnVisible(c, false);
    for (int r = 0; r < list->count(); ++r) {
        const QListWidgetItem *item = list->item(r);
        const int column = columnOfItem(item);
        if (column < grid->columnCount())
            grid->setColumnVisible(column, item->checkState() == Qt::Checked);
    }
    grid->horizontalScrollBar()->setValue(0);
}

void frmcolumns::applyAndClose()
{
    applyColumnList(lstcolumnssup_, measures_->groupsXGrid());
    applyColumnList(lstcolumnsinf_, measures_->measuresGrid());
    applyColumnList(lstcolumnsita_, measures_->groupsItaGrid());
    try {
        savegridsettings(measures_, 1);
    } catch (...) {
        gErr = GetErrorInfo(std::current_exception(), QStringLiteral("Private Sub cmdOK_Click()"));
        sendErrorMessagge(QString());
    }
    accept();
    measures_->resync();
}
