#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace platform {

enum class Icon { None, Critical, Exclamation, Information, Question };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// One message box: what it says, its icon, its buttons and which button has
// the focus when it opens. An empty title stands for the program's title.
struct MessageRequest {
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
};

// One entry of a file dialog's filter list.
struct FileFilter {
    QString Pattern;     // "*.csv"
    QString Description; // "CSV File (*.csv)"
};

// An open or save file dialog. A cancel gives an empty file name.
//
// A typed name that holds a double quote is refused in the dialog with a
// message, which stays open: the desktop's dialog would read such a text
// as a list of names ("a" "b") and give another file, even one in another
// folder.
struct FileRequest {
    QString title;
    QList<FileFilter> filters;
    QString defaultExtension; // without the dot, e.g. "csv"
    QString initialFolder;
    QString fileName;
    // The message of a refused name, in the user's language; empty: an
    // English one.
    QString quoteRefusal;
};

// A one-line text input box: a prompt and the text it starts with. An empty
// title stands for the program's title.
struct InputRequest {
    QString title;
    QString prompt;
    QString defaultText;
};

// The dialogs the program shows. Windows and routines never open a modal box
// themselves: they ask the current service, which tests replace with a
// scripted one.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual Answer message(const MessageRequest &request) = 0;
    virtual QString openFileName(const FileRequest &request) = 0;
    virtual QString saveFileName(const FileRequest &request) = 0;
    // The text typed, nothing when the user cancelled. A service without
    // input boxes answers as if cancelled.
    virtual std::optional<QString> inputText(const InputRequest &request);
};

// The desktop implementation on Qt's dialogs.
class QtDialogService : public DialogService {
public:
    Answer message(const MessageRequest &request) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    std::optional<QString> inputText(const InputRequest &request) override;
};

// The window a dialog or a window of its own shown now belongs to, which the
// desktop keeps it in front of and centres it over: the window the user
// works in, also right after another dialog closed (when no window is
// active for a moment). nullptr while no window of the program is shown.
QWidget *dialogParent();

// The current service: the Qt one unless a test installed another.
DialogService &dialogs();
// Installs a service (not owned); nullptr restores the Qt one.
void setDialogs(DialogService *service);

// Convenience: one box through the current service.
Answer showMessage(const QString &text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
                   Answer defaultAnswer = Answer::Ok, const QString &title = QString());

// The filter text of a Qt file dialog for a list of filters.
QString qtFilterText(const QList<FileFilter> &filters);

} // namespace platform
