// Identification of the analyser at an address through a recording control.
#include "analyser/identify.h"
#include "analyser/quilinklink.h"
#include "platform/error.h"
#include "quilink/qlkerrors.h"

#include <QStringList>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// A control that records its calls and answers the identify request as told.
class IdentifyingLink : public QuilinkLink {
public:
    // Data answers with a frame, Ack succeeds with an empty one, Raise throws the time-out and
    // Code returns it as a result: a link failure can reach the caller in either of the last two
    // ways.
    enum class Answer { Data, Ack, Raise, Code };
    Answer answer = Answer::Data;
    QByteArray data;
    // The calls as lines of text in the order made, so that a test can compare the whole exchange
    // at once.
    QStringList calls;
    QByteArray last;

    qint32 Defineflow(quint8 addr, quint8 typeId) override
    {
        calls << QStringLiteral("Defineflow %1 %2").arg(addr).arg(typeId);
        return 0;
    }
    qint32 Releaseflow(quint8 addr) override
    {
        calls << QStringLiteral("Releaseflow %1").arg(addr);
        return 0;
    }
    qint32 SendFrame(quint8 addr, quint8 cmdh, quint8 cmdl, const QByteArray &d) override
    {
        // The command goes in as four hex digits and the data as hex in brackets: 5A and 00
        // without data read 5a00 [].
        calls << QStringLiteral("SendFrame %1 %2%3 [%4]")
                     .arg(addr)
                     .arg(cmdh, 2, 16, QLatin1Char('0'))
                     .arg(cmdl, 2, 16, QLatin1Char('0'))
                     .arg(QString::fromLatin1(d.toHex()));
        // A reply left from an earlier request must not pass for the answer to this one.
        last.clear();
        switch (answer) {
        case Answer::Data:
            last = data;
            return 0;
        case Answer::Ack:
            return 0;
        case Answer::Raise:
            throw QuilinkError(QLerr_timeouterror, QStringLiteral("time-out"));
        case Answer::Code:
            return QLerr_timeouterror;
        }
        return 0;
    }
    qint32 SendTXFrame_wresponse(quint8, quint8, quint8, const QByteArray &) override
    {
        // Identifying should write nothing, so a write adds a line that no expected list holds.
        calls << QStringLiteral("write");
        return 0;
    }
    QByteArray LastRcvFrame() const override { return last; }
};

} // namespace

// The flow is first defined with type 255 for the request, then released and defined again with
// the code found. When no code comes back, the second definition uses the one passed in, as the
// case with 7 shows.
TEST(Identification, TypeCodeOfTheReplyBecomesTheTypeIdOfTheFlow)
{
    struct Case {
        const char *name;
        IdentifyingLink::Answer answer;
        QByteArray data;
        quint8 idIn;
        quint8 idOut;
        qint32 result;
    };
    const Case cases[] = {
        {"analyser answers 0B", IdentifyingLink::Answer::Data, QByteArray::fromHex("0B"), 0, 11, 0},
        {"only byte 0 counts", IdentifyingLink::Answer::Data, QByteArray::fromHex("0C0D"), 0, 12, 0},
        // A raised failure is passed over: the result stays 0, the code as it came in.
        {"no answer, errors raised", IdentifyingLink::Answer::Raise, {}, 0, 0, 0},
        {"no answer, errors returned", IdentifyingLink::Answer::Code, {}, 7, 7, QLerr_timeouterror},
        {"acknowledged without data", IdentifyingLink::Answer::Ack, {}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IdentifyingLink link;
        link.answer = c.answer;
        link.data = c.data;
        // Request_ID changes its argument, so each case gets a fresh copy.
        quint8 id = c.idIn;
        EXPECT_EQ(Quilinkprot().Request_ID(link, 3, id), c.result);
        EXPECT_EQ(id, c.idOut);
        EXPECT_EQ(link.calls, (QStringList{"Releaseflow 3", "Defineflow 3 255", "SendFrame 3 5a00 []",
                                           "Releaseflow 3",
                                           QStringLiteral("Defineflow 3 %1").arg(c.idOut)}));
    }
}

TEST(Identification, EveryStepRunsWhenOneBeforeItFails)
{
    // A control whose flow calls all fail still gets the identify request
    // and the new flow.
    class Refusing : public IdentifyingLink {
    public:
        qint32 Releaseflow(quint8 addr) override
        {
            // Recorded before the throw, so the refused calls count among the five.
            IdentifyingLink::Releaseflow(addr);
            throw platform::Error(QLerr_flownotdefined, QStringLiteral("flow"));
        }
        qint32 Defineflow(quint8 addr, quint8 typeId) override
        {
            IdentifyingLink::Defineflow(addr, typeId);
            throw platform::Error(QLerr_flowalreadydefined, QStringLiteral("flow"));
        }
    } link;
    // 0x13 is 19, the type the last flow must carry.
    link.data = QByteArray::fromHex("13");
    quint8 id = 0;
    EXPECT_EQ(Quilinkprot().Request_ID(link, 0, id), 0);
    EXPECT_EQ(id, 19);
    EXPECT_EQ(link.calls.size(), 5);
    EXPECT_EQ(link.calls.last(), QStringLiteral("Defineflow 0 19"));
}

// Unlike the time-out raised in the first test, which is swallowed, an exception from outside the
// link's errors must reach the caller and leave the id untouched.
TEST(Identification, AFaultThatIsNoLinkErrorIsNotTakenForNoAnswer)
{
    // A control that fails for a reason of its own (no error of the link)
    // must not pass for an analyser that did not answer.
    class Broken : public IdentifyingLink {
    public:
        qint32 SendFrame(quint8, quint8, quint8, const QByteArray &) override
        {
            throw std::logic_error("no frame buffer");
        }
    } link;
    quint8 id = 7;
    EXPECT_THROW(Quilinkprot().Request_ID(link, 0, id), std::logic_error);
    EXPECT_EQ(id, 7);
}
