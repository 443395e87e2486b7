// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FfmpegDeclaredSize.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace imbrica {

namespace {

uint32_t Big16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}
uint32_t Big32(const uint8_t* p) {
    return Big16(p) << 16 | Big16(p + 2);
}
uint32_t Little16(const uint8_t* p) {
    return uint32_t{p[1]} << 8 | p[0];
}
uint32_t Little32(const uint8_t* p) {
    return Little16(p + 2) << 16 | Little16(p);
}

// PNG: the signature, then the IHDR chunk: length, "IHDR", width and height big-endian.
bool ReadPng(const uint8_t* p, size_t n, int64_t& width, int64_t& height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        return false;
    }
    width = Big32(p + 16);
    height = Big32(p + 20);
    return true;
}

// BMP: "BM", a 14-byte file header, then the info header whose first word is its size; the
// 12-byte core header has 16-bit sizes, the later ones signed 32-bit (negative height:
// top-down rows).
bool ReadBmp(const uint8_t* p, size_t n, int64_t& width, int64_t& height) {
    if (n < 26 || p[0] != 'B' || p[1] != 'M') {
        return false;
    }
    const uint32_t infoSize = Little32(p + 14);
    if (infoSize == 12) {
        width = Little16(p + 18);
        height = Little16(p + 20);
        return true;
    }
    width = int32_t(Little32(p + 18));
    height = int32_t(Little32(p + 22));
    if (height < 0) {
        height = -height;
    }
    return width >= 0;
}

// JPEG: segments after the start marker up to the first start-of-frame (SOF0..SOF15 but for
// DHT C4, JPG C8 and DAC CC): length, precision, then height and width big-endian.
bool ReadJpeg(const uint8_t* p, size_t n, int64_t& width, int64_t& height) {
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8) {
        return false;
    }
    size_t at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xff) {
            return false;
        }
        const uint8_t marker = p[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length
            at += 2;
            continue;
        }
        const uint32_t length = Big16(p + at + 2);
        if (length < 2) {
            return false;
        }
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            if (at + 9 > n) {
                return false;
            }
            height = Big16(p + at + 5);
            width = Big16(p + at + 7);
            return true;
        }
        if (marker == 0xda || marker == 0xd9) {  // scan data or end before any frame
            return false;
        }
        at += 2 + length;
    }
    return false;
}

// Netpbm P1..P6: magic, then width and height as decimal tokens, '#' comments to line end.
// PAM (P7): header lines "WIDTH n" and "HEIGHT n" up to "ENDHDR".
bool ReadNetpbm(const uint8_t* p, size_t n, int64_t& width, int64_t& height) {
    if (n < 3 || p[0] != 'P' || p[1] < '1' || p[1] > '7' || !std::isspace(p[2])) {
        return false;
    }
    size_t at = 2;
    auto token = [&](char* out, size_t capacity) {
        for (;;) {
            while (at < n && std::isspace(p[at])) {
                ++at;
            }
            if (at < n && p[at] == '#') {
                while (at < n && p[at] != '\n') {
                    ++at;
                }
                continue;
            }
            break;
        }
        size_t length = 0;
        while (at < n && !std::isspace(p[at]) && length + 1 < capacity) {
            out[length++] = char(p[at++]);
        }
        out[length] = 0;
        return length > 0;
    };
    auto number = [](const char* text, int64_t& value) {
        value = 0;
        for (const char* c = text; *c; ++c) {
            if (!std::isdigit(static_cast<unsigned char>(*c)) || value > (int64_t{1} << 40)) {
                return false;
            }
            value = value * 10 + (*c - '0');
        }
        return *text != 0;
    };
    char word[32];
    if (p[1] != '7') {
        return token(word, sizeof word) && number(word, width) && token(word, sizeof word) &&
               number(word, height);
    }
    bool haveWidth = false;
    bool haveHeight = false;
    while (token(word, sizeof word) && std::strcmp(word, "ENDHDR") != 0) {
        if (std::strcmp(word, "WIDTH") == 0) {
            haveWidth = token(word, sizeof word) && number(word, width);
        } else if (std::strcmp(word, "HEIGHT") == 0) {
            haveHeight = token(word, sizeof word) && number(word, height);
        }
    }
    return haveWidth && haveHeight;
}

