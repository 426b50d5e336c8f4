#pragma once

#include <QtGlobal>

// Program-wide state of the application core that the browser reads. The
// start-up fills gClientType from the settings store ("Options",
// "ClientType"); the main frame loads gEmissParShowed ("Options",
// "EmissParShowed") and toggles it from its menu.
//
// They live here until the core's start-up and main frame provide them; the
// core then owns them and this file goes.

// 0: client wording ("HVAC"); any other value: plant wording ("Industry").
extern quint8 gClientType;
// 1: the stack columns of the boilers grid may show; 0: they are hidden.
extern quint8 gEmissParShowed;
