// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FfmpegDeclaredSize.h"

#include <cctype>
#include <cstring>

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

}  // namespace

bool ReadDeclaredPictureSize(const uint8_t* head, size_t size, int64_t& width, int64_t& height) {
    width = height = 0;
    return ReadPng(head, size, width, height) || ReadBmp(head, size, width, height) ||
           ReadJpeg(head, size, width, height) || ReadNetpbm(head, size, width, height);
}

}  // namespace imbrica
