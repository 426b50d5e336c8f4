/*
 * Stands in for the platform's dialogs and document opener by registering the object itself in its
 * constructor and registering null in its destructor. Requests from the program are appended to a
 * record, then answered from a first-in, first-out queue for that kind of dialog. Failures are
 * reported without stopping the test, so the program still gets a reply. As the destructors do not
 * bring back an earlier service, two objects of one class should not overlap.
 */
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs()
{
    platform::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    platform::setDialogs(nullptr);
    EXPECT_TRUE(answers_.isEmpty()) << answers_.size() << " expected message box(es) not shown";
    EXPECT_TRUE(openNames_.isEmpty()) << "expected open dialog not shown";
    EXPECT_TRUE(saveNames_.isEmpty()) << "expected save dialog not shown";
    EXPECT_TRUE(inputs_.isEmpty()) << "expected input box not shown";
}

void ScriptedDialogs::expectMessage(platform::Answer answer, const QString &textContains)
{
    answers_.enqueue({answer, textContains});
}

void ScriptedDialogs::expectOpenFile(const QString &fileName)
{
    openNames_.enqueue(fileName);
}

void ScriptedDialogs::expectSaveFile(const QString &fileName)
{
    saveNames_.enqueue(fileName);
}

void ScriptedDialogs::expectInput(const std::optional<QString> &text)
{
    inputs_.enqueue(text);
}

std::optional<QString> ScriptedDialogs::inputText(const platform::InputRequest &request)
{
    inputRequests_.append(request);
    if (inputs_.isEmpty()) {
        ADD_FAILURE() << "unexpected input box: " << request.prompt.toStdString();
        return std::nullopt;
    }
    return inputs_.dequeue();
}

platform::Answer ScriptedDialogs::message(const platform::MessageRequest &request)
{
    // Recorded before the queue is checked, so an unexpected box appears in messages() and texts()
    // too.
    messages_.append(request);
    if (answers_.isEmpty()) {
        ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
        // The code under test needs a reply to go on: a Yes/No box gets its own default, other
        // boxes Ok.
        return request.buttons == platform::Buttons::YesNo ? request.defaultAnswer
                                                           : platform::Answer::Ok;
    }
    const Expected e = answers_.dequeue();
    if (!e.contains.isEmpty()) {
        // A wrong text fails the test, but the queued answer is used up and returned all the same.
        EXPECT_TRUE(request.text.contains(e.contains))
            << "message box \"" << request.text.toStdString() << "\" lacks \""
            << e.contains.toStdString() << "\"";
    }
    return e.answer;
}

QString ScriptedDialogs::openFileName(const platform::FileRequest &request)
{
    files_.append(request);
    if (openNames_.isEmpty()) {
        ADD_FAILURE() << "unexpected open dialog: " << request.title.toStdString();
        return QString();
    }
    return openNames_.dequeue();
}

QString ScriptedDialogs::saveFileName(const platform::FileRequest &request)
{
    // Open and save requests share one list, which keeps the order in which they came.
    files_.append(request);
    if (saveNames_.isEmpty()) {
        ADD_FAILURE() << "unexpected save dialog: " << request.title.toStdString();
        return QString();
    }
    return saveNames_.dequeue();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto &m : messages_)
        out << m.text;
    return out;
}

void ScriptedDialogs::clear()
{
    // Only the records go; answers still queued stay valid and are still checked by the
    // destructor.
    messages_.clear();
    files_.clear();
    inputRequests_.clear();
}

RecordingDocuments::RecordingDocuments()
{
    platform::setDocuments(this);
}

RecordingDocuments::~RecordingDocuments()
{
    platform::setDocuments(nullptr);
}

platform::OpenOutcome RecordingDocuments::open(const QString &path)
{
    opened << path;
    // The test may set outcome beforehand; openWith() ignores it and reports success.
    return outcome;
}

bool RecordingDocuments::openWith(const QString &path)
{
    openedWith << path;
    return true;
}