// The EXIF orientation of a TIFF structure ("II" or "MM", 42, the first directory's offset):
// 1 when it states none. 0 where it cannot be read with certainty.
int ExifOrientation(const uint8_t* tiff, size_t n) {
    if (n < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M'))) {
        return 0;
    }
    const bool little = tiff[0] == 'I';
    const auto u16 = [&](size_t at) { return little ? Little16(tiff + at) : Big16(tiff + at); };
    const auto u32 = [&](size_t at) { return little ? Little32(tiff + at) : Big32(tiff + at); };
    if (u16(2) != 42) {
        return 0;
    }
    // Entries of 12 bytes: tag, type, count, value (a SHORT in the first two bytes).
    enum { kOrientation = 0x0112, kExifDirectory = 0x8769, kGpsDirectory = 0x8825 };
    const auto entries = [&](size_t directory, auto&& visit) {
        if (directory + 2 > n || u16(directory) > (n - directory - 2) / 12) {
            return false;
        }
        const size_t count = u16(directory);
        for (size_t e = 0; e < count; ++e) {
            if (!visit(directory + 2 + 12 * e)) {
                return false;
            }
        }
        return true;
    };
    int orientation = 1;
    std::vector<size_t> nested;
    const bool read = entries(u32(4), [&](size_t entry) {
        const uint32_t tag = u16(entry);
        if (tag == kOrientation) {
            const uint32_t type = u16(entry + 2);
            if (u32(entry + 4) != 1 || (type != 3 && type != 4)) {
                return false;
            }
            orientation = int(type == 3 ? u16(entry + 8) : std::min<uint32_t>(u32(entry + 8), 9));
        } else if (tag == kExifDirectory || tag == kGpsDirectory) {
            nested.push_back(u32(entry + 8));
        }
        return true;
    });
    if (!read) {
        return 0;
    }
    // Decoders that read nested directories too might take an orientation found there.
    for (size_t directory : nested) {
        const bool clean =
            entries(directory, [&](size_t entry) { return u16(entry) != kOrientation; });
        if (!clean) {
            return 0;
        }
    }
    return orientation;
}

// JPEG: the EXIF segment (APP1, "Exif\0\0", then TIFF) among those before the first frame.
bool JpegTransposition(const uint8_t* p, size_t n, bool& transposed) {
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8) {
        return false;
    }
    int orientation = 1;
    bool seenExif = false;
    size_t at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xff) {
            return false;
        }
        const uint8_t marker = p[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        const size_t length = Big16(p + at + 2);
        if (length < 2 || marker == 0xda || marker == 0xd9) {
            return false;
        }
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            transposed = orientation >= 5 && orientation <= 8;
            return true;
        }
        if (at + 2 + length > n) {
            return false;
        }
        if (marker == 0xe1 && length >= 8 && std::memcmp(p + at + 4, "Exif\0\0", 6) == 0) {
            if (seenExif) {
                return false;
            }
            seenExif = true;
            orientation = ExifOrientation(p + at + 10, length - 8);
            if (orientation == 0) {
                return false;
            }
        }
        at += 2 + length;
    }
    return false;
}

// PNG: the chunks before the first IDAT, none of them "eXIf".
bool PngTransposition(const uint8_t* p, size_t n, bool& transposed) {
    size_t at = 8;
    while (at + 8 <= n) {
        const uint32_t length = Big32(p + at);
        const uint8_t* type = p + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            transposed = false;
            return true;
        }
        if (std::memcmp(type, "eXIf", 4) == 0 || length > n) {
            return false;
        }
        at += 12 + size_t(length);
    }
    return false;
}

}  // namespace

bool ReadDeclaredTransposition(const uint8_t* head, size_t size, bool& transposed) {
    transposed = false;
    int64_t width = 0, height = 0;
    if (ReadPng(head, size, width, height)) {
        return PngTransposition(head, size, transposed);
    }
    if (ReadBmp(head, size, width, height) || ReadNetpbm(head, size, width, height)) {
        return true;
    }
    return JpegTransposition(head, size, transposed);
}

bool ReadDeclaredPictureSize(const uint8_t* head, size_t size, int64_t& width, int64_t& height) {
    width = height = 0;
    return ReadPng(head, size, width, height) || ReadBmp(head, size, width, height) ||
           ReadJpeg(head, size, width, height) || ReadNetpbm(head, size, width, height);
}

}  // namespace imbrica
