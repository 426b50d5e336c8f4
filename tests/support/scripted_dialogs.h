#pragma once

#include "platform/dialogs.h"
#include "platform/documents.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// A dialog service for tests: installs itself for its lifetime, records every
// box and file dialog shown, and answers from queues the test fills. A box or
// dialog with no answer queued is a test failure; so is an answer left over.
class ScriptedDialogs : public platform::DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // The next message box gets this answer; when a text is given, the box
    // must contain it.
    void expectMessage(platform::Answer answer, const QString &textContains = QString());
    // The next open or save dialog gives this file name ("" for a cancel).
    void expectOpenFile(const QString &fileName);
    void expectSaveFile(const QString &fileName);
    // The next input box gives this text (nothing for a cancel).
    void expectInput(const std::optional<QString> &text);

    platform::Answer message(const platform::MessageRequest &request) override;
    QString openFileName(const platform::FileRequest &request) override;
    QString saveFileName(const platform::FileRequest &request) override;
    std::optional<QString> inputText(const platform::InputRequest &request) override;

    const QList<platform::MessageRequest> &messages() const { return messages_; }
    const QList<platform::FileRequest> &fileRequests() const { return files_; }
    const QList<platform::InputRequest> &inputRequests() const { return inputRequests_; }
    // The texts of the boxes shown so far.
    QStringList texts() const;
    void clear();

private:
    struct Expected {
        platform::Answer answer;
        QString contains;
    };
    QQueue<Expected> answers_;
    QQueue<QString> openNames_;
    QQueue<QString> saveNames_;
    QQueue<std::optional<QString>> inputs_;
    QList<platform::MessageRequest> messages_;
    QList<platform::FileRequest> files_;
    QList<platform::InputRequest> inputRequests_;
};

// Records the documents the program asked to open.
class RecordingDocuments : public platform::DocumentOpener {
public:
    RecordingDocuments();
    ~RecordingDocuments() override;
    platform::OpenOutcome outcome = platform::OpenOutcome::Opened;
    QStringList opened;
    QStringList openedWith;
    platform::OpenOutcome open(const QString &path) override;
    bool openWith(const QString &path) override;
};
