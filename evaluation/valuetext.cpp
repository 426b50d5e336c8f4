/*
 * Makes the texts shown for measured values, coded analysis fields and stored dates. A measurement
 * becomes either a number or the text of its error code, never both. For dates, DateTimeText
 * splits the user's date format into pieces once, when it is made, and each later call only walks
 * those pieces. FieldText chooses the form by the type of the field and hands dates and strings to
 * a DateTimeText. Texts fetched through T are asked for on each call, while the analyser's own are
 * kept after first use.
 */
#include "evaluation/valuetext.h"

#include "core/translate.h"
#include "evaluation/numbertext.h"
#include "analyser/kelvragen.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

QString InstrumentErrorText(ValueErrorCode code)
{
    // The texts the calculator itself gives are the user's language; the
    // analyser's others are its own, fixed: made once.
    switch (code) {
    case valuecode::CalcError: return T(QStringLiteral("msg_CalcError"), QStringLiteral("Calc. Error"));
    case valuecode::CellError: return T(QStringLiteral("msg_CellError"), QStringLiteral("Cell Error"));
    case valuecode::NoMeasure: return T(QStringLiteral("msg_NoMeasure"), QStringLiteral("No measure"));
    default: break;
    }
    // The table has 17 entries: 0 to 15 for the known codes and a last one, 16, that stands for
    // every code outside that range, negative ones included.
    static const QVector<QString> texts = [] {
        QVector<QString> t;
        for (ValueErrorCode c = 0; c <= 16; ++c)
            t << KelvraGen::geterrorstring(c);
        return t;
    }();
    return texts.at(code >= 0 && code <= 15 ? code : 16);
}

QString FormatMeasValue(float value, ValueErrorCode code, quint8 decimals)
{
    if (code != valuecode::Valid)
        return InstrumentErrorText(code);
    // A code of 0 does not prove that the number is finite, so this is tested apart before
    // formatting.
    if (!std::isfinite(value))
        return InstrumentErrorText(valuecode::NoMeasure);
    return FormatDecimal(value, decimals);
}

QString CodeText(quint8 code)
{
    // The shift by one leaves 0 free to mean no entry: 1 gives "0" and 10 gives "9".
    if (code >= 1 && code <= 10)
        return QString::number(code - 1);
    return QStringLiteral("-");
}

QString YesNoText(quint8 flag)
{
    return flag != 0 ? T(QStringLiteral("yes"), QStringLiteral("Yes"))
                     : T(QStringLiteral("No"), QStringLiteral("No"));
}

QString LeakTestText(quint8 result)
{
    switch (result) {
    case 0: return T(QStringLiteral("leakfail"), QStringLiteral("Failed"));
    case 1: return T(QStringLiteral("ok"), QStringLiteral("OK"));
    default: return T(QStringLiteral("leaknone"), QStringLiteral("-----"));
    }
}

QString CheckResultText(double value)
{
    if (value == 0)
        return QStringLiteral("-");
    if (value == 1)
        return T(QStringLiteral("msg_positive"), QStringLiteral("Positive"));
    if (value == 2)
        return T(QStringLiteral("msg_negative"), QStringLiteral("Negative"));
    return T(QStringLiteral("msg_notcheckable"), QStringLiteral("Not checkable"));
}

QString AmbientProbeText(double value)
{
    if (value == 0)
        return T(QStringLiteral("msg_Internal"), QStringLiteral("Internal"));
    if (value == 1)
        return T(QStringLiteral("msg_External"), QStringLiteral("External"));
    if (value == 2)
        return T(QStringLiteral("msg_Unknown"), QStringLiteral("Unknown"));
    return QString();
}

namespace {

// The user's short date with a four-digit year.
QString dateFormat(const QLocale &locale)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // "dd/MM/yy" becomes "dd/MM/yyyy". The test comes first because replace would also hit both
    // pairs of an existing "yyyy" and leave eight letters.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return date;
}

// The database's date text "yyyy-MM-ddTHH:mm:ss" as a date and a time, read
// as the digits stand (no time zone is involved).
bool readStoredDate(const QString &text, QDate &date, QTime &time)
{
    // The length is tested first, which keeps the fixed positions read here and below inside the
    // text.
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(10) != QLatin1Char('T') || text.at(13) != QLatin1Char(':')
        || text.at(16) != QLatin1Char(':'))
        return false;
    auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const int digit = text.at(i).unicode() - '0';
            if (digit < 0 || digit > 9)
                return -1;
            n = n * 10 + digit;
        }
        return n;
    };
    // QDate and QTime do the range checks: month 13 or hour 25 gives an invalid object, and the
    // caller then falls back to the text as it was.
    date = QDate(number(0, 4), number(5, 2), number(8, 2));
    time = QTime(number(11, 2), number(14, 2), number(17, 2));
    return date.isValid() && time.isValid();
}

} // namespace

