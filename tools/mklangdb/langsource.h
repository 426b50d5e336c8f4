#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The translation sources of Language.mdb (data/lang): `<area>.lang` files
// of blocks
//
//     # a comment line
//     key = frmMDI!mnuFile
//     en = &File
//     it = &File
//     fr = &Fichier
//
// and exclusions.txt, one key per line. See data/lang/README.md.
namespace langsource {

// One block: the key and its three texts (no value: the line is missing).
struct Entry {
    QString key;
    std::optional<QString> en;
    std::optional<QString> it;
    std::optional<QString> fr;
    QString file;
    int line = 0; // line of the key
};

// Parses one .lang file; appends its blocks to `entries` and one message per
// fault ("file:line: what") to `errors`. Every block needs all three texts
// (an incomplete block is reported and still appended).
void parseLang(const QByteArray &data, const QString &file, QList<Entry> &entries,
               QStringList &errors);

// Parses exclusions.txt: one key per line; blank lines and lines beginning
// with "#" are skipped, blanks around a key are dropped.
void parseExclusions(const QByteArray &data, const QString &file, QStringList &keys,
                     QStringList &errors);

// Keys that occur twice, compared without regard to letter case.
void checkDuplicates(const QList<Entry> &entries, QStringList &errors);
void checkDuplicateExclusions(const QStringList &keys, const QString &file, QStringList &errors);

// Decodes the escapes of a value (\n, \r, \\); false on any other escape.
bool unescape(const QString &raw, QString *out);

} // namespace langsource
