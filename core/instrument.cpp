#include "core/instrument.h"
#include "core/app.h"
#include "core/params.h"
#include "core/translate.h"
#include "platform/dialogs.h"

InstrumentPtr gInstrument;

namespace {
InstrumentMaker g_maker;
}

void setInstrumentMaker(InstrumentMaker maker)
{
    g_maker = std::move(maker);
}

bool hasInstrumentMaker()
{
    return bool(g_maker);
}

void EndForParameterFile(const QString &fileName)
{
    platform::showMessage(T(QStringLiteral("fileparamnotfound"),
                            QStringLiteral("File %1% missing or invalid"), {fileName}),
                          platform::Icon::Critical);
    EndProgram(1);
}

InstrumentPtr CreateInstrumentProtocol(quint8 typeCode)
{
    InstrumentPtr protocol;
    if (hasProtocolModel(typeCode) && g_maker)
        protocol = g_maker(typeCode);
    SelectParameterFiles(typeCode);
    if (!LoadMeasParameters())
        EndForParameterFile(gMeasIniFile);
    if (!LoadGroupParameters())
        EndForParameterFile(gGroupIniFile);
    return protocol;
}
