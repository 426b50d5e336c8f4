#include "platform/dialogs.h"
#include "platform/fileicons.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWindow>

namespace platform {

namespace {

DialogService *g_service = nullptr;

QtDialogService &qtService()
{
    static QtDialogService service;
    return service;
}

// Whether a window is one the user works in, which boxes can belong to:
// shown, and neither a menu, a tool tip, a splash picture nor a window
// that shows itself without taking the keys (a progress bar).
bool isWorkWindow(const QWidget *w)
{
    if (!w || !w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Tool:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// The windows the user worked in, the latest first: each window of the
// program the desktop made active, and each it showed to be worked in
// (before the desktop has made it active). A box that comes while none of
// them is active (the user works in another program, or a dialog has just
// closed and the desktop has not yet made its window active again)
// belongs to the latest still shown.
class WorkedIn : public QObject {
public:
    // The one of the application (nullptr without a widget application).
    static WorkedIn *instance()
    {
        static QPointer<WorkedIn> windows;
        if (!windows && qobject_cast<QApplication *>(QCoreApplication::instance()))
            windows = new WorkedIn(QCoreApplication::instance());
        return windows;
    }
    QWidget *latestShown() const
    {
        for (const QPointer<QWidget> &w : windows_)
            if (isWorkWindow(w))
                return w;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            note(static_cast<QWidget *>(watched));
        return false;
    }

private:
    explicit WorkedIn(QObject *app) : QObject(app)
    {
        app->installEventFilter(this);
        auto *gui = qobject_cast<QGuiApplication *>(app);
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (!focus)
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowHandle() == focus)
                    note(w);
        });
    }
    void note(QWidget *w)
    {
        if (!isWorkWindow(w))
            return;
        windows_.removeIf([w](const QPointer<QWidget> &p) { return !p || p == w; });
        windows_.prepend(w);
        constexpr int kKept = 16;
        if (windows_.size() > kKept)
            windows_.resize(kKept);
    }

    QList<QPointer<QWidget>> windows_;
};

void followWorkWindows()
{
    WorkedIn::instance();
}
Q_COREAPP_STARTUP_FUNCTION(followWorkWindows)

// A shown window of the program that belongs to `window` and stands in
// front of it (its transient child), enabled; nullptr when none.
QWidget *enabledWindowInFrontOf(const QWidget *window)
{
    if (!window->windowHandle())
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->isEnabled() && w->windowHandle()
            && w->windowHandle()->transientParent() == window->windowHandle())
            return w;
    return nullptr;
}

QString titleOrProgram(const QString &title)
{
    return title.isEmpty() ? programTitle() : title;
}

} // namespace

// The modal dialog the user is in, else the active window, else the window
// the user worked in last (the active one may be none for a moment, right
// after a dialog closed). A window that another window keeps disabled (the
// main frame under the transfer window) hands it on to that window, which
// stands in front of it and could hide it.
QWidget *dialogParent()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!isWorkWindow(w))
        w = QApplication::activeWindow();
    if (!isWorkWindow(w))
        w = WorkedIn::instance() ? WorkedIn::instance()->latestShown() : nullptr;
    for (int depth = 0; w && !w->isEnabled() && depth < 8; ++depth) {
        QWidget *front = enabledWindowInFrontOf(w);
        if (!front)
            break;
        w = front;
    }
    return w;
}

DialogService &dialogs()
{
    return g_service ? *g_service : qtService();
}

void setDialogs(DialogService *service)
{
    g_service = service;
}

Answer showMessage(const QString &text, Icon icon, Buttons buttons, Answer defaultAnswer,
                   const QString &title)
{
    MessageRequest request;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultAnswer = defaultAnswer;
    return dialogs().message(request);
}

QString qtFilterText(const QList<FileFilter> &filters)
{
    QStringList parts;
    for (const FileFilter &f : filters) {
        QString patterns = f.Pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the parentheses; keep the description
        // as shown and add the patterns when it has none of its own.
        if (f.Description.contains(QLatin1Char('(')))
            parts << f.Description;
        else
            parts << QStringLiteral("%1 (%2)").arg(f.Description, patterns);
    }
    return parts.join(QStringLiteral(";;"));
}

Answer QtDialogService::message(const MessageRequest &request)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOrProgram(request.title));
    box.setText(request.text);
    switch (request.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (request.buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.defaultAnswer == Answer::Yes ? QMessageBox::Yes
                                                                  : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

namespace {

// The file dialog of the program: a typed name that holds a double quote is
// refused where it is typed (see FileRequest). It lists files with types and
// icons told by their names (platform/fileicons.h), never by their content:
// the folder it shows may be the program folder, with the database files
// the engine has open. The provider comes before the dialog goes into any
// folder: what it lists is filled in by the window's events, which run
// only once the dialog is shown.
class FileNameDialog : public QFileDialog {
public:
    FileNameDialog(QWidget *parent, const FileRequest &request)
        : QFileDialog(parent), refusal_(request.quoteRefusal)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setIconProvider(fileIconsByName());
        if (refusal_.isEmpty())
            refusal_ = QStringLiteral("A file name cannot hold a double quote (\")");
    }

protected:
    void accept() override
    {
        // The dialog's own name field (its native form, if any, has none).
        const auto *typed = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (typed && typed->text().contains(QLatin1Char('"'))) {
            QMessageBox box(QMessageBox::Warning, titleOrProgram(windowTitle()), refusal_,
                            QMessageBox::Ok, this);
            box.exec();
            return;
        }
        QFileDialog::accept();
    }

private:
    QString refusal_;
};

} // namespace

static void prepare(QFileDialog &dialog, const FileRequest &request)
{
    dialog.setWindowTitle(request.title);
    dialog.setNameFilter(qtFilterText(request.filters));
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

QString QtDialogService::openFileName(const FileRequest &request)
{
    FileNameDialog dialog(dialogParent(), request);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::saveFileName(const FileRequest &request)
{
    FileNameDialog dialog(dialogParent(), request);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks about overwriting itself where it matters.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DialogService::inputText(const InputRequest &)
{
    return std::nullopt;
}

std::optional<QString> QtDialogService::inputText(const InputRequest &request)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(titleOrProgram(request.title));
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace platform
