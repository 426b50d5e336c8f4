/*
 * Registers a factory for the live window under one name and points the frame's command at the
 * function that later finds and shows it by that name.
 */
#include "liveui/registerlive.h"

#include "liveui/frmruntime.h"
#include "ui/framecommands.h"
#include "ui/windows.h"

namespace {

const QString kRuntime = QStringLiteral("frmRuntime");

} // namespace

void RegisterLiveWindows()
{
    Windows::registerWindow(kRuntime, WindowKind::MdiChild, [] { return new frmRuntime; });
    frameCommands().showRuntime = &ShowRuntimeWindow;
}

void ShowRuntimeWindow()
{
    if (auto *loaded = qobject_cast<frmRuntime *>(Windows::loaded(kRuntime)))
        loaded->showAgain();
    Windows::show(kRuntime);
}
