/*
 * Fills the error record and keeps a UTF-8 copy of the description, which what() points into.
 */
#include "platform/error.h"

namespace platform {

Error::Error(qint32 number, QString description, QString source, qint32 helpContext,
             QString helpFile)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      helpContext_(helpContext), helpFile_(std::move(helpFile)), what_(description_.toUtf8())
{
}

} // namespace platform
