#pragma once

#include "core/app.h"
#include "core/errors.h"
#include "core/linksettings.h"
#include "core/params.h"
#include "analyser/livepackage.h"
#include "tests/support/event_wait.h"
#include "tests/support/saved_tables.h"
#include "tests/support/test_folder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// A program folder of its own with the parameter files, whose Config.ini
// the link settings are read from anew; the error record and the parameter
// tables (which a start reloads for the analyser's family) kept as the test
// found them, and an end of the program that throws instead.
class LiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedErr_ = gErr;
        gErr = ErrRecord();
        ForgetLinkSettings();
        tables_ = SavedParameterTables();
        for (const char *f : {"Meas.ini", "Group.ini", "MeasHollin.ini", "GroupHollin.ini"})
            folder.copyFromApp(QString::fromLatin1(f));
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
    }
    void TearDown() override
    {
        setEndProgramHandler(nullptr);
        tables_.restore();
        gErr = savedErr_;
        ForgetLinkSettings();
    }
    void writeConfig(const QByteArray &ini) { folder.write(QStringLiteral("Config.ini"), ini); }

    TestFolder folder;

private:
    ErrRecord savedErr_;
    SavedParameterTables tables_;
};

// The Config.ini of a plain line on COM 3 to the simulator's port.
inline QByteArray simulatorConfig(const QString &portPath)
{
    return "[Ports]\n3=" + portPath.toLocal8Bit() + "\n[Serial]\nSerialport=3\n";
}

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
