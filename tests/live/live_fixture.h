#pragma once

#include "core/errors.h"
#include "core/linksettings.h"
#include "analyser/livepackage.h"
#include "tests/support/test_folder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// A program folder of its own, whose Config.ini the link settings are read
// from anew, and the error record kept as the test found it.
class LiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedErr_ = gErr;
        gErr = ErrRecord();
        ForgetLinkSettings();
    }
    void TearDown() override
    {
        gErr = savedErr_;
        ForgetLinkSettings();
    }
    void writeConfig(const QByteArray &ini) { folder.write(QStringLiteral("Config.ini"), ini); }

    TestFolder folder;

private:
    ErrRecord savedErr_;
};

// A frame's bytes as they were on the line.
inline QByteArray packageBytes(const live::Package &p)
{
    QByteArray b;
    for (const quint8 v : {p.start, p.address, p.typeId, p.cmdl, p.cmdh, p.countLow, p.countHigh})
        b.append(char(v));
    b.append(p.data);
    b.append(char(p.checksumLow));
    b.append(char(p.checksumHigh));
    return b;
}
