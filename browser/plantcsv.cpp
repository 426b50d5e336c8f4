/*
 * Turns plant rows into semicolon-separated lines and such lines back into rows. An import decodes
 * the bytes to text, splits the text into records, then checks and inserts them one by one under a
 * single SavePoint, with a log line for each. A bad record costs only itself, while an error of
 * the database file ends the import by an exception before the release. Export quotes a field just
 * where the parser would otherwise misread it.
 */
#include "browser/plantcsv.h"
#include "browser/savepoint.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/plantids.h"
#include "core/translate.h"
#include "platform/error.h"

#include <QSqlRecord>
#include <QStringDecoder>

#include <optional>

namespace {

const QString kBlanks = QStringLiteral("     ");

// Import binds fields by position, so this order is the field order of the file, and the number of
// names must equal kPlantFieldCount.
const QStringList &plantColumns()
{
    static const QStringList columns = {
        QStringLiteral("Plant ID"),      QStringLiteral("Name"),       QStringLiteral("Address"),
        QStringLiteral("City"),          QStringLiteral("Telephone"),  QStringLiteral("Fax"),
        QStringLiteral("Short Name"),    QStringLiteral("Short Address"),
        QStringLiteral("Short City"),    QStringLiteral("Note"),       QStringLiteral("CAP"),
        QStringLiteral("PV"),
    };
    return columns;
}

} // namespace

QString CsvField(const QString &value)
{
    // A quote anywhere forces quoting, although the parser treats only a leading one as special.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    // The inner quotes are doubled before the outer pair is added, or the outer pair would be
    // doubled too. For example a;"b" becomes "a;""b""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QVariantList &values)
{
    QStringList fields;
    for (const QVariant &v : values)
        fields << CsvField(v.isNull() ? QString() : v.toString());
    return fields.join(QLatin1Char(';'));
}

namespace {

// The line (from 1) of the first byte that is not UTF-8; 0 when all are.
// A line break is a single byte in UTF-8, so no sequence spans two lines.
int firstInvalidUtf8Line(const QByteArray &bytes)
{
    int line = 1;
    qsizetype from = 0;
    // The bound includes the size itself: a text ending in a line feed gets one last pass over an
    // empty slice, after which from lies beyond the end.
    while (from <= bytes.size()) {
        qsizetype to = bytes.indexOf('\n', from);
        if (to < 0)
            to = bytes.size();
        // Stateless makes a sequence cut off at the end of the slice count as an error rather than
        // wait for more bytes. The decoder works lazily, so the conversion to QString is what runs
        // it; hasError would have nothing to report without it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(utf8.decode(QByteArrayView(bytes).sliced(from, to - from)));
        if (utf8.hasError())
            return line;
        from = to + 1;
        ++line;
    }
    return 0;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The position just after the line break that ends the line holding `at`.
qsizetype nextLineStart(const QString &text, qsizetype at)
{
    const qsizetype n = text.size();
    while (at < n && !isLineBreak(text.at(at)))
        ++at;
    // CR LF counts as one break: in "a\r\nb", starting at 0, the result is 3, the position of b. A
    // lone CR or LF moves one character on.
    if (at < n && text.at(at) == QLatin1Char('\r') && at + 1 < n && text.at(at + 1) == QLatin1Char('\n'))
        return at + 2;
    return at < n ? at + 1 : n;
}

// Reads one record from `at` (at a non-empty line); returns it and moves
// `at` past it.
CsvRecord readRecord(const QString &text, qsizetype &at)
{
    const qsizetype n = text.size();
    const qsizetype recordStart = at;
    CsvRecord record;
    qsizetype i = at;
    // Each pass reads one field. A semicolon starts another pass even when nothing follows it, so
    // "a;" gives two fields, the second empty.
    for (;;) {
        QString field;
        // A quote opens a quoted field only as its first character; in a"b it is ordinary text.
        if (i < n && text.at(i) == QLatin1Char('"')) {
            bool closed = false;
            for (++i; i < n; ++i) {
                const QChar c = text.at(i);
                if (c != QLatin1Char('"')) {
                    field += c;
                    continue;
                }
                // This test must come before the one for the closing quote: a doubled quote stands
                // for one quote in the value, so "a""b" reads as a"b.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                    continue;
                }
                // The quote closes the field only before a semicolon, a line break or the end of
                // the text. In "a"b the second quote is followed by b, which breaks the record.
                closed = i + 1 == n || text.at(i + 1) == QLatin1Char(';') || isLineBreak(text.at(i + 1));
                ++i;
                break;
            }
            if (!closed) {
                // When the very first field is broken, the raw start of the line stands in for it,
                // so the log has something to show as the ID: a line "12;abc with no closing quote
                // gives "12.
                if (record.fields.isEmpty()) {
                    const qsizetype lineEnd = nextLineStart(text, recordStart);
                    const QString firstLine = text.mid(recordStart, lineEnd - recordStart).trimmed();
                    record.fields << firstLine.section(QLatin1Char(';'), 0, 0);
                }
                record.brokenQuote = true;
                // The search for the closing quote may have run to the end of the text. Going back
                // to the line after the record's first one keeps a single stray quote from
                // swallowing the plants below it.
                at = nextLineStart(text, recordStart);
                return record;
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(';') && !isLineBreak(text.at(i)))
                field += text.at(i++);
        }
        record.fields << field;
        if (i < n && text.at(i) == QLatin1Char(';')) {
            ++i;
            continue;
        }
        // Here i is at a line break or at the end, so the position moves on with each record and
        // the loop in ParseCsvRecords must end.
        at = i < n ? nextLineStart(text, i) : n;
        return record;
    }
}

QString readAsLine(const CsvText &decoded)
{
    if (decoded.firstInvalidLine > 0)
        return T(QStringLiteral("msg_ImportNotUtf8"),
                 QStringLiteral("The file is not valid UTF-8 (line %1%): it is read as Windows-1252."),
                 {decoded.firstInvalidLine});
    return T(QStringLiteral("msg_ImportReadAs"), QStringLiteral("The file is read as %1%."),
             {decoded.encoding});
}

} // namespace

CsvText DecodeCsvText(const QByteArray &bytes)
{
    CsvText out;
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        out.text = decoder.decode(bytes);
        const QString name = QString::fromLatin1(QStringConverter::nameForEncoding(*marked));
        // "UTF-8" is shorter than six characters and stays whole; "UTF-32LE" becomes "UTF-32".
        out.encoding = name.left(6); // "UTF-16LE" and "UTF-16BE" are both UTF-16 to the user
        return out;
    }
    out.firstInvalidLine = firstInvalidUtf8Line(bytes);
    if (out.firstInvalidLine == 0) {
        out.text = QString::fromUtf8(bytes);
        out.encoding = QStringLiteral("UTF-8");
        return out;
    }
    // Qt offers this decoder only where its build has a converter of that name. Latin-1 stands in
    // otherwise; it gives the same characters except for the bytes 0x80 to 0x9F.
    QStringDecoder cp1252("windows-1252");
    out.text = cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
    out.encoding = QStringLiteral("Windows-1252");
    return out;
}

