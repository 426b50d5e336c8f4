/*
 * A progress bar in a small tool window that appears without taking the focus; the setters pass
 * straight to QProgressBar, which ignores a value outside its range, so the limits must be set
 * before the value.
 */
#include "measures/frmprogress.h"
#include "ui/formutils.h"

#include <QProgressBar>
#include <QVBoxLayout>

frmProgress::frmProgress(QWidget *parent) : QWidget(parent, Qt::Tool), Pbar_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmProgress"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    Pbar_->setObjectName(QStringLiteral("Pbar"));
    Pbar_->setRange(0, 100);
    Pbar_->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Pbar_);
    resize(320, 40);
    SetTopMost(this);
}

void frmProgress::SetMin(int value)
{
    Pbar_->setMinimum(value);
}

void frmProgress::SetMax(int value)
{
    Pbar_->setMaximum(value);
}

void frmProgress::Setvalue(int value)
{
    Pbar_->setValue(value);
}
