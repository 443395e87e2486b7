#include "vexel/VexelEngine.h"

namespace imbrica {

// Placeholders until the approximations land.
void CVexelEngine::ComputeUpper() {}
void CVexelEngine::ComputeLower() {}
void CVexelEngine::ComputeBorder() {}
void CVexelEngine::ComputeShiftUnion(uint8_t*) {}

}  // namespace imbrica
