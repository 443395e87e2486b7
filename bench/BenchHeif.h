// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// HEIC and AVIF files of a blue-green-red frame for the load benchmarks, encoded with
// libheif's own encoders (x265, aom) into the benchmarks' temporary folder, and libheif's own
// decode of such a file to interleaved RGB, the measure the HEIF load rows compare against.

#include <libheif/heif.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchJpeg.h"

namespace imbrica::bench {

// Writes bgr (width x height, top row first) as NAME in the folder, 4:2:0 at the quality
// given. The path, or an empty string when it could not be written.
inline std::string WriteBenchHeif(const std::string& name, const std::vector<uint8_t>& bgr,
                                  int width, int height, heif_compression_format format,
                                  int quality) {
    const std::string& folder = BenchFolder();
    if (folder.empty() || bgr.size() != size_t(width) * size_t(height) * 3) {
        return {};
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    std::string path = folder + "/" + name;
    bool ok =
        heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok &&
        heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code ==
            heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = bgr.data() + size_t(y) * width * 3;
            uint8_t* out = rows + size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
        }
        heif_encoder_set_lossy_quality(encoder, quality);
        if (format == heif_compression_AV1) {
            heif_encoder_set_parameter(encoder, "speed", "9");
        }
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
                 heif_error_Ok &&
             heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    }
    heif_image_release(image);
    if (encoder) {
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return ok ? path : std::string();
}

// A plain libheif caller's load: read the file by name, decode its primary picture to
// interleaved RGB with tiles on `threads` threads (0: the calling thread only). The picture's
// width, or 0 when a step fails.
inline int LibheifDecodeToRgb(const std::string& path, int threads) {
    heif_context* context = heif_context_alloc();
    heif_context_set_max_decoding_threads(context, threads);
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    int width = 0;
    if (heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
                .code == heif_error_Ok) {
        width = heif_image_get_width(image, heif_channel_interleaved);
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return width;
}

}  // namespace imbrica::bench
