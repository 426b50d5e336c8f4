#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QToolBar;

// The diagnostic text window: a small window of its own, in front of the
// program's windows (never above other programs') and not modal, that
// shows a text (the live window's diagnostic writes its
// result here) and lets the user save it as a text file, copy it to the
// clipboard or close the window. One instance: instance() gives the loaded
// window or makes it, centred over the window that opens it and kept in
// front of that window. Closing the window (Close, Escape, Ctrl+W) discards
// it and its text.
//
// The text box keeps its lines with "\n" inside; the text goes out (file,
// clipboard) with CR LF line ends, as the diagnostic writes it.
class frmNotePad : public QWidget {
    Q_OBJECT
public:
    explicit frmNotePad(QWidget *parent = nullptr);
    ~frmNotePad() override;

    // The loaded window, or a new one (not shown) over the window of
    // `opener` (any widget of it), or over the screen's middle without one.
    static frmNotePad *instance(QWidget *opener = nullptr);

    // Does nothing: a change of language leaves this window as it is.
    Q_INVOKABLE void translate();

    // The text of the text box with CR LF line ends, and its replacement
    // (CR LF or LF line ends).
    QString noteText() const;
    void setNoteText(const QString &text);
    QPlainTextEdit *txtNote() const { return txtNote_; }

    // Writes every line followed by CR LF, in UTF-8, replacing the file
    // atomically. An existing file is replaced only when the user agrees
    // ("File Already Exist. Do you want to overwrite it ?"); No gives error
    // 354 "Don't Give Message" in gErr. A failure is recorded in gErr with
    // "Private Function WriteTextFile". True when written.
    static bool WriteTextFile(const QString &fileName, const QStringList &lines);
    // Prepares a file dialog: the filter "File (<extension>)" matching
    // <extension>, the file name, the folder and the title "Choose a file
    // name".
    static void SetCdial(platform::FileRequest &dialog, const QString &initialFolder,
                         const QString &fileName, const QString &extension);

    // The toolbar's buttons, by key: btSaveAs, btCopy, btClose; another key
    // does nothing.
    void Toolbar1_ButtonClick(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void btSaveAs_Click();
    void btCopy_Click();
    void Form_Resize();

    QToolBar *Toolbar1_ = nullptr;
    QPlainTextEdit *txtNote_ = nullptr;
};
