#include "vexel/VexelEngine.h"

namespace imbrica {

// Placeholders until the new vexel lands.
void CVexelEngine::BeginNewVexel(int32_t width, int32_t height) {
    Prepare(nullptr, width, height, 1);
}
void CVexelEngine::ComputeNewVexel() {}
bool CVexelEngine::LookupBins(int32_t, int, BinSet&) { return false; }
void CVexelEngine::StoreBins(int32_t, int, const BinSet&) {}
void CVexelEngine::ComputeKMeansBins(int32_t, const uint8_t*, BinSet&) {}
void CVexelEngine::ApplyEntropy() {}

}  // namespace imbrica