// format_ is made from locale_, which works because locale_ is declared before it in the class;
// members are initialised in the order of declaration.
DateTimeText::DateTimeText()
    : format_(dateFormat(locale_))
{
    // The format of the user's regional settings, the names of the
    // language the user chose.
    const QLocale names = LanguageLocale();
    for (int m = 1; m <= 12; ++m) {
        monthNames_[0][m - 1] = names.monthName(m, QLocale::ShortFormat);
        monthNames_[1][m - 1] = names.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        dayNames_[0][d - 1] = names.dayName(d, QLocale::ShortFormat);
        dayNames_[1][d - 1] = names.dayName(d, QLocale::LongFormat);
    }
    // The fields of the format: d dd ddd dddd, M MM MMM MMMM, yy yyyy, quoted
    // texts and other characters as they stand.
    for (qsizetype i = 0; i < format_.size();) {
        const QChar c = format_.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted part is taken whole so that its letters are not read as fields: in "d 'de'
            // MMMM" the "de" stays text. Without a closing quote the rest of the format is
            // literal, and the step past the end stops the loop.
            qsizetype end = format_.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                end = format_.size();
            if (end == i + 1) // '' is an apostrophe
                pieces_.push_back(Piece{Piece::Literal, 0, QStringLiteral("'")});
            else
                pieces_.push_back(Piece{Piece::Literal, 0, format_.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        // Equal characters are gathered into one piece: "dd/MM/yyyy" gives day 2, "/", month 2,
        // "/", year 4.
        qsizetype run = 1;
        while (i + run < format_.size() && format_.at(i + run) == c)
            ++run;
        // Day and month widths are capped at 4 because text() uses the width minus 3 as an index
        // into name tables with two rows.
        if (c == QLatin1Char('d'))
            pieces_.push_back(Piece{Piece::Day, int(std::min<qsizetype>(run, 4)), {}});
        else if (c == QLatin1Char('M'))
            pieces_.push_back(Piece{Piece::Month, int(std::min<qsizetype>(run, 4)), {}});
        else if (c == QLatin1Char('y'))
            pieces_.push_back(Piece{Piece::Year, run >= 4 ? 4 : 2, {}});
        else
            pieces_.push_back(Piece{Piece::Literal, 0, QString(run, c)});
        i += run;
    }
}

QString DateTimeText::text(const QDate &date, const QTime &time) const
{
    // Date and time apart: a date-time would be converted through the time zone.
    QString out;
    out.reserve(32);
    char digits[12];
    // Writes a number with leading zeros up to the width: 7 in width 2 gives "07", while a longer
    // number is not cut. to_chars adds no terminator, so the length is passed on explicitly; 12
    // characters hold any 32-bit integer with its sign.
    auto number = [&](int value, int width) {
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        for (int pad = int(r.ptr - digits); pad < width; ++pad)
            out += QLatin1Char('0');
        out += QLatin1String(digits, r.ptr - digits);
    };
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    for (const Piece &p : pieces_) {
        switch (p.kind) {
        case Piece::Literal: out += p.text; break;
        // Widths 1 and 2 give the number; 3 picks the short name (row 0) and 4 the long one (row
        // 1). Days count from 1, Monday, hence the -1 in the index.
        case Piece::Day:
            if (p.width <= 2)
                number(day, p.width);
            else
                out += dayNames_[p.width - 3][date.dayOfWeek() - 1];
            break;
        case Piece::Month:
            if (p.width <= 2)
                number(month, p.width);
            else
                out += monthNames_[p.width - 3][month - 1];
            break;
        case Piece::Year:
            // A two-digit year keeps its leading zero: 2005 gives 5, written "05".
            number(p.width == 4 ? year : year % 100, p.width);
            break;
        }
    }
    out += QLatin1Char(' ');
    number(time.hour(), 2);
    out += QLatin1Char(':');
    number(time.minute(), 2);
    out += QLatin1Char(':');
    number(time.second(), 2);
    return out;
}

QString DateTimeText::text(const QVariant &field) const
{
    // A real date-time is split into its own date and time, with no detour through text.
    if (field.typeId() == QMetaType::QDateTime) {
        const QDateTime when = field.toDateTime();
        return text(when.date(), when.time());
    }
    QDate date;
    QTime time;
    const QString stored = field.toString();
    return readStoredDate(stored, date, time) ? text(date, time) : stored;
}

QString FieldText(const QVariant &field, const DateTimeText *dates)
{
    // Null is handled before the type, as a null number would otherwise convert to 0 and be shown
    // as a value.
    if (!field.isValid() || field.isNull())
        return QString();
    switch (field.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return GeneralText(field.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QString:
        // Without a given object the format and all names are read anew for this one field, so a
        // caller with many fields should make one DateTimeText and pass it.
        return dates ? dates->text(field) : DateTimeText().text(field);
    default:
        return field.toString();
    }
}
