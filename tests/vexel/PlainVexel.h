// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain, step-by-step transliteration of the block algorithms, used as the oracle of the
// engine's fast kernels (tests) and as their baseline (benchmarks). Every loop follows the
// written method: the strict block grid, the per-block scans that stop at the deciding pixel,
// the median's partial selection, and the shift union built from one approximation per shift.

#include <cstdint>
#include <cstring>
#include <vector>

namespace imbrica::plain {

enum class Kind { Upper, Lower, Border };

struct Grid {
    int32_t blockHeight;
    int32_t blockWidth;
    int32_t shiftY;
    int32_t shiftX;
};

// The median of the n values in scratch (which it overwrites) by partial selection.
inline uint8_t Median(uint8_t* values, int32_t n) {
    const int32_t m = n % 2 == 0 ? n / 2 - 1 : (n - 1) / 2;
    auto smallestFrom = [&](int32_t from) {
        int32_t at = from;
        for (int32_t j = from + 1; j < n; ++j) {
            if (values[j] < values[at]) {
                at = j;
            }
        }
        return at;
    };
    for (int32_t i = 0; i < m; ++i) {
        const int32_t at = smallestFrom(i);
        if (at != i) {
            values[at] = values[i];
        }
    }
    const int32_t at = smallestFrom(m);
    const uint8_t lower = values[at];
    if (n % 2 != 0) {
        return lower;
    }
    values[at] = values[m];
    const uint8_t upper = values[smallestFrom(m + 1)];
    return uint8_t((lower + upper) / 2);
}

// Block mosaic of an image with `channels` bytes per pixel (1 or 3), each channel on its own.
// aggregate: 0 average, 1 min, 2 max, 3 median.
inline void Mosaic(const uint8_t* source, uint8_t* result, int32_t width, int32_t height,
                   int channels, const Grid& g, int aggregate) {
    const int32_t H = g.blockHeight;
    const int32_t W = g.blockWidth;
    const int32_t n = H * W;
    std::vector<uint8_t> scratch(size_t(n) * size_t(channels));
    for (int32_t t = g.shiftY; t < height - H; t += H) {
        for (int32_t l = g.shiftX; l < width - W; l += W) {
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int32_t y, int32_t x) {
                    return (size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c);
                };
                int32_t value = 0;
                if (aggregate == 0) {
                    int32_t sum = 0;
                    for (int32_t y = t; y < t + H; ++y) {
                        for (int32_t x = l; x < l + W; ++x) {
                            sum += source[at(y, x)];
                        }
                    }
                    value = sum / n;
                } else if (aggregate == 1) {
                    value = 255;
                    for (int32_t y = t; y < t + H; ++y) {
                        for (int32_t x = l; x < l + W; ++x) {
                            if (source[at(y, x)] < value) {
                                value = source[at(y, x)];
                            }
                        }
                    }
                } else if (aggregate == 2) {
                    value = 0;
                    for (int32_t y = t; y < t + H; ++y) {
                        for (int32_t x = l; x < l + W; ++x) {
                            if (source[at(y, x)] > value) {
                                value = source[at(y, x)];
                            }
                        }
                    }
                } else {
                    uint8_t* values = scratch.data() + size_t(c) * size_t(n);
                    int32_t k = 0;
                    for (int32_t y = t; y < t + H; ++y) {
                        for (int32_t x = l; x < l + W; ++x) {
                            values[k++] = source[at(y, x)];
                        }
                    }
                    value = Median(values, n);
                }
                for (int32_t y = t; y < t + H; ++y) {
                    for (int32_t x = l; x < l + W; ++x) {
                        result[at(y, x)] = uint8_t(value);
                    }
                }
            }
        }
    }
}

// One threshold approximation of an 8-bit image on one grid; a pixel is dark when below T.
inline void Approximate(const uint8_t* source, uint8_t* result, int32_t width, int32_t height,
                        const Grid& g, uint8_t threshold, Kind kind) {
    const int32_t H = g.blockHeight;
    const int32_t W = g.blockWidth;
    for (int32_t t = g.shiftY; t < height - H; t += H) {
        for (int32_t l = g.shiftX; l < width - W; l += W) {
            uint8_t value = 255;
            if (kind == Kind::Upper) {
                value = 255;
                for (int32_t y = t; y < t + H && value == 255; ++y) {
                    for (int32_t x = l; x < l + W; ++x) {
                        if (source[size_t(y) * size_t(width) + size_t(x)] < threshold) {
                            value = 0;
                            break;
                        }
                    }
                }
            } else if (kind == Kind::Lower) {
                value = 0;
                for (int32_t y = t; y < t + H && value == 0; ++y) {
                    for (int32_t x = l; x < l + W; ++x) {
                        if (!(source[size_t(y) * size_t(width) + size_t(x)] < threshold)) {
                            value = 255;
                            break;
                        }
                    }
                }
            } else {
                bool border = false;
                for (int32_t y = t; y < t + H && !border; ++y) {
                    bool darkSeen = false;
                    bool lightSeen = false;
                    for (int32_t x = l; x < l + W; ++x) {
                        const bool dark = source[size_t(y) * size_t(width) + size_t(x)] < threshold;
                        if (dark) {
                            if (lightSeen) {
                                border = true;
                                break;
                            }
                            darkSeen = true;
                        } else {
                            if (darkSeen) {
                                border = true;
                                break;
                            }
                            lightSeen = true;
                        }
                    }
                }
                value = border ? 0 : 255;
            }
            for (int32_t y = t; y < t + H; ++y) {
                std::memset(result + size_t(y) * size_t(width) + size_t(l), value, size_t(W));
            }
        }
    }
}

// The shift union: every shift in order (vertical outer, horizontal inner), its approximation
// into result, and every non-zero pixel inside its blocks set to 255 in shiftUnion (which the
// caller zero-filled). result is left as the shifts left it.
inline void ShiftUnion(const uint8_t* source, uint8_t* result, uint8_t* shiftUnion, int32_t width,
                       int32_t height, int32_t blockHeight, int32_t blockWidth, uint8_t threshold,
                       Kind kind) {
    for (int32_t sy = 0; sy < blockHeight; ++sy) {
        for (int32_t sx = 0; sx < blockWidth; ++sx) {
            const Grid g{blockHeight, blockWidth, sy, sx};
            Approximate(source, result, width, height, g, threshold, kind);
            for (int32_t t = sy; t < height - blockHeight; t += blockHeight) {
                for (int32_t l = sx; l < width - blockWidth; l += blockWidth) {
                    for (int32_t y = t; y < t + blockHeight; ++y) {
                        for (int32_t x = l; x < l + blockWidth; ++x) {
                            const size_t i = size_t(y) * size_t(width) + size_t(x);
                            if (result[i] != 0) {
                                shiftUnion[i] = 255;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace imbrica::plain
