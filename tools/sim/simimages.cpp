/*
 * Copies a builder's type code and four memory images into a simulated analyser; a refused image
 * throws, and the devices loaded before it stay changed.
 */
#include "tools/sim/simimages.h"

#include "analyser/imagebuilder.h"
#include "tools/sim/analysersim.h"

#include <stdexcept>

namespace sim {

void loadImages(Analyser &analyser, const AnalyserImageBuilder &images)
{
    analyser.setTypeCode(images.typeCode());
    for (int device : {Calibration, Configuration, Tags, Measures}) {
        if (!analyser.loadMemory(device, images.image(KelvraGen::Device(device))))
            throw std::runtime_error("memory image larger than the analyser's device");
    }
}

} // namespace sim
