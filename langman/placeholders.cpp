/*
 * Expands a message template in one forward pass, in which a percent sign starts a doubled sign, a
 * numbered placeholder or plain text, while a second string grows in step when the caller asks for
 * the unreduced form.
 */
#include "langman/placeholders.h"

namespace {

QString argumentText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    return value.toString();
}

} // namespace

QString FillPlaceholders(const QString &text, const QVariantList &args, QString *unreduced)
{
    QString out;
    QString keep;
    out.reserve(text.size());
    if (unreduced)
        keep.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            if (unreduced)
                keep += c;
            continue;
        }
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('%')) {
            out += c;
            if (unreduced)
                keep += QLatin1String("%%");
            ++i;
            continue;
        }
        // For "%12%" with i at 0, j stops at 3 and the digits are "12".
        qsizetype j = i + 1;
        while (j < n && text.at(j) >= QLatin1Char('0') && text.at(j) <= QLatin1Char('9'))
            ++j;
        if (j > i + 1 && j < n && text.at(j) == QLatin1Char('%')) {
            const QString digits = text.mid(i + 1, j - i - 1);
            bool ok = false;
            // A number too large for int leaves ok false, and the placeholder stays as text.
            const int k = digits.toInt(&ok);
            // Only the placeholder written exactly as "%k%" is filled.
            if (ok && k >= 1 && k <= args.size() && QString::number(k) == digits) {
                const QString value = argumentText(args.at(k - 1));
                out += value;
                if (unreduced)
                    keep += value;
                i = j;
                continue;
            }
        }
        // Only this one sign is copied, so with one argument "%5%1%" still has its "%1%" filled.
        out += c;
        if (unreduced)
            keep += c;
    }
    if (unreduced)
        *unreduced = keep;
    return out;
}
