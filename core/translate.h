#pragma once

#include <QString>
#include <QVariantList>

// The program's one translation function: the text of a key in the user's
// language, the English default when there is none, with the numbered
// placeholders "%1%", "%2%" ... filled from the arguments and "%%" reduced
// to "%".
QString T(const QString &key, const QString &defaultText, const QVariantList &args = {});
