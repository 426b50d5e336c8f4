/*
 * Copies six global parameter variables when constructed and assigns them back on each restore()
 * call; there is no destructor to do it, so the test must call restore().
 */
#include "tests/support/saved_tables.h"

SavedParameterTables::SavedParameterTables()
    : meas_(gMeasParams), group_(gGroupParams), measCount_(gMeasParamCount),
      groupCount_(gGroupParamCount), measFile_(gMeasIniFile), groupFile_(gGroupIniFile)
{
}

void SavedParameterTables::restore() const
{
    gMeasParams = meas_;
    gGroupParams = group_;
    gMeasParamCount = measCount_;
    gGroupParamCount = groupCount_;
    gMeasIniFile = measFile_;
    gGroupIniFile = groupFile_;
}
