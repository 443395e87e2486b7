#include "vexel/VexelEngine.h"

namespace imbrica {

// Placeholders until the block mosaic lands.
void CVexelEngine::BuildRgbMosaic(const uint8_t* pixels, int32_t width, int32_t height) {
    Prepare(pixels, width, height, 3);
}
void CVexelEngine::BuildMosaic(const uint8_t* pixels, int32_t width, int32_t height) {
    Prepare(pixels, width, height, 1);
}
void CVexelEngine::ComputeRgbMosaic() {}
void CVexelEngine::ComputeMosaic() {}

}  // namespace imbrica
