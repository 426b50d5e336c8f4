#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// An INI file with the semantics of the Windows profile routines: section and
// key names match without regard to case, a missing file, section or key
// gives the caller's default, the first of two equal keys wins, entries keep
// their file order, values are taken as they stand (no escaping, no quotes
// processing, no length limit). Writing creates the file, the section and
// the key as needed and replaces the file atomically.
class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &path() const { return path_; }
    bool exists() const;

    QString value(const QString &section, const QString &key, const QString &defaultValue) const;
    bool hasSection(const QString &section) const;
    // The entries of a section in file order (key, value); empty when missing.
    QList<QPair<QString, QString>> section(const QString &section) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the file; false when it could not be written (the old file stays).
    bool save() const;

private:
    struct Data;
    QString path_;
    std::unique_ptr<Data> d;
};

// One-shot helpers, each reading (and writing) the file once.
QString readIniString(const QString &path, const QString &section, const QString &key,
                      const QString &defaultValue);
bool writeIniString(const QString &path, const QString &section, const QString &key,
                    const QString &value);
// The lines of a section (of every section of that name) in file order:
// entries as "key=value" texts, key and value trimmed; a line without "="
// as it stands, trimmed. Blank lines and comments (";" or "#") are left out.
QStringList readIniSection(const QString &path, const QString &section);

} // namespace platform
