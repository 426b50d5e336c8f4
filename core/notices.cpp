/*
 * Holds one program-wide set of notices, built on the first call.
 */
#include "core/notices.h"

Notices &notices()
{
    static Notices all;
    return all;
}
