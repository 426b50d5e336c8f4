/*
 * Builds the protocol object for an analyser type and loads the two parameter tables that go with
 * it; a table that fails to load ends the program.
 */
#include "core/instrument.h"
#include "core/app.h"
#include "core/params.h"
#include "core/translate.h"
#include "platform/dialogs.h"

void EndForParameterFile(const QString &fileName)
{
    platform::showMessage(T(QStringLiteral("fileparamnotfound"),
                            QStringLiteral("File %1% missing or invalid"), {fileName}),
                          platform::Icon::Critical);
    EndProgram(1);
}

InstrumentPtr CreateInstrumentProtocol(quint8 typeCode)
{
    InstrumentPtr protocol = KelvraGen::create(typeCode);
    // Must come before both loads, which read the files selected here.
    SelectParameterFiles(typeCode);
    if (!LoadMeasParameters())
        EndForParameterFile(gMeasIniFile);
    if (!LoadGroupParameters())
        EndForParameterFile(gGroupIniFile);
    return protocol;
}
