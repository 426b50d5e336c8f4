#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <utility>

// LastFile.csv: the trace of the last download, one heading line and one
// line per stored measure (plant code, "," and the measure's line), every
// line ended by CR LF, numbers with a decimal point whatever the locale. It
// lies outside the database transaction: a failed download leaves the lines
// written before the failure.
class LastCsvFile {
public:
    LastCsvFile() = default; // at defaultPath()
    explicit LastCsvFile(QString path) : path_(std::move(path)) {}
    ~LastCsvFile();
    LastCsvFile(const LastCsvFile &) = delete;
    LastCsvFile &operator=(const LastCsvFile &) = delete;

    static QString defaultPath(); // LastFile.csv in the program folder
    static const QString &heading();

    // Deletes the file (ignoring failures) and opens it anew for appending;
    // false when it cannot be opened. A file that could not be deleted gets
    // the new lines after its old content.
    bool OpenLastCsv(const QString &path);
    // The same at the file's own path.
    bool OpenLastCsv() { return OpenLastCsv(path_.isEmpty() ? defaultPath() : path_); }
    bool isOpen() const { return file_.isOpen(); }
    // Writes one line and its CR LF (the line's text as UTF-8 bytes). Lines
    // are kept and written a block at a time, and flush() and close() write
    // what is kept, so that the lines stored before a failure are in the
    // file. A file that is not open raises the platform's file error at
    // once; a failed write raises it when its block is written.
    void writeLine(const QString &line);
    void writeLine(const QByteArray &utf8Line);
    void writeHeading() { writeLine(heading()); }
    // Writes the lines kept.
    void flush();
    // Writes what is kept and closes the file; closing a file that is not
    // open does nothing.
    void close();

private:
    QString path_;
    QFile file_;
    QByteArray kept_;
};

// Deletes a file, ignoring every failure; 0 when it was deleted, else the
// number of the error.
int KillFileQuiet(const QString &path);

// The text with every "," replaced by ".".
QString CsvDecimalPoint(const QString &text);

// Text forms of stored values as the trace file and the last-task trace
// show them: a single-precision value with up to 7 significant digits, a
// double with up to 15, large and small magnitudes in exponent form
// ("7.968E+28"), always with a decimal point.
QString singleText(float value);
QString doubleText(double value);
// A date and time as "m/d/yy h:m:s AM/PM" without leading zeros
// (3/7/24 9:5:0 PM).
QString csvDateText(const QDateTime &when);
// The same texts appended to a line being made (they are all ASCII), without
// a text of their own for every value: what an import of many measures uses.
void appendSingleText(QByteArray &line, float value);
void appendDoubleText(QByteArray &line, double value);
void appendCsvDateText(QByteArray &line, const QDateTime &when);
