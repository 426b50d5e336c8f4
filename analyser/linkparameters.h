#pragma once

#include <QString>

// The link to the analyser: the port, the line rate, the analyser's address
// and whether the line goes through the infrared adapter. The options
// dialog keeps the settings of the run (core/linksettings.h); a session
// copies them into its control when it opens the port.
struct LinkSettings {
    qint16 serialPort = 1;                        // 1 = COM1
    QString baudRate = QStringLiteral("9600");
    quint8 address = 0;                           // the analyser's address
    bool infrared = true;
};
