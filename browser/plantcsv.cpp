#include "browser/plantcsv.h"
#include "browser/savepoint.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/translate.h"
#include "platform/error.h"

#include <QSqlRecord>
#include <QStringDecoder>

namespace {

const QString kBlanks = QStringLiteral("     ");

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

QString insertSql()
{
    QStringList names;
    QStringList marks;
    for (const QString &c : plantColumns()) {
        names << sqlName(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO tabPlants (%1) VALUES (%2)")
        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

QString CsvField(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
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

QString DecodeCsvText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1252("windows-1252");
        text = cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<QStringList> ParseCsvRecords(const QString &text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool lineHasText = false; // anything on the current line, separators included
    bool quoted = false;      // inside a quoted field
    bool fieldStart = true;
    const qsizetype n = text.size();

    auto endRecord = [&] {
        if (lineHasText) {
            fields << field;
            records << fields;
        }
        fields.clear();
        field.clear();
        lineHasText = false;
        fieldStart = true;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            continue;
        }
        lineHasText = true;
        if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
            fieldStart = true;
            continue;
        }
        if (c == QLatin1Char('"') && fieldStart) {
            quoted = true;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        field += c;
    }
    endRecord();
    return records;
}

PlantImport ImportPlantRecords(const QList<QStringList> &records)
{
    PlantImport result;
    const QString sql = insertSql();
    SavePoint transaction("browser_import");
    for (const QStringList &fields : records) {
        const QString id = fields.value(0);
        QString reason;
        if (fields.size() != kPlantFieldCount) {
            reason = T(QStringLiteral("msg_ImportFieldCount"),
                       QStringLiteral("%1% fields instead of %2%"),
                       {int(fields.size()), kPlantFieldCount});
        } else if (id.isEmpty()) {
            reason = T(QStringLiteral("msg_ImportEmptyID"), QStringLiteral("The ID is empty"));
        } else {
            try {
                if (gDB.value(QStringLiteral("SELECT COUNT(*) FROM tabPlants WHERE \"Plant ID\" = ?"),
                              {id})
                        .toLongLong()
                    > 0) {
                    reason = T(QStringLiteral("msg_ImportDuplicateID"),
                               QStringLiteral("The ID is already in the database"));
                } else {
                    QVariantList values;
                    for (const QString &f : fields)
                        values << f;
                    gDB.exec(sql, values);
                }
            } catch (const platform::Error &e) {
                reason = e.description();
            }
        }
        result.log += id + kBlanks;
        if (reason.isEmpty()) {
            ++result.added;
            result.log += QStringLiteral("ok");
        } else {
            ++result.failed;
            result.log += QStringLiteral("failed") + kBlanks + reason;
        }
        result.log += QStringLiteral("\r\n");
    }
    transaction.release();
    return result;
}

QStringList AllPlantLines()
{
    QStringList lines;
    QSqlQuery q = gDB.exec(QStringLiteral("SELECT * FROM tabPlants ORDER BY rowid"));
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
        lines << CsvLine(values);
    }
    return lines;
}