QList<CsvRecord> ParseCsvRecords(const QString &text)
{
    QList<CsvRecord> records;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        if (isLineBreak(text.at(at))) {
            ++at; // empty lines give no record
            continue;
        }
        records << readRecord(text, at);
    }
    return records;
}

PlantImport ImportPlantRecords(const QList<CsvRecord> &records)
{
    PlantImport result;
    const QString sql = insertSql(QStringLiteral("tabPlants"), plantColumns());
    // Opened before the index is read, so that the look-up and the inserts belong to the same
    // transaction.
    SavePoint transaction("browser_import");
    // The plants stored, the lines added joining them: a line whose ID is the
    // same ID as one of them (letter case aside for every letter) is taken.
    IdIndex plants = IdIndex::ofPlants(gDB);
    for (const CsvRecord &record : records) {
        const QStringList &fields = record.fields;
        const QString id = fields.value(0);
        QString reason;
        // Tested first because the fields of a broken record are incomplete, and neither their
        // number nor their content says anything about the plant.
        if (record.brokenQuote) {
            reason = T(QStringLiteral("msg_ImportOpenQuote"),
                       QStringLiteral("A quoted field is not closed"));
        } else if (fields.size() > kPlantFieldCount) {
            reason = T(QStringLiteral("msg_ImportFieldCount"),
                       QStringLiteral("%1% fields instead of %2%"),
                       {int(fields.size()), kPlantFieldCount});
        } else if (const IdFault fault = PlantIdFault(id); fault != IdFault::None) {
            reason = IdFaultText(fault);
        } else {
            // The try block covers a single record, so an insert the database refuses becomes that
            // record's reason and the loop goes on with the next one.
            try {
                if (plants.find(id)) {
                    reason = T(QStringLiteral("msg_ImportDuplicateID"),
                               QStringLiteral("The ID is already in the database"));
                } else {
                    // A shorter line leaves the columns it does not reach
                    // empty, as empty fields do.
                    QVariantList values;
                    for (int f = 0; f < kPlantFieldCount; ++f)
                        values << (f < fields.size() ? fields.at(f) : QStringLiteral(""));
                    gDB.exec(sql, values);
                    // Added only once the insert has succeeded. If exec throws, the ID stays free
                    // and a later record with the same ID can still be stored.
                    plants.add(id);
                }
            } catch (const platform::Error &e) {
                // A database that cannot be written stops the import:
                // nothing of it is stored.
                if (IsDatabaseFileError(e.number()))
                    throw;
                reason = e.description();
            }
        }
        result.log += PrintableId(id) + kBlanks;
        if (reason.isEmpty()) {
            ++result.added;
            result.log += QStringLiteral("ok");
        } else {
            ++result.failed;
            result.log += QStringLiteral("failed") + kBlanks + reason;
        }
        result.log += QStringLiteral("\r\n");
    }
    // Failed records do not prevent the release: they wrote nothing, and the plants added beside
    // them are kept.
    transaction.release();
    return result;
}

PlantImport ImportPlantFile(const QByteArray &bytes)
{
    const CsvText decoded = DecodeCsvText(bytes);
    PlantImport result = ImportPlantRecords(ParseCsvRecords(decoded.text));
    result.log.prepend(readAsLine(decoded) + QStringLiteral("\r\n"));
    return result;
}

QStringList AllPlantLines()
{
    QStringList lines;
    QSqlQuery q = gDB.exec(QStringLiteral("SELECT * FROM tabPlants ORDER BY rowid"));
    while (q.next()) {
        // Values are taken in the column order of the table, which import relies on when it reads
        // the lines back; CsvLine turns NULL into an empty field.
        QVariantList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
        lines << CsvLine(values);
    }
    return lines;
}
