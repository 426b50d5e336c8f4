#pragma once

#include <QString>
#include <exception>

// The program's error record. A procedure that can fail records its failure
// here together with its own declaration text; the handler at the top of the
// user action shows it once and clears it. A non-zero Number is the flag that
// callers test after calling a procedure that only records.
struct ErrRecord {
    QString Description;
    qint32 HelpContext = 0;
    QString HelpFile;
    qint32 LastDllError = 0;
    qint32 Number = 0;
    QString Source;
    QString Procedure;
};

extern ErrRecord gErr;

// What a test's handler of EndProgram (core/app.h) throws to end the program.
// It is no error: nothing records it, and every catch lets it pass.
struct ProgramEnded {
    int exitCode;
};

// Reserved numbers.
constexpr qint32 kErrGeneric = 353;      // shown as the generic "Undefined Error"
constexpr qint32 kErrNoMessage = 354;    // the user declined; never shown
constexpr qint32 kErrDialogCancel = 32755; // a file dialog was cancelled
constexpr qint32 kErrDatabase = 3000;    // a database statement failed
constexpr qint32 kErrDatabaseBusy = 3001; // another program holds the database locked
constexpr qint32 kErrDiskFull = 3002;     // the disk that holds the database is full
constexpr qint32 kErrDatabaseReadOnly = 3003; // the database file or its folder cannot be written
constexpr qint32 kErrNotADatabase = 3004;     // the file is empty or holds no database
constexpr qint32 kErrDatabaseDamaged = 3005;  // the database file is damaged (truncated, overwritten)
constexpr qint32 kErrFailure = 5;        // any other failure of our own code

// The error record of a failure: the error in flight (a null pointer, or no
// exception, stands for "no error", number 0) and the procedure text.
// Our own errors (platform::Error) keep their number, description and source;
// other exceptions become number 5 with their message. The end of the
// program (ProgramEnded) is raised again, so that a handler that records
// whatever it caught never stops it.
ErrRecord GetErrorInfo(std::exception_ptr error, const QString &procedure);

// Shows the given message, or the recorded error when the message is empty,
// in a critical message box and clears gErr.
void sendErrorMessagge(const QString &message);

// Warning and information boxes: text followed by ".", title given or the
// translated default title.
void ShowErrorMsg(const QString &text, const QString &title = QString());
void ShowInfoMsg(const QString &text, const QString &title = QString());

// Yes/No question ending in "Are you sure ?"; Yes is the default button when
// defaultAnswer is "YES" in any letter case. True when the user answers Yes.
bool AskConfirm(const QString &text, const QString &defaultAnswer);

// Raises one of our numbered errors.
[[noreturn]] void raiseError(qint32 number, const QString &description,
                             const QString &source = QString());
