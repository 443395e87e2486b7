// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/VexelEngine.h"

namespace imbrica {

namespace {

// Turns a view request into the matching engine call and returns its status together with the
// picture to show. Overloaded merges one lambda per request type into a single callable for
// std::visit, so a request type without a lambda fails to compile. BuildView prepares the engine
// for a frame first; RecomputeView relies on that preparation and only computes again.
template <typename... Calls>
struct Overloaded : Calls... {
    using Calls::operator()...;
};
// Spelled out for compilers without the deduction of aggregates' template arguments (clang
// before 17).
template <typename... Calls>
Overloaded(Calls...) -> Overloaded<Calls...>;

}  // namespace

ViewImage CVexelEngine::BuildView(const uint8_t* pixels, int32_t width, int32_t height,
                                  const ViewRequest& request) {
    const Status status = std::visit(
        Overloaded{[&](const RgbMosaicRequest& r) {
                       return BuildRgbMosaic(pixels, width, height, r.mosaic);
                   },
                   [&](const MosaicRequest& r) { return BuildMosaic(pixels, width, height, r); },
                   [&](const ApproximationRequest& r) {
                       return BuildApproximation(pixels, width, height, r);
                   },
                   [&](const NewVexelRequest& r) { return BeginNewVexel(width, height, r); }},
        request);
    return ImageOf(request, status);
}

ViewImage CVexelEngine::RecomputeView(const ViewRequest& request) {
    const Status status = std::visit(
        Overloaded{[&](const RgbMosaicRequest& r) { return ComputeRgbMosaic(r.mosaic); },
                   [&](const MosaicRequest& r) { return ComputeMosaic(r); },
                   [&](const ApproximationRequest& r) { return ComputeApproximation(r); },
                   [&](const NewVexelRequest& r) { return ComputeNewVexel(r); }},
        request);
    return ImageOf(request, status);
}

// Fills in the picture after a failed status too. Only the RGB mosaic has three bytes a pixel, so
// it alone clears the grey flag.
ViewImage CVexelEngine::ImageOf(const ViewRequest& request, const Status& status) const {
    const auto* approximation = std::get_if<ApproximationRequest>(&request);
    const bool shiftUnion = approximation && approximation->allShifts;
    return {status, shiftUnion ? GetShiftUnion() : GetResult(),
            !std::holds_alternative<RgbMosaicRequest>(request)};
}

std::unique_ptr<uint8_t[]> CVexelEngine::TakeViewImage(const ViewImage& image) {
    // Tested first because a missing shift union is a null pointer as well, which a null picture
    // would match.
    if (image.pixels == nullptr) {
        return nullptr;
    }
    if (image.pixels == m_pShiftUnion.get()) {
        return TakeShiftUnion();
    }
    // The buffer is recognised by its address, so a picture that is neither of the two current
    // buffers yields null.
    return image.pixels == m_pResult.get() ? TakeResult() : nullptr;
}

}  // namespace imbrica
