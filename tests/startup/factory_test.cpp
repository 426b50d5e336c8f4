/*
 * Checks which protocol object and which parameter tables CreateInstrumentProtocol sets up for
 * each instrument type. The tables are globals, so they are reset between cases and after the
 * test.
 */
#include "core/instrument.h"
#include "core/params.h"
#include "tests/startup/fixture.h"
#include "analyser/kelvragen.h"

namespace {

class Factory : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
    }
    void TearDown() override
    {
        ResetParameterFiles();
        ProgramFolderTest::TearDown();
    }
};

} // namespace

TEST_F(Factory, MakesTheModelOfTheTypeAndLoadsItsFamilysTables)
{
    // Types 12 and 13 load the MeasHollin file, the other known ones Meas.ini. The unknown types 0
    // and 42 give no protocol, yet still load the MeasHollin tables.
    struct Case {
        int type;
        bool model;
        const char *meas;
        int familyCode; // a measure code only this family's file has
    } cases[] = {
        {10, true, "Meas.ini", 223},       {11, true, "Meas.ini", 223},
        {14, true, "Meas.ini", 223},       {15, true, "Meas.ini", 223},
        {16, true, "Meas.ini", 223},       {19, true, "Meas.ini", 223},
        {12, true, "MeasHollin.ini", 248}, {13, true, "MeasHollin.ini", 248},
        {0, false, "MeasHollin.ini", 248}, {42, false, "MeasHollin.ini", 248},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Without this, tables left by the case before could satisfy the checks below.
        ResetParameterFiles();
        const InstrumentPtr protocol = CreateInstrumentProtocol(quint8(c.type));
        EXPECT_EQ(bool(protocol), c.model);
        if (protocol) {
            EXPECT_EQ(protocol->Instrument_ID(), c.type);
        }
        EXPECT_EQ(gMeasIniFile, c.meas);
        EXPECT_GE(ParamIndexOf(quint8(c.familyCode), gMeasParams), 0);
        EXPECT_GT(gGroupParamCount, 0);
    }
}
