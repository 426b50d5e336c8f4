// Frames on the wire and the numbered errors with their texts.
#include "quilink/qlkerrors.h"
#include "quilink/quilinkframe.h"

#include <gtest/gtest.h>

namespace {

// The command is passed high byte first, as it is written in 0x5C00, although the wire carries the
// low byte first. Nothing is derived here: start byte, data length and checksum appear when
// toBytes() builds the frame.
QuilinkFrame request(quint8 addr, quint8 type, quint8 cmdh, quint8 cmdl, const QByteArray &data)
{
    QuilinkFrame f;
    f.address = addr;
    f.typeId = type;
    f.cmdh = cmdh;
    f.cmdl = cmdl;
    f.data = data;
    return f;
}

TEST(Frame, RequestsOnTheWire)
{
    // Checksums worked out by hand.
    struct Case {
        const char *name;
        QuilinkFrame frame;
        const char *hex;
    };
    // The wire order is start byte 02, address, type ID, command low byte, command high byte, data
    // length low byte first, data, then checksum low byte first. Command DF02 therefore goes out
    // as 02 DF. The checksum is 0xFFFF minus the sum of the bytes before it, start byte included:
    // for the identify frame 02 + FF + 5A = 0x15B, and 0xFFFF - 0x15B = 0xFEA4, sent as A4 FE.
    const Case cases[] = {
        {"identify address 0", request(0, 0xFF, 0x5A, 0x00, {}), "0200FF005A0000A4FE"},
        {"read 2 bytes of device 1 at 392", request(0, 0x0A, 0x5C, 0x00,
                                                    QByteArray::fromHex("01880100000200")),
         "02000A005C07000188010000020004FF"},
        {"remote on", request(0, 0x0A, 0xDF, 0x02, QByteArray::fromHex("01")),
         "02000A02DF01000110FF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // toHex() gives lower-case digits, so the result is raised to match the table. Comparing
        // hex text rather than raw bytes keeps a failure message readable.
        EXPECT_EQ(c.frame.toBytes().toHex().toUpper(), QByteArray(c.hex));
    }
}

TEST(Frame, ReadingBackAFrameChecksEverything)
{
    const QByteArray good = QByteArray::fromHex("0200FF005A0000A4FE");
    QuilinkFrame f;
    ASSERT_TRUE(QuilinkFrame::fromBytes(good, &f));
    EXPECT_EQ(f.cmdh, 0x5A);
    EXPECT_EQ(f.typeId, 0xFF);
    EXPECT_TRUE(f.data.isEmpty());

    // The same f is filled a second time, so this also shows that values left from the identify
    // frame are replaced. The address, type and data all differ from the first frame.
    const QByteArray withData = request(7, 0x0B, 0x5C, 0x00, "abc").toBytes();
    ASSERT_TRUE(QuilinkFrame::fromBytes(withData, &f));
    EXPECT_EQ(f.address, 7);
    EXPECT_EQ(f.data, QByteArray("abc"));

    // The refusals pass nullptr for the result: a caller may ask whether bytes form a frame
    // without wanting its fields.
    EXPECT_FALSE(QuilinkFrame::fromBytes(QByteArray::fromHex("0200FF005A0000FEA4"), nullptr))
        << "checksum bytes swapped";
    // The frame announces a data length of 0, which makes nine bytes in all. Ten and eight bytes
    // both contradict it.
    EXPECT_FALSE(QuilinkFrame::fromBytes(good + '\0', nullptr)) << "a byte too many";
    EXPECT_FALSE(QuilinkFrame::fromBytes(good.left(8), nullptr)) << "a byte short";
    // The checksum fits the altered first byte (03 + FF + 5A = 0x15C, giving 0xFEA3), so the start
    // byte alone is the reason to refuse this frame.
    EXPECT_FALSE(QuilinkFrame::fromBytes(QByteArray::fromHex("0300FF005A0000A3FE"), nullptr))
        << "no start byte";
}

TEST(Frame, ChecksumLeavesOutTrailingBytes)
{
    const QByteArray good = QByteArray::fromHex("0200FF005A0000A4FE");
    // The second argument is the number of bytes at the end to leave out of the sum, here the two
    // of the stored checksum. Without it, as in the last check below, the whole array is summed.
    EXPECT_EQ(QuilinkFrame::checksum(good, 2), 0xFEA4);
    EXPECT_TRUE(QuilinkFrame::checksumOk(good));
    // The 16-bit sum wraps: 300 bytes of 0xFF sum to 0x12AD4.
    EXPECT_EQ(QuilinkFrame::checksum(QByteArray(300, '\xFF')), 0xFFFF - 0x2AD4);
}

TEST(Errors, NumbersAndTexts)
{
    // Request bytes written into the texts: failure code 24, write status
    // 07, address 03, type ID 0B, command 5C00.
    struct Case {
        qint32 code;
        quint32 hex;
        const char *text;
    };
    // The texts are compared letter for letter, so changing any wording in the error table means
    // changing it here too. The numbers fall into three ranges: from 0x80040200 for the link
    // itself, from 0x80040400 for failure replies and from 0x80040600 for write statuses.
    const Case cases[] = {
        {QLerr_timeouterror, 0x80040200, "Timeout error on instrument addr : 0x03"},
        {QLerr_hardwareerror, 0x80040201,
         "Serial hardware error detected on instrument addr : 0x03"},
        {QLerr_DSRerror, 0x80040202, "Serial TX line not ready"},
        {QLerr_checksumerror, 0x80040203, "Checksum error on instrument addr : 0x03"},
        {QLerr_nakerror, 0x80040204, "Checksum error from instrument addr : 0x03"},
        {QLerr_flowalreadydefined, 0x80040205, "Flow 0x03 already defined"},
        {QLerr_flownotdefined, 0x80040206, "Flow 0x03 not defined"},
        {QLerr_readonlyproperty, 0x80040207, "Write denied to a Read-Only Property"},
        {QLerr_devicenotopened, 0x80040208, "Serial device not opened"},
        {QLerr_flowdisconnected, 0x80040209, "Flow 0x03 is disconnected"},
        {QLerr_nottxcommand, 0x8004020A,
         "Command 0x5C00 can't perform write operation on instrument addr : 0x03"},
        {QLerr_busytoolong, 0x8004020B,
         "Command 0x5C00 failed due to a BUSY timeout on instrument addr : 0x03"},
        {QLerr_cancelledsend, 0x8004020C, "Operation cancelled"},
        {QLerr_abortsend, 0x8004020D, "Operation aborted by exiting application"},
        {QLerr_cannotchange, 0x8004020E,
         "This property can't be changed to Infrared when the port is opened"},
        {QLerr_invalidbaud, 0x8004020F,
         "Invalid Baud Rate when Infrared mode is used -- Use 1200 Baud or higher"},
        {QLerrFAIL_ID, 0x80040400, "Incorrect ID code (0x0B) on instrument addr : 0x03"},
        {QLerrFAIL_CMDUNKNOW, 0x80040401, "Command 0x5C00 not implemented on instrument addr : 0x03"},
        {QLerrFAIL_ERRORNUMBERDATA, 0x80040402,
         "Mismatch in data count at command 0x5C00 on instrument addr : 0x03"},
        {QLerrFAIL_TOOMANYDATAFORFLOW, 0x80040403, "Buffer overflow error on instrument addr : 0x03"},
        {QLerrFAIL_NOTDEFINED, 0x80040404, "Unknow Fail error code : 0x24 on instrument addr : 0x03"},
        {QLerrRESP_WRITETOREADONLY, 0x80040600,
         "Write command (0x5C00) to a read-only parameter on instrument addr : 0x03"},
        {QLerrRESP_PERIPHERROR, 0x80040601, "Write failure command (0x5C00) on instrument addr : 0x03"},
        {QLerrRESP_STATUSERROR, 0x80040602, "Unexpected command (0x5C00) on instrument addr : 0x03"},
        {QLerrRESP_OUTOFRANGE, 0x80040603,
         "Parameter(s) out of range value command (0x5C00) on instrument addr : 0x03"},
        {QLerrRESP_NOTDEFINED, 0x80040604, "Response error code : 0x07 on instrument addr : 0x03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The table keeps the numbers unsigned because 0x80040200 and the rest do not fit a signed
        // 32-bit literal. The cast turns them into the negative values that the codes have.
        EXPECT_EQ(c.code, qint32(c.hex));
        // After the code come failure code, write status, address, type ID, command high byte and
        // command low byte. All have different values here, so two swapped arguments show up in a
        // text.
        EXPECT_EQ(qlkErrorText(c.code, 0x24, 0x07, 0x03, 0x0B, 0x5C, 0x00),
                  QString::fromLatin1(c.text));
    }
    // An unknown number gives an empty text, not a general message, so a caller can tell that
    // there is none.
    EXPECT_TRUE(qlkErrorText(1234, 0, 0, 0, 0, 0, 0).isEmpty());
}

TEST(Errors, BytesAreTwoUpperCaseHexDigits)
{
    // Letters in both the address and the command show the upper case, and the low byte 0A shows
    // that the leading zero is kept.
    EXPECT_EQ(qlkErrorText(QLerr_busytoolong, 0, 0, 0xAB, 0, 0xDC, 0x0A),
              QStringLiteral("Command 0xDC0A failed due to a BUSY timeout on instrument addr : 0xAB"));
    EXPECT_EQ(qlkHex2(0), QStringLiteral("00"));
    EXPECT_EQ(qlkHex2(0xF), QStringLiteral("0F"));
    EXPECT_EQ(qlkHex2(0xFF), QStringLiteral("FF"));
}

TEST(Errors, RaisedErrorIsAPlatformErrorFromQuilink)
{
    try {
        // Catching by the base type is the point: code that knows platform::Error alone must be
        // able to handle a link error. Were the classes unrelated, the exception would leave the
        // test and fail it.
        throw QuilinkError(QLerr_cancelledsend, QStringLiteral("Operation cancelled"));
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), QLerr_cancelledsend);
        EXPECT_EQ(e.source(), QStringLiteral("Quilink"));
        EXPECT_STREQ(e.what(), "Operation cancelled");
    }
}

} // namespace
