/*
 * Holds the one shared set of links, empty until filled.
 */
#include "browser/selectorlinks.h"

SelectorLinks &selectorLinks()
{
    static SelectorLinks links;
    return links;
}
