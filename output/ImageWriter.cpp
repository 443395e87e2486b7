// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ImageWriter.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/FileExtension.h"
#include "frame/MessageTexts.h"
#include "output/ReplacingFile.h"

namespace imbrica {

namespace {

// Rows are gathered into blocks of about this many bytes before each write.
constexpr size_t kWriteBlockBytes = size_t(1) << 20;

std::string Reason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

// Binary netpbm: P6 (RGB, grey pixels repeated) or P5 (grey).
bool WriteNetpbm(CReplacingFile& file, const Picture& picture, bool asRgb) {
    const std::string header = std::string(asRgb ? "P6" : "P5") + "\n" +
                               std::to_string(picture.width) + " " +
                               std::to_string(picture.height) + "\n255\n";
    if (!file.Write(header.data(), header.size())) {
        return false;
    }
    const size_t w = size_t(picture.width);
    const size_t rowBytes = asRgb ? 3 * w : w;
    const size_t rowsPerBlock =
        std::max<size_t>(1, kWriteBlockBytes / std::max<size_t>(1, rowBytes));
    std::vector<uint8_t> block(rowsPerBlock * rowBytes);
    for (size_t y = 0; y < size_t(picture.height); y += rowsPerBlock) {
        const size_t rows = std::min(rowsPerBlock, size_t(picture.height) - y);
        uint8_t* out = block.data();
        for (size_t r = 0; r < rows; ++r) {
            if (picture.grey) {
                const uint8_t* in = picture.pixels + (y + r) * w;
                if (asRgb) {
                    for (size_t x = 0; x < w; ++x, out += 3) {
                        out[0] = out[1] = out[2] = in[x];
                    }
                } else {
                    out = std::copy(in, in + w, out);
                }
            } else {
                const uint8_t* in = picture.pixels + (y + r) * w * 3;
                for (size_t x = 0; x < w; ++x, out += 3, in += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
            }
        }
        if (!file.Write(block.data(), rows * rowBytes)) {
            return false;
        }
    }
    return true;
}

// The stream libpng writes to: every byte goes to the replacing file, and a refused write
// becomes a short fwrite, which libpng turns into its own error inside its own frames.
ssize_t WriteToReplacingFile(void* cookie, const char* data, size_t size) {
    return static_cast<CReplacingFile*>(cookie)->Write(data, size) ? ssize_t(size) : -1;
}

// PNG through libpng's simplified API: its errors come back as a return value and a message,
// never as a jump over our frames. Returns an empty string or libpng's message; a refused
// write leaves the file's error set.
std::string WritePng(CReplacingFile& file, const Picture& picture) {
    cookie_io_functions_t io{};
    io.write = WriteToReplacingFile;
    std::FILE* stream = fopencookie(&file, "w", io);
    if (!stream) {
        return Reason(errno);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = picture.grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const png_int_32 stride = png_int_32(picture.width) * (picture.grey ? 1 : 3);
    const int written =
        png_image_write_to_stdio(&image, stream, 0, picture.pixels, stride, nullptr);
    std::string error = written ? std::string() : std::string(image.message);
    png_image_free(&image);
    if (std::fclose(stream) != 0 && error.empty()) {
        error = "write failed";
    }
    return error;
}

}  // namespace

ImageFormat FormatNamed(const std::string& name) {
    if (name == "ppm") {
        return ImageFormat::Ppm;
    }
    if (name == "pgm") {
        return ImageFormat::Pgm;
    }
    if (name == "png") {
        return ImageFormat::Png;
    }
    return ImageFormat::Unknown;
}

ImageFormat FormatForFileName(const std::string& fileName) {
    return FormatNamed(LowerCaseExtension(fileName));
}

const char* FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Ppm:
            return "ppm";
        case ImageFormat::Pgm:
            return "pgm";
        case ImageFormat::Png:
            return "png";
        case ImageFormat::Unknown:
            break;
    }
    return "";
}

std::string WriteImage(const ImageTarget& target, const Picture& picture) {
    const ImageFormat format = target.format;
    const std::string fileName = target.name == "-" ? "standard output" : target.name;
    if (format == ImageFormat::Unknown) {
        return CannotWriteText(fileName, "not a .ppm, .pgm or .png picture");
    }
    if (format == ImageFormat::Pgm && !picture.grey) {
        return CannotWriteText(fileName, "a colour picture cannot be written as PGM");
    }
    CReplacingFile file;
    if (!file.Open(target.path)) {
        return CannotWriteText(fileName, Reason(file.Error()));
    }
    std::string error;
    if (format == ImageFormat::Png) {
        error = WritePng(file, picture);
    } else if (!WriteNetpbm(file, picture, format == ImageFormat::Ppm)) {
        error = Reason(file.Error());
    }
    if (file.Error() != 0) {
        error = Reason(file.Error());  // the system's reason says more than libpng's
    }
    if (error.empty() && !file.Commit()) {
        error = Reason(file.Error());
    }
    if (!error.empty()) {
        file.Abandon();
        return CannotWriteText(fileName, error);
    }
    return {};
}

}  // namespace imbrica
