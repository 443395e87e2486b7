/*
 * Writes a picture to disk as binary netpbm or PNG, chosen by the file name's extension.
 * WriteImage refuses unsuitable names before it opens anything, then passes the open file to
 * WriteNetpbm or WritePng, which both get their rows one at a time from FillRow. Errors travel
 * back as text, an empty string meaning success, and a failed write removes the output file.
 */
#include "cli/ImageWriter.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace imbrica::cli {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) {
            std::fclose(f);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One output row in file order: RGB for colour, or the grey bytes.
void FillRow(const Picture& picture, int32_t y, bool asRgb, std::vector<uint8_t>& row) {
    const size_t w = size_t(picture.width);
    if (picture.grey) {
        const uint8_t* in = picture.pixels + size_t(y) * w;
        if (!asRgb) {
            row.assign(in, in + w);
            return;
        }
        row.resize(w * 3);
        for (size_t x = 0; x < w; ++x) {
            // Equal red, green and blue show as the same grey: 90 becomes 90, 90, 90.
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = in[x];
        }
        return;
    }
    const uint8_t* in = picture.pixels + size_t(y) * w * 3;
    row.resize(w * 3);
    for (size_t x = 0; x < w; ++x) {
        // The frame stores blue first and the files want red first, so the outer bytes swap: 10,
        // 20, 30 is written as 30, 20, 10.
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
    }
}

// Reads errno, so it has to be called straight after the call that failed.
std::string ErrnoText(const std::string& fileName) {
    return "Cannot write " + fileName + ": " + std::strerror(errno);
}

std::string WriteNetpbm(std::FILE* f, const Picture& picture, bool asRgb) {
    // The header ends with exactly one newline after the maximum value 255; the pixel bytes start
    // right behind it.
    std::fprintf(f, "%s\n%d %d\n255\n", asRgb ? "P6" : "P5", picture.width, picture.height);
    std::vector<uint8_t> row;
    for (int32_t y = 0; y < picture.height; ++y) {
        FillRow(picture, y, asRgb, row);
        if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) {
            return "write failed";
        }
    }
    return {};
}

std::string WritePng(std::FILE* f, const Picture& picture) {
    // With null handlers libpng keeps its default error handling, which jumps back to the setjmp
    // point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return "cannot create the PNG writer";
    }
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the calls that follow, since an error in one of them
    // returns here with a nonzero value.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "PNG encoding failed";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 picture.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    std::vector<uint8_t> row;
    for (int32_t y = 0; y < picture.height; ++y) {
        // The row layout must match the colour type in the header: one byte a pixel for grey,
        // three for colour.
        FillRow(picture, y, !picture.grey, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

ImageFormat FormatForFileName(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    // A name without a dot has no extension to judge by.
    if (dot == std::string::npos) {
        return ImageFormat::Unknown;
    }
    std::string ext = fileName.substr(dot + 1);
    // tolower needs a value in unsigned char's range, hence the parameter type.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "ppm") {
        return ImageFormat::Ppm;
    }
    if (ext == "pgm") {
        return ImageFormat::Pgm;
    }
    if (ext == "png") {
        return ImageFormat::Png;
    }
    return ImageFormat::Unknown;
}

std::string WriteImage(const std::string& fileName, const Picture& picture) {
    const ImageFormat format = FormatForFileName(fileName);
    if (format == ImageFormat::Unknown) {
        return "OUTPUT must end in .ppm, .pgm or .png: " + fileName;
    }
    // Checked before fopen, because "wb" would already have emptied an existing file.
    if (format == ImageFormat::Pgm && !picture.grey) {
        return "a colour picture cannot be written as .pgm: " + fileName;
    }
    FilePtr file(std::fopen(fileName.c_str(), "wb"));
    if (!file) {
        return ErrnoText(fileName);
    }
    std::string error = format == ImageFormat::Png ? WritePng(file.get(), picture)
                                                   : WriteNetpbm(file.get(), picture,
                                                                 format == ImageFormat::Ppm);
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (error.empty() && std::fflush(file.get()) != 0) {
        error = ErrnoText(fileName);
    }
    // release gives up ownership so that the deleter does not close the file a second time; an
    // earlier error is kept over one from closing.
    if (std::fclose(file.release()) != 0 && error.empty()) {
        error = ErrnoText(fileName);
    }
    if (!error.empty()) {
        std::remove(fileName.c_str());
        // Texts from ErrnoText already carry the prefix and file name; the writers' short texts
        // get them here.
        return error.rfind("Cannot write", 0) == 0 ? error : "Cannot write " + fileName + ": " + error;
    }
    return {};
}

}  // namespace imbrica::cli
