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
// installations in the Windows code page are read too.

constexpr int kPlantFieldCount = 12;

// One field as written: quoted only when it must be.
QString CsvField(const QString &value);
// One line of values (a missing value gives an empty field).
QString CsvLine(const QVariantList &values);

// The text of a file: UTF-8 (a byte-order mark dropped), or Windows-1252
// when the bytes are not valid UTF-8.
QString DecodeCsvText(const QByteArray &bytes);

// The records of a file's text, fields split at ";" outside quotes and
// records at line breaks outside quotes. Empty lines give no record.
QList<QStringList> ParseCsvRecords(const QString &text);

// Appends the plants of the records to tabPlants. A record that does not
// hold exactly twelve fields, or whose ID is empty or already taken, is
// logged "failed" with the reason and adds nothing; the others are added.
// The log holds one line per record: the first field, five blanks, "ok" or
// "failed", five blanks and the reason, each line ended by CR LF.
struct PlantImport {
    QString log;
    int added = 0;
    int failed = 0;
};
PlantImport ImportPlantRecords(const QList<QStringList> &records);

// The lines of every tabPlants row in table order.
QStringList AllPlantLines();
