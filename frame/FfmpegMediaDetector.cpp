#include "frame/MediaDetector.h"

namespace imbrica {

// Placeholder until the FFmpeg detector lands.
std::unique_ptr<IMediaDetector> CreateFfmpegMediaDetector() { return nullptr; }

}  // namespace imbrica
