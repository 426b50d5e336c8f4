/*
 * Shows errors, closes and raises child windows and matches field names; outer() finds the frame
 * that must be closed or raised with a window.
 */
#include "browser/childwindow.h"

#include "core/errors.h"

#include <QMdiSubWindow>
#include <QWidget>

void ReportFailure(const QString &procedure)
{
    // Needs a catch block around the call, where there is a current exception to read.
    gErr = GetErrorInfo(std::current_exception(), procedure);
    sendErrorMessagge(QString());
}

namespace {

QWidget *outer(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

} // namespace

void CloseChildWindow(QWidget *window)
{
    if (window)
        outer(window)->close();
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    QWidget *shown = outer(window);
    shown->show();
    shown->raise();
    // The frame is shown and raised, but the window inside it takes the focus.
    window->activateWindow();
    window->setFocus();
}

bool IsField(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool IsAnyField(const QString &field, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (IsField(field, n))
            return true;
    return false;
}
