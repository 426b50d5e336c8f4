#include "browser/frmimportstatus.h"
#include "ui/formutils.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

frmImportStatus::frmImportStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportStatus"));
    setWindowTitle(QStringLiteral("Form1"));
    txtImportStatus_ = new QPlainTextEdit(this);
    txtImportStatus_->setObjectName(QStringLiteral("txtImportStatus"));
    txtImportStatus_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtImportStatus_->setReadOnly(true);
    txtImportStatus_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtImportStatus_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtImportStatus_);
    resize(600, 400);
    TranslateForm(this);
}

void frmImportStatus::setLog(const QString &log)
{
    log_ = log;
    QString shown = log;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txtImportStatus_->setPlainText(shown);
}

QString frmImportStatus::log() const
{
    return log_;
}

void frmImportStatus::showLog(const QString &log, QWidget *parent)
{
    frmImportStatus window(parent);
    window.setLog(log);
    window.exec();
}

QString frmImportStatus::shownText() const
{
    return txtImportStatus_->toPlainText();
}
