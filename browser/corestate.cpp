/*
 * Gives both settings the values they have until something sets them.
 */
#include "browser/corestate.h"

quint8 gClientType = 0;
quint8 gEmissParShowed = 1;
