/*
 * Turns an error number and the bytes of the failed request into the message a user sees.
 * qlkErrorText() first formats the pieces that several messages share, then picks the sentence by
 * code; qlkHex2() writes every byte, so addresses and commands look alike throughout. Nothing is
 * stored, and the bytes that a message does not mention are ignored.
 */
#include "quilink/qlkerrors.h"

QString qlkHex2(quint8 value)
{
    // Padded to two digits, then raised to upper case because Qt writes hexadecimal letters small:
    // 10 becomes "0a", then "0A".
    return QStringLiteral("%1").arg(uint(value), 2, 16, QLatin1Char('0')).toUpper();
}

// Six of the arguments are plain bytes, so the compiler does not notice two that are swapped; keep
// to the order given here.
QString qlkErrorText(qint32 code, quint8 failCode, quint8 respCode, quint8 addr, quint8 typeId,
                     quint8 cmdh, quint8 cmdl)
{
    const QString aa = qlkHex2(addr);
    // High byte first, the way commands are written: 0x5A and 0x03 give "5A03".
    const QString cmd = qlkHex2(cmdh) + qlkHex2(cmdl);
    const QString onAddr = QStringLiteral(" on instrument addr : 0x") + aa;
    switch (code) {
    case QLerr_timeouterror:
        return QStringLiteral("Timeout error on instrument addr : 0x") + aa;
    case QLerr_hardwareerror:
        return QStringLiteral("Serial hardware error detected on instrument addr : 0x") + aa;
    case QLerr_DSRerror:
        return QStringLiteral("Serial TX line not ready");
    case QLerr_checksumerror:
        return QStringLiteral("Checksum error on instrument addr : 0x") + aa;
    // Here the instrument refused the request's frame; QLerr_checksumerror above is about a reply
    // that arrived damaged.
    case QLerr_nakerror:
        return QStringLiteral("Checksum error from instrument addr : 0x") + aa;
    case QLerr_flowalreadydefined:
        return QStringLiteral("Flow 0x") + aa + QStringLiteral(" already defined");
    case QLerr_flownotdefined:
        return QStringLiteral("Flow 0x") + aa + QStringLiteral(" not defined");
    case QLerr_readonlyproperty:
        return QStringLiteral("Write denied to a Read-Only Property");
    case QLerr_devicenotopened:
        return QStringLiteral("Serial device not opened");
    case QLerr_flowdisconnected:
        return QStringLiteral("Flow 0x") + aa + QStringLiteral(" is disconnected");
    case QLerr_nottxcommand:
        return QStringLiteral("Command 0x") + cmd +
               QStringLiteral(" can't perform write operation") + onAddr;
    case QLerr_busytoolong:
        return QStringLiteral("Command 0x") + cmd +
               QStringLiteral(" failed due to a BUSY timeout") + onAddr;
    case QLerr_cancelledsend:
        return QStringLiteral("Operation cancelled");
    case QLerr_abortsend:
        return QStringLiteral("Operation aborted by exiting application");
    case QLerr_cannotchange:
        return QStringLiteral("This property can't be changed to Infrared when the port is opened");
    case QLerr_invalidbaud:
        return QStringLiteral(
            "Invalid Baud Rate when Infrared mode is used -- Use 1200 Baud or higher");
    // Type 0x12 at address 5 reads "Incorrect ID code (0x12) on instrument addr : 0x05".
    case QLerrFAIL_ID:
        return QStringLiteral("Incorrect ID code (0x") + qlkHex2(typeId) + QStringLiteral(")") +
               onAddr;
    case QLerrFAIL_CMDUNKNOW:
        return QStringLiteral("Command 0x") + cmd + QStringLiteral(" not implemented") + onAddr;
    case QLerrFAIL_ERRORNUMBERDATA:
        return QStringLiteral("Mismatch in data count at command 0x") + cmd + onAddr;
    case QLerrFAIL_TOOMANYDATAFORFLOW:
        return QStringLiteral("Buffer overflow error") + onAddr;
    // The fallback for failure codes without a sentence of their own, so the raw code is shown;
    // QLerrRESP_NOTDEFINED does the same for write-status codes.
    case QLerrFAIL_NOTDEFINED:
        return QStringLiteral("Unknow Fail error code : 0x") + qlkHex2(failCode) + onAddr;
    case QLerrRESP_WRITETOREADONLY:
        return QStringLiteral("Write command (0x") + cmd +
               QStringLiteral(") to a read-only parameter") + onAddr;
    case QLerrRESP_PERIPHERROR:
        return QStringLiteral("Write failure command (0x") + cmd + QStringLiteral(")") + onAddr;
    case QLerrRESP_STATUSERROR:
        return QStringLiteral("Unexpected command (0x") + cmd + QStringLiteral(")") + onAddr;
    case QLerrRESP_OUTOFRANGE:
        return QStringLiteral("Parameter(s) out of range value command (0x") + cmd +
               QStringLiteral(")") + onAddr;
    case QLerrRESP_NOTDEFINED:
        return QStringLiteral("Response error code : 0x") + qlkHex2(respCode) + onAddr;
    default:
        return QString();
    }
}
