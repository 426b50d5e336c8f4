#include "transfer/lastcsv.h"

#include "platform/error.h"
#include "platform/programfolder.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString kSource = QStringLiteral("Cindral");

} // namespace

QString LastCsvFile::defaultPath()
{
    return platform::programFile(QStringLiteral("LastFile.csv"));
}

const QString &LastCsvFile::heading()
{
    static const QString text = QStringLiteral(
        "Tag,NumMeas,Date,Gas1,Gas2,Gas3,Gas4,Gas5,Gas6,Gas7,Gas8,Gas9,Allarme Portata,"
        "TPeltier,TSensore,Aux1,Aux2,Draght,Tgas,Tamb");
    return text;
}

namespace {

// Lines kept before they are written: a block of this many bytes.
constexpr qsizetype kBlockBytes = 64 * 1024;

} // namespace

bool LastCsvFile::OpenLastCsv(const QString &path)
{
    close();
    KillFileQuiet(path);
    file_.setFileName(path);
    // Unbuffered: the lines are kept here, so that a block that cannot be
    // written is seen when it is written.
    return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

LastCsvFile::~LastCsvFile()
{
    try {
        close();
    } catch (const platform::Error &) {
        // What could not be written is lost with the file's owner.
    }
}

void LastCsvFile::writeLine(const QString &line)
{
    writeLine(line.toUtf8());
}

void LastCsvFile::writeLine(const QByteArray &utf8Line)
{
    if (!file_.isOpen())
        throw platform::Error(52, QStringLiteral("Bad file name or number"), kSource);
    kept_ += utf8Line;
    kept_ += "\r\n";
    if (kept_.size() >= kBlockBytes)
        flush();
}

void LastCsvFile::flush()
{
    if (kept_.isEmpty() || !file_.isOpen())
        return;
    const bool whole = file_.write(kept_) == kept_.size();
    kept_.truncate(0); // the room stays for the next block
    if (!whole)
        throw platform::Error(57,
                              QStringLiteral("Device I/O error writing '%1': %2")
                                  .arg(file_.fileName(), file_.errorString()),
                              kSource);
}

void LastCsvFile::close()
{
    if (!file_.isOpen())
        return;
    // The file is closed also when its last block cannot be written.
    struct Closing {
        QFile &file;
        ~Closing() { file.close(); }
    } closing{file_};
    flush();
}

int KillFileQuiet(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return 53; // file not found
    return file.remove() ? 0 : 75; // path/file access error
}

QString CsvDecimalPoint(const QString &text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    QString out = text;
    return out.replace(QLatin1Char(','), QLatin1Char('.'));
}

namespace {

// The shortest general form of the value rounded to `digits` significant
// digits ("%G"), the exponent written "E+07" as the platform's conversion
// writes it.
void appendRounded(QByteArray &line, double value, int digits)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::general, digits);
    for (char *c = buffer; c < r.ptr; ++c)
        if (*c == 'e')
            *c = 'E';
    line.append(buffer, r.ptr - buffer);
}

// The same for a double with 15 digits, from the shortest text that reads
// back as the value (quicker to find). When that text has at most 15
// significant digits they are the rounded value's digits too: a normal
// double lies nearer to it than half a unit in its 17th digit, far less
// than half a unit in the 15th. Otherwise the value is rounded.
void appendGeneral(QByteArray &line, double value, int digits)
{
    if (value == 0) {
        line += '0'; // also for -0
        return;
    }
    if (std::fpclassify(value) != FP_NORMAL) {
        appendRounded(line, double(value), digits);
        return;
    }
    char shortest[48];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, value,
                                 std::chars_format::scientific);
    // "-1.2345e+07": the sign, the digits, the exponent.
    const char *p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char mantissa[24];
    int count = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            mantissa[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    if (count > digits) {
        appendRounded(line, double(value), digits);
        return;
    }
    if (negative)
        line += '-';
    if (exponent < -4 || exponent >= digits) {
        line += mantissa[0];
        if (count > 1) {
            line += '.';
            line.append(mantissa + 1, count - 1);
        }
        line += exponent < 0 ? "E-" : "E+";
        const int e = exponent < 0 ? -exponent : exponent;
        if (e < 10)
            line += '0';
        line += QByteArray::number(e);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        line.append(mantissa, std::min(count, whole));
        for (int i = count; i < whole; ++i)
            line += '0';
        if (count > whole) {
            line += '.';
            line.append(mantissa + whole, count - whole);
        }
    } else {
        line += "0.";
        for (int i = 1; i < -exponent; ++i)
            line += '0';
        line.append(mantissa, count);
    }
}

void appendNumber(QByteArray &line, int value)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, r.ptr - buffer);
}

} // namespace

void appendSingleText(QByteArray &line, float value)
{
    // Seven digits are too few to tell every single from its neighbours:
    // the shortest text of a single need not be its rounded one.
    if (value == 0)
        line += '0'; // also for -0
    else
        appendRounded(line, double(value), 7);
}

void appendDoubleText(QByteArray &line, double value)
{
    appendGeneral(line, value, 15);
}

void appendCsvDateText(QByteArray &line, const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const int yy = d.year() % 100;
    appendNumber(line, d.month());
    line += '/';
    appendNumber(line, d.day());
    line += '/';
    line += char('0' + yy / 10);
    line += char('0' + yy % 10);
    line += ' ';
    appendNumber(line, hour12);
    line += ':';
    appendNumber(line, t.minute());
    line += ':';
    appendNumber(line, t.second());
    line += t.hour() < 12 ? " AM" : " PM";
}

QString singleText(float value)
{
    QByteArray text;
    appendSingleText(text, value);
    return QString::fromLatin1(text);
}

QString doubleText(double value)
{
    QByteArray text;
    appendDoubleText(text, value);
    return QString::fromLatin1(text);
}

QString csvDateText(const QDateTime &when)
{
    QByteArray text;
    appendCsvDateText(text, when);
    return QString::fromLatin1(text);
}
