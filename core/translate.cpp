#include "core/translate.h"

namespace {

// Fills "%k%" with argument k in one pass over the template, so that text
// inside an argument is never taken for a placeholder; "%%" becomes "%".
QString fill(const QString &text, const QVariantList &args)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && text.at(j).isDigit())
            ++j;
        if (j > i + 1 && j < n && text.at(j) == QLatin1Char('%')) {
            bool ok = false;
            const int k = text.mid(i + 1, j - i - 1).toInt(&ok);
            if (ok && k >= 1 && k <= args.size()) {
                out += args.at(k - 1).toString();
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString T(const QString &key, const QString &defaultText, const QVariantList &args)
{
    Q_UNUSED(key);
    return fill(defaultText, args);
}
