#include "liveui/registerlive.h"

#include "liveui/frmruntime.h"
#include "ui/windows.h"

void RegisterLiveWindows()
{
    Windows::registerWindow(QStringLiteral("frmRuntime"), WindowKind::MdiChild,
                            [] { return new frmRuntime; });
}
