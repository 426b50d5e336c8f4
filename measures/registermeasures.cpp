#include "measures/registermeasures.h"
#include "measures/frmmeasures.h"
#include "measures/frmumsettings.h"
#include "ui/windows.h"

void RegisterMeasuresWindows()
{
    Windows::registerWindow(QStringLiteral("frmMeasures"), WindowKind::MdiChild,
                            [] { return new frmMeasures; });
    Windows::registerWindow(QStringLiteral("frmUMSettings"), WindowKind::TopLevel, [] {
        auto *dialog = new frmUMSettings;
        // Closed, it is unloaded: the next opening reads the options again.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
}
