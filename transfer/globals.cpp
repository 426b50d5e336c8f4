/*
 * Defines the program-wide analyser link state, which starts empty or zero.
 */
#include "transfer/globals.h"

std::shared_ptr<KelvraGen> gInstrument;
QString gLastTask;
quint8 gTrhAux = 0;
