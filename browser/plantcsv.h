#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The plant list CSV file: one plant per line, the twelve columns of
// tabPlants in table order joined by ";", no header, lines ended by CR LF,
// written in UTF-8. A field holding ";", a double quote or a line break is
// written between double quotes with its quotes doubled; import understands
// such fields (and reads an unquoted field as it stands). Files of older
// installations in the Windows code page, and files with a byte-order mark,
// are read too.

constexpr int kPlantFieldCount = 12;

// One field as written: quoted only when it must be.
QString CsvField(const QString &value);
// One line of values (a missing value gives an empty field).
QString CsvLine(const QVariantList &values);

// The text of a file and how it was read. A byte-order mark decides
// (UTF-8, UTF-16 or UTF-32, the mark dropped); without one a file that is
// valid UTF-8 as a whole is UTF-8, any other file Windows-1252 (files of
// older installations), and firstInvalidLine then names the line of the
// first byte that is not UTF-8.
struct CsvText {
    QString text;
    QString encoding; // "UTF-8", "UTF-16", "UTF-32" or "Windows-1252"
    int firstInvalidLine = 0;
};
CsvText DecodeCsvText(const QByteArray &bytes);

// One record of a file: its fields, split at ";" outside quotes. A field
// that starts with a double quote is quoted: it runs, over line breaks too,
// to a quote followed by ";" or the end of a line. A quote that is never
// closed that way breaks the record: it holds the fields read before the
// fault (at least the first field as it stands), and reading goes on with
// the line after the record's first line.
struct CsvRecord {
    QStringList fields;
    bool brokenQuote = false;
};

// The records of a file's text. Empty lines give no record.
QList<CsvRecord> ParseCsvRecords(const QString &text);

// Appends the plants of the records to tabPlants. A broken record, a record
// of more than twelve fields, and one whose ID is blank, holds a control
// character or is already taken (a stored plant or one of an earlier record
// has the same ID, letter case aside for every letter: core/plantids.h), is
// logged "failed" with the reason and adds nothing; the others are added, a
// shorter record with the columns it does not reach empty. The log holds one
// line per record: the first field (control characters shown as U+FFFD),
// five blanks, "ok" or "failed", five blanks and the reason, each line ended
// by CR LF.
// The records are written in one transaction begun as a writer: it waits
// for another program's lock as long as the handle waits, and a database
// that cannot be written (that lock held beyond the wait, a full disk, a
// read-only file or folder) stops the import with that error, nothing of it
// stored.
struct PlantImport {
    QString log;
    int added = 0;
    int failed = 0;
};
PlantImport ImportPlantRecords(const QList<CsvRecord> &records);

// The whole import of a file's bytes: the log begins with a line that says
// how the file was read, followed by the lines of its records.
PlantImport ImportPlantFile(const QByteArray &bytes);

// The lines of every tabPlants row in table order.
QStringList AllPlantLines();
