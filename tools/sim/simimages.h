#pragma once

class AnalyserImageBuilder;

namespace sim {

class Analyser;

// Gives the simulated analyser the type code of the builder and puts the
// builder's four memory images into its devices, so that a test or a
// benchmark says what the analyser holds (tags, measures, configuration)
// instead of which bytes. A measure image smaller than the analyser's
// device fills its start; the rest of the device stays as it was.
void loadImages(Analyser &analyser, const AnalyserImageBuilder &images);

} // namespace sim
