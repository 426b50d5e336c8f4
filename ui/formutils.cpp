#include "ui/formutils.h"
#include "core/errors.h"
#include "core/language.h"
#include "core/utils.h"
#include "ui/numberfield.h"
#include "ui/workarea.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Whether the window offers the public translate() of the program's windows.
bool offersTranslate(const QWidget *window)
{
    return window->metaObject()->indexOfMethod("translate()") >= 0;
}

void callTranslate(QWidget *window)
{
    QMetaObject::invokeMethod(window, "translate", Qt::DirectConnection);
}

bool isProgramWindow(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("frm"));
}

} // namespace

QList<QWidget *> LoadedForms()
{
    QList<QWidget *> tops;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isProgramWindow(w))
            tops << w;
    std::sort(tops.begin(), tops.end(), [](const QWidget *a, const QWidget *b) {
        return a->objectName() < b->objectName();
    });
    QList<QWidget *> forms;
    for (QWidget *top : tops) {
        forms << top;
        for (QMdiArea *area : top->findChildren<QMdiArea *>())
            for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
                if (QWidget *child = sub->widget(); child && isProgramWindow(child))
                    forms << child;
    }
    return forms;
}

void TranslateForm(QWidget *window)
{
    if (!window || !gLM)
        return;
    gLM->Translate(window, QString());
    if (!offersTranslate(window))
        raiseError(438, QStringLiteral("Object doesn't support this property or method"));
    callTranslate(window);
}

void TranslateAllForms()
{
    if (!gLM)
        return;
    const QList<QWidget *> forms = LoadedForms();
    QList<QObject *> members;
    for (QWidget *w : forms)
        members << w;
    gLM->TranslateCollection(members, QString());
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : forms)
        windows << w;
    for (const QPointer<QWidget> &w : windows)
        if (w && offersTranslate(w))
            callTranslate(w);
}

void SetNumberSeparators(QWidget *window)
{
    if (!window)
        return;
    for (NumberField *field : window->findChildren<NumberField *>()) {
        // A blank first keeps the two separators apart while they change.
        field->setSepDecimal(QStringLiteral(" "));
        field->setSepThousand(GetThousandSeparator());
        field->setSepDecimal(GetDecimalSeparator());
    }
    // Qt's own spin boxes take their separators from their locale.
    for (QAbstractSpinBox *spin : window->findChildren<QAbstractSpinBox *>())
        spin->setLocale(QLocale());
}

void ClampNumberInput(NumberField *field)
{
    if (!field || field->isEmptyValue())
        return;
    if (field->value() > field->maximum())
        field->setValue(field->maximum());
    if (field->value() < field->minimum())
        field->setValue(field->minimum());
}

void FitToMdiClient(QWidget *child)
{
    if (!child)
        return;
    QWidget *frame = child->parentWidget();
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!sub || !area)
        return;
    sub->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
}

void GrowToFit(QWidget *window)
{
    if (!window)
        return;
    if (QLayout *layout = window->layout())
        layout->activate();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize preferred = window->sizeHint().expandedTo(least);
    QWidget *outer = window;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        outer = sub;
    // The frame around the window: its title bar and borders.
    const QMargins margins = outer == window ? QMargins() : outer->contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // A side too short for what the window needs takes its preferred
    // length; one long enough stays.
    const QSize inner = outer->size() - frame;
    const QSize grown(inner.width() < least.width() ? preferred.width() : inner.width(),
                      inner.height() < least.height() ? preferred.height() : inner.height());
    if (grown != inner)
        outer->resize(grown + frame);
    KeepInWorkArea(window);
}

void SetTopMost(QWidget *window, QWidget *opener)
{
    if (!window)
        return;
    QWidget *top = window->window();
    // Never above the windows of other programs: an old hint to stay on top
    // goes.
    const bool visible = top->isVisible();
    if (top->windowFlags() & Qt::WindowStaysOnTopHint) {
        top->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (visible)
            top->show(); // changing the flags hides a shown window
    }
    // A window of its own that belongs to a window of the program already
    // (a tool window of its parent's) stays in front of that one.
    if (top->parentWidget())
        return;
    QWidget *host = opener ? opener->window() : nullptr;
    if (!host)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMDI") && w->isVisible())
                host = w;
    if (!host || host == top)
        return;
    // The desktop reads the window it belongs to when it is shown.
    if (visible)
        top->hide();
    KeepInFrontOf(top, host);
    if (visible)
        top->show();
}

void KeepInFrontOf(QWidget *window, QWidget *opener)
{
    if (!window || !window->isWindow())
        return;
    // Window managers keep a window above the one it belongs to only when it
    // is of a dialog's kind; Qt tells them which window that is only then.
    if (window->windowType() != Qt::Dialog) {
        const bool visible = window->isVisible();
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        if (visible)
            window->show(); // changing the flags hides a shown window
    }
    QWidget *host = opener ? opener->window() : nullptr;
    if (!host || host == window || !host->windowHandle())
        return;
    window->winId(); // its window handle, made now
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(host->windowHandle());
}

void CloseWithKeys(QWidget *window)
{
    if (!window)
        return;
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

void CentreOver(QWidget *window, QWidget *over)
{
    if (!window)
        return;
    QWidget *host = over ? over->window() : nullptr;
    QScreen *screen = host ? host->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect around = host && host->isVisible() ? host->frameGeometry() : area;
    QRect r(QPoint(), window->frameGeometry().size());
    r.moveCenter(around.center());
    // Wholly on the screen, its top left corner first.
    if (area.isValid()) {
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    }
    window->move(r.topLeft());
}
