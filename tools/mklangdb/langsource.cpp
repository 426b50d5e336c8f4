/*
 * Reads translation blocks and exclusion lists out of raw bytes, appending results and fault
 * messages to lists the caller owns. Both parsers first split the bytes into lines, and text that
 * is not valid UTF-8 ends the parse with a single message. Any other fault costs one line and
 * parsing goes on, so one run can report many. The duplicate checks work on the finished lists, so
 * a list filled by several parse calls is compared across all of them.
 */
#include "tools/mklangdb/langsource.h"

#include <QHash>
#include <QStringDecoder>

namespace langsource {

namespace {

QString where(const QString &file, int line)
{
    return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ");
}

// The lines of a UTF-8 file (a leading byte-order mark dropped, CR LF taken
// as LF); false when the file is not valid UTF-8.
bool splitLines(const QByteArray &data, QStringList *lines)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so hasError() means something only after this
    // line. Stateless makes a sequence cut off at the end of the data count as an error too.
    QString text = utf8.decode(data);
    if (utf8.hasError())
        return false;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    *lines = text.split(QLatin1Char('\n'));
    for (QString &l : *lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return true;
}

bool isBlankOrComment(const QString &line)
{
    // Trimming is for the test only: an indented "#" still marks a comment, while the caller keeps
    // the line with its blanks.
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char('#'));
}

void finish(Entry &e, QList<Entry> &entries, QStringList &errors)
{
    static const char *names[] = {"en", "it", "fr"};
    // Same order as names, since one index serves both. The test is for presence, so "fr =" with
    // an empty value counts as given.
    const std::optional<QString> *texts[] = {&e.en, &e.it, &e.fr};
    for (int i = 0; i < 3; ++i) {
        if (!texts[i]->has_value())
            errors << where(e.file, e.line) + QStringLiteral("key \"%1\" has no \"%2\" line")
                                                  .arg(e.key, QLatin1String(names[i]));
    }
    // Kept also when incomplete, so that a key given twice is still found.
    entries << e;
}

} // namespace

// Writes *out only on success. A lone backslash at the end fails like an unknown escape.
bool unescape(const QString &raw, QString *out)
{
    QString s;
    s.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\')) {
            s += c;
            continue;
        }
        if (i + 1 >= raw.size())
            return false;
        // Stepping past the second character keeps it from being read again: two backslashes
        // followed by n give one backslash and a plain n, not a line feed.
        const QChar n = raw.at(++i);
        if (n == QLatin1Char('n'))
            s += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            s += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            s += QLatin1Char('\\');
        else
            return false;
    }
    *out = s;
    return true;
}

void parseLang(const QByteArray &data, const QString &file, QList<Entry> &entries,
               QStringList &errors)
{
    QStringList lines;
    if (!splitLines(data, &lines)) {
        errors << where(file, 1) + QStringLiteral("the file is not valid UTF-8");
        return;
    }
    std::optional<Entry> current;
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const int lineNo = n + 1;
        if (isBlankOrComment(line))
            continue;
        // "<field> = <value>", or "<field> =" for an empty value.
        const qsizetype eq = line.indexOf(QStringLiteral(" ="));
        // -1 means no " =" at all, as in "en=x"; 0 means nothing stands before it. The first match
        // splits the line, so "en = a = b" has the value "a = b".
        if (eq <= 0) {
            errors << where(file, lineNo) + QStringLiteral("expected \"<field> = <value>\"");
            continue;
        }
        const QString field = line.left(eq);
        const QString rest = line.mid(eq + 2);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(' '))) {
            errors << where(file, lineNo) + QStringLiteral("expected \"= \" after \"%1\"").arg(field);
            continue;
        }
        QString value;
        // Drops only the one separating blank: for "en =  x" rest holds two blanks and x, and the
        // value keeps one of them. An empty rest gives an empty value.
        if (!unescape(rest.mid(1), &value)) {
            errors << where(file, lineNo)
                          + QStringLiteral("unknown escape (only \\n, \\r and \\\\ are known)");
            continue;
        }
        // A block ends only at the next key line or at the end of the data; blank lines and
        // comments do not close it.
        if (field == QLatin1String("key")) {
            if (current)
                finish(*current, entries, errors);
            // Cleared before the key is checked, so that texts below an empty key are reported as
            // having no key instead of landing in the previous block.
            current.reset();
            if (value.trimmed().isEmpty()) {
                errors << where(file, lineNo) + QStringLiteral("empty key");
                continue;
            }
            Entry e;
            e.key = value;
            e.file = file;
            e.line = lineNo;
            current = e;
            continue;
        }
        std::optional<QString> *slot = nullptr;
        if (field == QLatin1String("en"))
            slot = current ? &current->en : nullptr;
        else if (field == QLatin1String("it"))
            slot = current ? &current->it : nullptr;
        else if (field == QLatin1String("fr"))
            slot = current ? &current->fr : nullptr;
        else {
            errors << where(file, lineNo) + QStringLiteral("unknown field \"%1\"").arg(field);
            continue;
        }
        // slot is null exactly when no block is open, so this must come before slot is
        // dereferenced.
        if (!current) {
            errors << where(file, lineNo) + QStringLiteral("\"%1\" before any \"key =\" line").arg(field);
            continue;
        }
        // The first text stays and the later one is dropped, even if the first is empty.
        if (slot->has_value()) {
            errors << where(file, lineNo)
                          + QStringLiteral("second \"%1\" line for key \"%2\"").arg(field, current->key);
            continue;
        }
        *slot = value;
    }
    // No key line follows the last block, so it is closed here.
    if (current)
        finish(*current, entries, errors);
}

void parseExclusions(const QByteArray &data, const QString &file, QStringList &keys,
                     QStringList &errors)
{
    QStringList lines;
    if (!splitLines(data, &lines)) {
        errors << where(file, 1) + QStringLiteral("the file is not valid UTF-8");
        return;
    }
    for (const QString &line : lines)
        if (!isBlankOrComment(line))
            keys << line.trimmed();
}

void checkDuplicates(const QList<Entry> &entries, QStringList &errors)
{
    // Points into entries, which must stay unchanged during the loop. The first occurrence stays
    // in the table, so a third one is also reported against the first.
    QHash<QString, const Entry *> seen;
    for (const Entry &e : entries) {
        const QString k = e.key.toCaseFolded();
        if (const Entry *first = seen.value(k)) {
            errors << where(e.file, e.line)
                          + QStringLiteral("key \"%1\" already given at %2:%3")
                                .arg(e.key, first->file, QString::number(first->line));
            continue;
        }
        seen.insert(k, &e);
    }
}

void checkDuplicateExclusions(const QStringList &keys, const QString &file, QStringList &errors)
{
    QHash<QString, QString> seen;
    for (const QString &key : keys) {
        const QString k = key.toCaseFolded();
        // The keys carry no line numbers, so the message names just the file and the key as
        // spelled in the repeat.
        if (seen.contains(k))
            errors << file + QStringLiteral(": key \"%1\" listed twice").arg(key);
        else
            seen.insert(k, key);
    }
}

} // namespace langsource
