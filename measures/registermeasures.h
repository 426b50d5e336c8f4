#pragma once

// Registers the measures window ("frmMeasures", in the main frame) and the
// units dialog ("frmUMSettings", a window of its own) by name. The analysis
// selector's "View Analysis" and "Settings" buttons and the main frame's
// "Set Unit measures" find them there.
void RegisterMeasuresWindows();
