#pragma once

#include "langman/vqlm_global.h"

#include <QString>
#include <QVariantList>

// Fills the numbered placeholders of a message: "%1%" takes the first
// argument, "%2%" the second and so on; "%%" gives one "%". The template is
// read once from left to right, so text that an argument brings in ("%2%",
// "%%") is never taken for a placeholder and stays as the user typed it. A
// placeholder without an argument ("%3%" with two arguments, "%0%", "%01%")
// stays as it is. A null argument counts as an empty text.
//
// When `unreduced` is given it receives the same text with the placeholders
// filled but every "%%" still doubled.
VQLM_EXPORT QString FillPlaceholders(const QString &text, const QVariantList &args,
                                     QString *unreduced = nullptr);
