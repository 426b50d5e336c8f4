#include "langman/parameters.h"

#include <QCoreApplication>
#include <QFile>

namespace Parameters {

namespace {

// The command line of the process after its program path. /proc gives the
// arguments exactly as the host received them (Qt's own options included);
// the application's argument list serves where /proc cannot be read.
QString hostCommandLine()
{
    QStringList args;
    QFile proc(QStringLiteral("/proc/self/cmdline"));
    if (proc.open(QIODevice::ReadOnly)) {
        QByteArray data = proc.readAll();
        if (data.endsWith('\0'))
            data.chop(1);
        for (const QByteArray &arg : data.split('\0'))
            args << QString::fromLocal8Bit(arg);
    } else if (QCoreApplication::instance()) {
        args = QCoreApplication::arguments();
    }
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

} // namespace

QStringList SplitCommandLine(const QString &text, int maxArgs)
{
    QStringList out;
    out << QString();
    int count = 0;
    bool inArgument = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            inArgument = false;
            continue;
        }
        if (!inArgument) {
            if (count >= maxArgs)
                break;
            ++count;
            out << QString();
            inArgument = true;
        }
        out.last() += c;
    }
    return out;
}

QStringList GetCommandLine(int maxArgs)
{
    // Split once per process; every manager shares the result.
    static const QStringList cached = SplitCommandLine(hostCommandLine(), maxArgs);
    return cached;
}

bool IsParameter(const QString &text)
{
    const QStringList args = GetCommandLine();
    for (const QString &arg : args)
        if (arg == text)
            return true;
    return false;
}

} // namespace Parameters
