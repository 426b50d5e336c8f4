#pragma once

// The program folder of a benchmark: a temporary folder made the program's
// (CINDRAL_HOME), with copies of the files the measured code reads from the
// build's program folder and a Config.ini that maps a COM number to the
// simulator's pseudo-terminal.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>


namespace bench {

class BenchHome {
public:
    BenchHome() { qputenv("CINDRAL_HOME", dir_.path().toLocal8Bit()); }

    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Copies files of the build's program folder in, writable (Gas.mdb: the
    // fresh database); false (with the name on stderr) when one is missing.
    bool copyIn(const QStringList &names) const
    {
        for (const QString &name : names) {
            const QString target = dir_.filePath(name);
            const QString source = name == QLatin1String("Gas.mdb")
                                       ? QStringLiteral(CINDRAL_FRESH_DATABASE)
                                       : QStringLiteral(CINDRAL_BUILD_APP_DIR "/") + name;
            if (!QFile::copy(source, target)
                || !QFile::setPermissions(target,
                                          QFile::permissions(target) | QFileDevice::WriteOwner)) {
                std::fprintf(stderr, "cannot copy %s from the program folder\n", qPrintable(name));
                return false;
            }
        }
        return true;
    }

    // Config.ini: COM `com` is the simulator's port; `serial` (the lines of
    // the [Serial] section) may be empty.
    bool writeConfig(int com, const QString &portPath, const QByteArray &serial = {}) const
    {
        QFile config(dir_.filePath(QStringLiteral("Config.ini")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        QByteArray text = "[Ports]\n" + QByteArray::number(com) + '=' + portPath.toLocal8Bit() + '\n';
        if (!serial.isEmpty())
            text += "[Serial]\n" + serial;
        return config.write(text) == text.size();
    }

private:
    QTemporaryDir dir_;
};

// The files a transfer reads and writes.
inline QStringList transferFiles()
{
    return {QStringLiteral("Gas.mdb"), QStringLiteral("Meas.ini"), QStringLiteral("Group.ini"),
            QStringLiteral("MeasHollin.ini"), QStringLiteral("GroupHollin.ini")};
}

} // namespace bench
