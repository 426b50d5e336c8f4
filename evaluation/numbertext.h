#pragma once

#include <QString>

// Numbers as the user reads them. Every value the evaluation shows is
// rounded here, once, one way: halves away from zero, on the value's text
// with the seven significant digits of a 32-bit float (a whole part of more
// digits as the shortest text of the float, a whole number), so that 2.5
// with 0 decimals is "3", 0.125 with 2 is "0.13", -2.5 is "-3", a float such
// as 92.35f (binary 92.3499985) gives "92.4", not "92.3", and 10942.3046875f
// (text 10942.30) with 2 gives "10942.30". The decimal separator is the
// user's (gDecimalSep, a point while none was read).

// The value with exactly `decimals` decimals (0 to 9). A result that rounds
// to zero is shown without a sign. The value must be finite.
QString FormatDecimal(float value, int decimals);

// The number FormatDecimal shows, as a number.
double RoundShown(float value, int decimals);

// The value as a plain number text without a fixed number of decimals: the
// shortest text that reads back as the same value, with the user's
// separator; very large or very small magnitudes in exponent form
// ("1.5E+20"). A double that holds a 32-bit float exactly (as the stored
// values of Gas.mdb do) is written as that float.
QString GeneralText(float value);
QString GeneralText(double value);

// The value written as text with the seven significant digits of a 32-bit
// float and read back: 19.999998f reads back as 20.
double ShownSingle(float value);

// The number format of a count of decimals: "0" for 0, otherwise "0."
// followed by that many "0" ("0.00" for 2).
QString DecimalsFormat(quint8 decimals);

// The user's decimal separator.
QString DecimalSeparator();
