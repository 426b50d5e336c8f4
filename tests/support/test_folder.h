#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test: $CINDRAL_HOME points at a fresh
// temporary folder and the settings store at a file inside it. Files of the
// built program folder (Language.mdb, parameter files ...) are copied in on
// request; Gas.mdb comes from the fresh database the build makes, never from
// the program folder, where it holds whatever the user stored. Everything is
// undone when the object goes.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }

    // Copies a file of the built program folder in (Gas.mdb: the fresh
    // database); returns its new path.
    QString copyFromApp(const QString &name) const;
    // Writes a text file (UTF-8) into the folder; returns its path.
    QString write(const QString &name, const QByteArray &content) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    bool hadHome_;
};

// The folder the build lays the program out in.
QString builtAppDir();
// The measurement database as the build makes it from the schema.
QString freshDatabase();
