// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <variant>

#include "frame/Status.h"
#include "vexel/VexelRequest.h"

namespace imbrica {

// The block mosaic of a frame of three interleaved bytes a pixel, each channel its own mosaic.
struct RgbMosaicRequest {
    MosaicRequest mosaic;
};

// One picture a front end asks of the engine: the mosaic of a frame or of an attribute plane,
// a threshold approximation of a plane (or its union over every shift), or the new vexel.
using ViewRequest =
    std::variant<RgbMosaicRequest, MosaicRequest, ApproximationRequest, NewVexelRequest>;

// How a view's computation ended, and the picture that shows the view: the engine's result, or
// for an approximation over all shifts its shift union. The picture stays the engine's (see
// CVexelEngine::TakeViewImage); after a failure it may hold what it held before, and it is null
// when the engine has none.
struct ViewImage {
    Status status;
    const uint8_t* pixels = nullptr;
    bool grey = true;  // one byte a pixel; else three, in the source's order
};

}  // namespace imbrica
