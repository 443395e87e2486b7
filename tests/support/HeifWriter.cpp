// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HeifWriter.h"

#include <libheif/heif.h>

#include <memory>

namespace imbrica::test {

// Encodes one raw frame into a HEIC file, going from a BGR buffer through a libheif RGB image and
// encoder to a context that is finally written to disk. Each libheif object passes to a unique_ptr
// with its own release function, so an early return frees what was made so far. Failures come back
// as text, and success is the empty string.
std::string WriteOrientedHeic(const std::string& path, int32_t width, int32_t height,
                              const std::vector<uint8_t>& bgr, int orientation) {
    if (bgr.size() != size_t(width) * size_t(height) * 3) {
        return "the frame is not width x height x 3 bytes";
    }
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok) {
        return "libheif has no HEVC encoder";
    }
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder,
                                                                   heif_encoder_release);
    // The error from heif_image_create is not read: on failure the pointer stays null, which the
    // test below catches before a plane is added.
    heif_image* rawImage = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage);
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
    if (!image ||
        heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code !=
            heif_error_Ok) {
        return "no memory for the picture";
    }
    // Rows are addressed by libheif's stride, which can be larger than width * 3 because of
    // padding. The input has no padding: at width 2, pixel (1, 1) starts at byte (1 * 2 + 1) * 3 =
    // 9.
    int stride = 0;
    uint8_t* rows = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* in = &bgr[(size_t(y) * width + x) * 3];
            uint8_t* out = rows + size_t(y) * stride + size_t(x) * 3;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    heif_encoder_set_lossy_quality(encoder.get(), 100);
    // Quality alone would not keep the colours sharp: with subsampled chroma, neighbouring pixels
    // share colour values.
    heif_encoder_set_parameter(encoder.get(), "chroma", "444");
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // The values of heif_orientation are the EXIF numbers 1 to 8, so a cast is enough.
    options->image_orientation = heif_orientation(orientation);
    const heif_error encoded = heif_context_encode_image(context.get(), image.get(), encoder.get(),
                                                         options.get(), nullptr);
    if (encoded.code != heif_error_Ok) {
        return encoded.message;
    }
    // Encoding only adds the picture to the context; the file appears here.
    const heif_error written = heif_context_write_to_file(context.get(), path.c_str());
    return written.code == heif_error_Ok ? std::string() : written.message;
}

}  // namespace imbrica::test
