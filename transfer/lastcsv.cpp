#include "transfer/lastcsv.h"

#include "platform/error.h"
#include "platform/programfolder.h"

#include <charconv>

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

bool LastCsvFile::OpenLastCsv(const QString &path)
{
    close();
    KillFileQuiet(path);
    file_.setFileName(path);
    // Unbuffered, so that a failed write is seen at the line that failed and
    // the lines before it are in the file whatever happens next.
    return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void LastCsvFile::writeLine(const QString &line)
{
    if (!file_.isOpen())
        throw platform::Error(52, QStringLiteral("Bad file name or number"), kSource);
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file_.write(bytes) != bytes.size())
        throw platform::Error(57,
                              QStringLiteral("Device I/O error writing '%1': %2")
                                  .arg(file_.fileName(), file_.errorString()),
                              kSource);
}

void LastCsvFile::close()
{
    if (file_.isOpen())
        file_.close();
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

// The shortest general form with at most `digits` significant digits, the
// exponent written "E+07" as the platform's conversion writes it.
QString generalText(double value, int digits)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::general, digits);
    QString text = QString::fromLatin1(buffer, r.ptr - buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0)
        text[e] = QLatin1Char('E');
    return text;
}

} // namespace

QString singleText(float value)
{
    return generalText(double(value), 7);
}

QString doubleText(double value)
{
    return generalText(value, 15);
}

QString csvDateText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const int yy = d.year() % 100;
    QString text;
    text.reserve(24);
    text += QString::number(d.month()) + QLatin1Char('/') + QString::number(d.day())
            + QLatin1Char('/') + QLatin1Char(char('0' + yy / 10)) + QLatin1Char(char('0' + yy % 10))
            + QLatin1Char(' ') + QString::number(hour12) + QLatin1Char(':')
            + QString::number(t.minute()) + QLatin1Char(':') + QString::number(t.second())
            + (t.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM"));
    return text;
}
