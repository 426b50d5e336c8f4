#pragma once

#include <QString>

// What the program says of itself (splash and About box).
QString AppProductName();  // the program's title
QString AppLegalNotice();  // the legal notice
QString AppComments();     // the build text
QString AppDescription();  // one line on what the program is
