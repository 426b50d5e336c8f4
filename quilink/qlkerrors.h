#pragma once

#include "platform/error.h"

#include <QString>
#include <QtGlobal>

// The numbered errors of the Quilink control (32-bit codes, the signed value
// of 0x80040200 and onwards). Their texts are fixed English.
enum Qlk_errors : qint32 {
    QLerr_timeouterror = -2147220992,       // 0x80040200
    QLerr_hardwareerror = -2147220991,      // 0x80040201
    QLerr_DSRerror = -2147220990,           // 0x80040202
    QLerr_checksumerror = -2147220989,      // 0x80040203
    QLerr_nakerror = -2147220988,           // 0x80040204
    QLerr_flowalreadydefined = -2147220987, // 0x80040205
    QLerr_flownotdefined = -2147220986,     // 0x80040206
    QLerr_readonlyproperty = -2147220985,   // 0x80040207
    QLerr_devicenotopened = -2147220984,    // 0x80040208
    QLerr_flowdisconnected = -2147220983,   // 0x80040209
    QLerr_nottxcommand = -2147220982,       // 0x8004020A
    QLerr_busytoolong = -2147220981,        // 0x8004020B
    QLerr_cancelledsend = -2147220980,      // 0x8004020C
    QLerr_abortsend = -2147220979,          // 0x8004020D
    QLerr_cannotchange = -2147220978,       // 0x8004020E
    QLerr_invalidbaud = -2147220977,        // 0x8004020F

    QLerrFAIL_ID = -2147220480,                 // 0x80040400
    QLerrFAIL_CMDUNKNOW = -2147220479,          // 0x80040401
    QLerrFAIL_ERRORNUMBERDATA = -2147220478,    // 0x80040402
    QLerrFAIL_TOOMANYDATAFORFLOW = -2147220477, // 0x80040403
    QLerrFAIL_NOTDEFINED = -2147220476,         // 0x80040404

    QLerrRESP_WRITETOREADONLY = -2147219968, // 0x80040600
    QLerrRESP_PERIPHERROR = -2147219967,     // 0x80040601
    QLerrRESP_STATUSERROR = -2147219966,     // 0x80040602
    QLerrRESP_OUTOFRANGE = -2147219965,      // 0x80040603
    QLerrRESP_NOTDEFINED = -2147219964,      // 0x80040604
};

// The source of every error the control raises.
inline QString quilinkSource()
{
    return QStringLiteral("Quilink");
}

// A byte as two upper-case hexadecimal digits ("0A", "FF").
QString qlkHex2(quint8 value);

// The text of an error: the fixed parts with the bytes of the failed request
// written in as two hexadecimal digits each (failure code after ENQ,
// write-status code, address, type ID, command high and low). Codes that
// are no Qlk_errors give an empty text.
QString qlkErrorText(qint32 code, quint8 failCode, quint8 respCode, quint8 addr, quint8 typeId,
                     quint8 cmdh, quint8 cmdl);

// The one exception type the control raises: number, description and the
// source "Quilink". The control's own errors carry Qlk_errors numbers; errors
// of the serial port or the platform keep their own numbers and texts.
class QuilinkError : public platform::Error {
public:
    QuilinkError(qint32 number, const QString &description)
        : platform::Error(number, description, quilinkSource())
    {
    }
};
