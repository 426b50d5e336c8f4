/*
 * Follows an error from a caught exception into an ErrRecord, through the shared gErr, to the
 * message box the user sees, and checks the text, icon and buttons of the boxes. ScriptedDialogs
 * answers in the user's place: a test first queues an answer for each box it expects, then
 * triggers the boxes, then reads back what was shown. gErr is global, so a test that relies on it
 * sets it first.
 */
#include "core/errors.h"
#include "platform/error.h"
#include "tests/support/key_audit.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

ErrRecord recorded(qint32 number, const QString &description, const QString &procedure)
{
    return GetErrorInfo(
        std::make_exception_ptr(platform::Error(number, description, QStringLiteral("Test"))),
        procedure);
}

} // namespace

TEST(ErrorRecord, GetErrorInfoCopiesTheErrorAndTheProcedure)
{
    const ErrRecord r = recorded(3022, "Duplicate key", "Public Sub Main()");
    EXPECT_EQ(r.Number, 3022);
    EXPECT_EQ(r.Description, "Duplicate key");
    EXPECT_EQ(r.Source, "Test");
    EXPECT_EQ(r.Procedure, "Public Sub Main()");

    // With no exception the number is 0, meaning no error, but the procedure is still filled in.
    const ErrRecord none = GetErrorInfo(nullptr, "Public Sub translate()");
    EXPECT_EQ(none.Number, 0);
    EXPECT_EQ(none.Procedure, "Public Sub translate()");

    // An exception of another type carries no number, so the record gets a nonzero one and takes
    // its description from what().
    const ErrRecord other =
        GetErrorInfo(std::make_exception_ptr(std::runtime_error("boom")), "p");
    EXPECT_NE(other.Number, 0);
    EXPECT_EQ(other.Description, "boom");
}

TEST(ErrorRecord, TheEndOfTheProgramIsNoErrorAndTravelsOn)
{
    gErr = ErrRecord();
    // A handler that records whatever it caught, as a window's does.
    const auto handler = [] {
        try {
            throw ProgramEnded{3};
        } catch (...) {
            // GetErrorInfo throws ProgramEnded on from inside this handler, so the assignment
            // never happens and gErr keeps its 0.
            gErr = GetErrorInfo(std::current_exception(), "Private Sub cmdOK_Click()");
        }
    };
    try {
        handler();
        ADD_FAILURE() << "the end of the program was stopped";
    } catch (const ProgramEnded &e) {
        EXPECT_EQ(e.exitCode, 3);
    }
    EXPECT_EQ(gErr.Number, 0) << "nothing recorded";
}

// One row of the table: number 0 leaves gErr empty, and an empty message leaves the text to the
// recorded error.
struct SendCase {
    const char *name;
    qint32 number;
    const char *description;
    const char *message;
    const char *shown; // nullptr: no box
};

class SendErrorMessage : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendErrorMessage, ShowsOneCriticalBoxOrNothingAndClears)
{
    const SendCase c = GetParam();
    // The messages here are free texts, not keys of the program.
    std::optional<KeyAuditPause> noAudit;
    // Held in an optional so that the audit pauses only for rows with a message of their own, and
    // then until the test ends.
    if (*c.message)
        noAudit.emplace();
    ScriptedDialogs dialogs;
    if (c.shown)
        dialogs.expectMessage(Answer::Ok);
    gErr = c.number ? recorded(c.number, QString::fromUtf8(c.description), "Public Sub Main()")
                    : ErrRecord();
    sendErrorMessagge(QString::fromUtf8(c.message));
    EXPECT_EQ(gErr.Number, 0);
    EXPECT_TRUE(gErr.Description.isEmpty());
    if (!c.shown) {
        EXPECT_TRUE(dialogs.messages().isEmpty());
        return;
    }
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text.toStdString(), c.shown);
    EXPECT_EQ(dialogs.messages()[0].icon, Icon::Critical);
    EXPECT_EQ(dialogs.messages()[0].buttons, Buttons::Ok);
}

// Number 354 shows nothing, 353 gives a fixed text in place of its description, and 3022 shows its
// description with the procedure on a second line. A message passed in wins over the recorded
// error and drops the procedure line.
INSTANTIATE_TEST_SUITE_P(
    Texts, SendErrorMessage,
    ::testing::Values(
        SendCase{"noError", 0, "", "", nullptr},
        SendCase{"declined", 354, "Don't Give Message", "", nullptr},
        SendCase{"generic", 353, "whatever", "", "Undefined Error\r\nIn Procedure Public Sub Main()"},
        SendCase{"recorded", 3022, "Duplicate key", "",
                 "Duplicate key\r\nIn Procedure Public Sub Main()"},
        SendCase{"apostrophe", 3022, "Can't find 'tabX'", "",
                 "Can't find 'tabX'\r\nIn Procedure Public Sub Main()"},
        SendCase{"message", 0, "", "Select a plant", "Select a plant"},
        SendCase{"messageWins", 3022, "Duplicate key", "It's done", "It's done"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MessageBoxes, ErrorAndInfoAddAPointAndTakeTheirDefaultTitles)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(Answer::Ok);
    dialogs.expectMessage(Answer::Ok);
    dialogs.expectMessage(Answer::Ok);
    ShowErrorMsg("Port busy");
    ShowInfoMsg("Backup done");
    ShowErrorMsg("Port busy", "My title");
    const auto &m = dialogs.messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0].text, "Port busy.");
    EXPECT_EQ(m[0].title, "Error message");
    EXPECT_EQ(m[0].icon, Icon::Exclamation);
    EXPECT_EQ(m[1].text, "Backup done.");
    EXPECT_EQ(m[1].title, "Information");
    EXPECT_EQ(m[1].icon, Icon::Information);
    EXPECT_EQ(m[2].title, "My title");
}

struct ConfirmCase {
    const char *defaultAnswer;
    Answer expectedDefault;
};

class Confirm : public ::testing::TestWithParam<ConfirmCase> {};

// The scripted answer is Yes in every row, so the result is true even where the default button is
// No.
TEST_P(Confirm, DefaultButtonFollowsTheAnswerInAnyCase)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(Answer::Yes);
    EXPECT_TRUE(AskConfirm("Delete the plant", QString::fromUtf8(GetParam().defaultAnswer)));
    const auto &m = dialogs.messages().at(0);
    EXPECT_EQ(m.text, "Delete the plant.\r\n\r\nAre you sure ?");
    EXPECT_EQ(m.title, "Request");
    EXPECT_EQ(m.icon, Icon::Question);
    EXPECT_EQ(m.buttons, Buttons::YesNo);
    EXPECT_EQ(m.defaultAnswer, GetParam().expectedDefault);
}

// Of these texts only yes, in capitals or not, selects the Yes button; maybe and the empty text
// fall to No.
INSTANTIATE_TEST_SUITE_P(Defaults, Confirm,
                         ::testing::Values(ConfirmCase{"YES", Answer::Yes},
                                           ConfirmCase{"yes", Answer::Yes},
                                           ConfirmCase{"NO", Answer::No},
                                           ConfirmCase{"maybe", Answer::No},
                                           ConfirmCase{"", Answer::No}));

// The default is Yes here, so false shows that the result comes from the button pressed.
TEST(MessageBoxes, ConfirmAnsweredNoGivesFalse)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(Answer::No);
    EXPECT_FALSE(AskConfirm("Delete", "YES"));
}
