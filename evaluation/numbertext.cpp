#include "evaluation/numbertext.h"

#include "core/appstate.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// A finite value as decimal digits: value = 0.d[0]d[1]...d[n-1] x 10^point.
struct Digits {
    char d[40];
    int n = 0;
    int point = 0;
    bool negative = false;
};

template <typename F>
Digits shortestDigits(F value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific);
    *r.ptr = '\0';
    Digits out;
    const char *p = buf;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            out.d[out.n++] = *p;
    int exponent = 0;
    if (p < r.ptr) {
        const char *e = p + 1;
        const bool minus = *e == '-';
        if (*e == '-' || *e == '+')
            ++e;
        for (; e < r.ptr; ++e)
            exponent = exponent * 10 + (*e - '0');
        if (minus)
            exponent = -exponent;
    }
    out.point = exponent + 1;
    while (out.n > 0 && out.d[out.n - 1] == '0')
        --out.n;
    return out;
}

// Rounds the digits to `decimals` decimals, halves away from zero.
void roundDigits(Digits &x, int decimals)
{
    const int keep = x.point + decimals;
    if (keep >= x.n)
        return;
    if (keep < 0) {
        x.n = 0;
        return;
    }
    const bool up = x.d[keep] >= '5';
    x.n = keep;
    if (!up)
        return;
    int i = x.n - 1;
    while (i >= 0 && x.d[i] == '9') {
        x.d[i] = '0';
        --i;
    }
    if (i >= 0) {
        ++x.d[i];
    } else {
        for (int k = x.n; k > 0; --k)
            x.d[k] = x.d[k - 1];
        x.d[0] = '1';
        ++x.n;
        ++x.point;
    }
}

bool isZero(const Digits &x)
{
    for (int i = 0; i < x.n; ++i)
        if (x.d[i] != '0')
            return false;
    return true;
}

// Fixed notation with `decimals` decimals and a point, into buf; returns
// the length and the position of the point (-1 without decimals).
int fixedChars(const Digits &x, int decimals, char *buf, int &pointAt)
{
    int len = 0;
    if (x.negative && !isZero(x))
        buf[len++] = '-';
    if (x.point <= 0) {
        buf[len++] = '0';
    } else {
        for (int i = 0; i < x.point && len < 80; ++i)
            buf[len++] = i < x.n ? x.d[i] : '0';
    }
    pointAt = -1;
    if (decimals > 0) {
        pointAt = len;
        buf[len++] = '.';
        for (int i = 0; i < decimals; ++i) {
            const int idx = x.point + i;
            buf[len++] = idx >= 0 && idx < x.n ? x.d[idx] : '0';
        }
    }
    return len;
}

// Fixed notation with `decimals` decimals and the given separator.
QString fixedText(const Digits &x, int decimals, QChar sep)
{
    char buf[96];
    int pointAt = -1;
    const int len = fixedChars(x, decimals, buf, pointAt);
    QString text(len, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < len; ++i)
        out[i] = QLatin1Char(buf[i]);
    if (pointAt >= 0)
        out[pointAt] = sep;
    return text;
}

QChar separatorChar()
{
    return gDecimalSep.isEmpty() ? QLatin1Char('.') : gDecimalSep.at(0);
}

int clampDecimals(int decimals)
{
    return decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
}

template <typename F>
QString generalText(F value)
{
    if (!std::isfinite(value))
        return QString();
    Digits x = shortestDigits(value);
    if (x.n == 0)
        return QStringLiteral("0");
    const int exponent = x.point - 1;
    if (exponent >= 15 || exponent < -5) {
        // Exponent form: d.ddd E+xx
        QString mantissa;
        if (x.negative)
            mantissa += QLatin1Char('-');
        mantissa += QLatin1Char(x.d[0]);
        if (x.n > 1) {
            mantissa += separatorChar();
            mantissa += QString::fromLatin1(x.d + 1, x.n - 1);
        }
        return mantissa + QStringLiteral("E%1%2")
                              .arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                              .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    const int decimals = x.n > x.point ? x.n - x.point : 0;
    return fixedText(x, decimals, separatorChar());
}

} // namespace

namespace {

// The digits of a float's text with the seven significant digits a 32-bit
// float holds. A whole part of more digits is written as the shortest text
// that reads back as the float (12345678, 1.5E+10 as 15000000000): such a
// float is a whole number.
Digits singleDigits(float value)
{
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 6);
    *r.ptr = '\0';
    Digits out;
    const char *p = buf;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p)
        if (*p != '.')
            out.d[out.n++] = *p;
    out.point = std::atoi(p + 1) + 1;
    if (out.point > 7)
        return shortestDigits(value);
    while (out.n > 0 && out.d[out.n - 1] == '0')
        --out.n;
    return out;
}

// The value rounded to `decimals` decimals, as digits: its seven-digit
// text rounded once, halves away from zero. Most values are rounded
// straight from their binary value, which gives the same: only when the
// decimals reach beyond the seven digits, or the value lies so close to a
// half that its seven-digit text may be on the other side of it (or on
// it), is the text worked out and rounded.
void roundedDigits(float value, int decimals, Digits &x)
{
    static const double powers[10] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scaled = std::fabs(double(value)) * powers[decimals];
    // Below a million the decimals lie within the seven digits; the text is
    // within half a unit of its seventh digit of the value, at most
    // scaled / 2,000,000 here.
    if (scaled < 1e6) {
        double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > scaled * 5e-7 + 1e-9) {
            if (fraction > 0.5)
                whole += 1.0;
            x.negative = value < 0;
            const auto r = std::to_chars(x.d, x.d + 24, static_cast<unsigned long long>(whole));
            const int len = int(r.ptr - x.d);
            x.n = len == 1 && x.d[0] == '0' ? 0 : len;
            x.point = len - decimals;
            return;
        }
    }
    if (!std::isfinite(value)) {
        x = Digits();
        return;
    }
    x = singleDigits(value);
    roundDigits(x, decimals);
}

} // namespace

QString FormatDecimal(float value, int decimals)
{
    decimals = clampDecimals(decimals);
    Digits x;
    roundedDigits(value, decimals, x);
    return fixedText(x, decimals, separatorChar());
}

double RoundShown(float value, int decimals)
{
    decimals = clampDecimals(decimals);
    Digits x;
    roundedDigits(value, decimals, x);
    char buf[96];
    int pointAt = -1;
    const int len = fixedChars(x, decimals, buf, pointAt);
    double out = 0;
    std::from_chars(buf, buf + len, out);
    return out;
}

QString GeneralText(float value)
{
    return generalText(value);
}

QString GeneralText(double value)
{
    const float single = float(value);
    if (std::isfinite(value) && double(single) == value)
        return generalText(single);
    return generalText(value);
}

double ShownSingle(float value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    double out = 0;
    std::from_chars(buf, r.ptr, out);
    return out;
}

QString DecimalsFormat(quint8 decimals)
{
    if (decimals == 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(int(decimals), QLatin1Char('0'));
}

QString DecimalSeparator()
{
    return QString(separatorChar());
}
