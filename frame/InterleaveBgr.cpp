// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/InterleaveBgr.h"

#include <tmmintrin.h>

#include <array>

namespace imbrica {

namespace {

// The shuffle that places plane `plane` (0 blue, 1 green, 2 red) into 16-byte part `part` of 48
// output bytes: output byte 16 part + i is plane (16 part + i) mod 3's element (16 part + i) / 3;
// every other byte is zeroed (index 0x80), so the three shuffles of a part are OR'ed together.
constexpr std::array<int8_t, 16> ShuffleFor(int plane, int part) {
    std::array<int8_t, 16> indices{};
    for (int i = 0; i < 16; ++i) {
        // For plane 1 and part 1, i = 0 gives output byte 16; 16 mod 3 is 1, so it takes green
        // element 5, the green of pixel 5.
        const int at = 16 * part + i;
        indices[size_t(i)] = at % 3 == plane ? int8_t(at / 3) : int8_t(-128);
    }
    return indices;
}

// The load is unaligned because an array of int8_t promises only byte alignment.
__attribute__((target("ssse3"))) __m128i Load(const std::array<int8_t, 16>& indices) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices.data()));
}

// May run only on a processor with SSSE3: the attribute lets the compiler use those instructions
// in this function whatever the rest of the build targets, and InterleaveBgrRow makes the check.
__attribute__((target("ssse3"))) void InterleaveBgrRowShuffled(const uint8_t* red,
                                                               const uint8_t* green,
                                                               const uint8_t* blue, uint8_t* out,
                                                               int32_t width) {
    // Ordered by part, then blue, green, red, which is what the index 3 * part + plane below
    // relies on.
    static constexpr std::array<std::array<int8_t, 16>, 9> kShuffles = {
        ShuffleFor(0, 0), ShuffleFor(1, 0), ShuffleFor(2, 0), ShuffleFor(0, 1), ShuffleFor(1, 1),
        ShuffleFor(2, 1), ShuffleFor(0, 2), ShuffleFor(1, 2), ShuffleFor(2, 2)};
    __m128i shuffles[9];
    for (int i = 0; i < 9; ++i) {
        shuffles[i] = Load(kShuffles[size_t(i)]);
    }
    int32_t x = 0;
    // A step reads 16 bytes of each plane and writes 48, so the bound keeps both within the row.
    // At width 20 one step covers pixels 0 to 15 and the plain version writes the last 4 from out
    // + 48.
    for (; x + 16 <= width; x += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x));
        __m128i* o = reinterpret_cast<__m128i*>(out + 3 * size_t(x));
        for (int part = 0; part < 3; ++part) {
            const __m128i bytes =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, shuffles[3 * part]),
                                          _mm_shuffle_epi8(g, shuffles[3 * part + 1])),
                             _mm_shuffle_epi8(r, shuffles[3 * part + 2]));
            _mm_storeu_si128(o + part, bytes);
        }
    }
    InterleaveBgrRowPlain(red + x, green + x, blue + x, out + 3 * size_t(x), width - x);
}

}  // namespace

void InterleaveBgrRowPlain(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                           uint8_t* out, int32_t width) {
    // A width of 0, as when the shuffled steps covered the whole row, writes nothing.
    for (int32_t x = 0; x < width; ++x) {
        out[3 * size_t(x)] = blue[x];
        out[3 * size_t(x) + 1] = green[x];
        out[3 * size_t(x) + 2] = red[x];
    }
}

void InterleaveBgrRow(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* out,
                      int32_t width) {
    // The processor is asked once, on the first call; initialisation of a local static is
    // thread-safe, so rows may be interleaved from several threads.
    static const bool shuffled = __builtin_cpu_supports("ssse3");
    (shuffled ? InterleaveBgrRowShuffled : InterleaveBgrRowPlain)(red, green, blue, out, width);
}

}  // namespace imbrica
