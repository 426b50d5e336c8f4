/*
 * Holds the single hooks object, created empty on the first call.
 */
#include "measures/measureshooks.h"

MeasuresHooks &measuresHooks()
{
    static MeasuresHooks hooks;
    return hooks;
}
