/*
 * Exports the public symbols while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(VQLM_BUILDING_LIBRARY)
#define VQLM_EXPORT Q_DECL_EXPORT
#else
#define VQLM_EXPORT Q_DECL_IMPORT
#endif
