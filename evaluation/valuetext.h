#pragma once

#include "evaluation/valuecodes.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

// Texts of values: the one formatting rule of every displayed measurement
// (a number with its decimals while its code is 0, the code's text
// otherwise) and the texts of the coded analysis fields.

// The analyser's text of a code: 0 "No Error", 1 "Calc. Error" ... 15 "Not
// installed", any other "Unknow Error". The same for every analyser model.
// "Calc. Error", "Cell Error" and "No measure" are in the user's language
// (keys "msg_CalcError", "msg_CellError", "msg_NoMeasure").
QString InstrumentErrorText(ValueErrorCode code);

// The value with `decimals` decimals (rounded as FormatDecimal does) when
// the code is 0, the code's text otherwise. A value that is not a finite
// number is never shown: it gives the text of "No measure".
QString FormatMeasValue(float value, ValueErrorCode code, quint8 decimals);

// Coded analysis fields:
// 1 to 10 give "0" to "9" (code - 1); 0 and anything above 10 give "-".
QString CodeText(quint8 code);
// Non-zero: "Yes" (key "yes"), 0: "No" (key "No").
QString YesNoText(quint8 flag);
// 0 "Failed" (key "leakfail"), 1 "OK" (key "ok"), any other "-----" (key "leaknone").
QString LeakTestText(quint8 result);
// Check results of the analysis (codes 218 to 220): 0 "-", 1 "Positive",
// 2 "Negative", any other "Not checkable".
QString CheckResultText(double value);
// Ambient probe (code 222): 0 "Internal", 1 "External", 2 "Unknown", any
// other value the empty text.
QString AmbientProbeText(double value);

// Dates and times as a stored field shows them: the user's short date with a
// four-digit year and the time with seconds; the names of months and days
// in it are those of the user's language (LanguageLocale, core/translate.h).
// The format and the names are read once, when the object is made.
class DateTimeText {
public:
    DateTimeText();
    QString text(const QDate &date, const QTime &time) const;
    // A date-time value, or the database's "yyyy-MM-ddTHH:mm:ss" text; any
    // other text comes back unchanged.
    QString text(const QVariant &field) const;

private:
    struct Piece {
        enum Kind { Literal, Day, Month, Year } kind;
        int width; // d 1..4, M 1..4, y 2 or 4
        QString text;
    };
    QLocale locale_;
    QString format_;
    QVector<Piece> pieces_;
    QString monthNames_[2][12]; // short, long
    QString dayNames_[2][7];
};

// A stored field shown as it is: a number as GeneralText, a date and time as
// DateTimeText (the one given, or the locale's of the moment), any other text
// unchanged. The empty text for an empty field.
QString FieldText(const QVariant &field, const DateTimeText *dates = nullptr);
