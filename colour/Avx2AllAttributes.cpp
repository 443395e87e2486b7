// SPDX-License-Identifier: GPL-3.0-or-later
// All nine attributes in one pass over the pixels, with AVX2 and FMA (compiled with -mavx2
// -mfma, colour/CMakeLists.txt; run only when the processor reports both). Eight pixels a step
// share one load, their largest and smallest bytes and their sum:
//   - the four attributes that depend on (max, min) alone come from one 32-bit table entry a
//     pixel, the HSI saturation from its (sum, min) table; the tables hold the scalar
//     definitions' own bytes. The entries are loaded one by one into the vector: on some
//     processors the gather instruction costs twice as much;
//   - the intensity is integer arithmetic;
//   - the three hues are estimated in single precision from one fraction of the bytes; the
//     few pixels an estimate cannot settle are marked, and after each run of kRun pixels the
//     exact double kernels compute the marked ones four at a time, over their estimates;
//   - six of the nine rows are streamed past the caches (StoreRows).
// The last count mod 8 pixels go through the scalar definitions. The pixels' bytes come in
// either order (ChannelOrder): the load step puts them in place.

#include <algorithm>
#include <cstring>

#include "colour/AttributeTables.h"
#include "colour/Avx2Support.h"
#include "colour/ConversionKernels.h"

namespace imbrica {

namespace {

using namespace avx2;

// The four 8-byte rows of v (row k is bytes 8k .. 8k + 7); the rows whose bit is set in
// Streamed go to memory past the caches. The planes are far larger than the caches and written
// once, so a line that a plain store would first read is filled without that read. The
// processor joins a line's 8-byte stores in a write-combining buffer before writing the line,
// but it has few such buffers: with all nine rows streamed the kernel ran four times slower
// than with none, with six or seven of them faster than with none, on one thread and on all.
// Rows that the exact kernels write into after the run go through the caches.
template <unsigned Streamed>
inline void StoreRows(__m256i v, uint8_t* row0, uint8_t* row1, uint8_t* row2, uint8_t* row3) {
    const __m128i low = _mm256_castsi256_si128(v);
    const __m128i high = _mm256_extracti128_si256(v, 1);
    const auto store = [](uint8_t* row, __m128i bytes, bool streamed) {
        if (streamed) {
            _mm_stream_si64(reinterpret_cast<long long*>(row), _mm_cvtsi128_si64(bytes));
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row), bytes);
        }
    };
    store(row0, low, Streamed & 1);
    store(row1, _mm_unpackhi_epi64(low, low), Streamed & 2);
    store(row2, high, Streamed & 4);
    store(row3, _mm_unpackhi_epi64(high, high), Streamed & 8);
}

// Eight 32-bit loads base[index] (index scaled by Scale bytes), by scalar loads: on some
// processors the gather instruction costs twice as much.
template <int Scale>
inline __m256i Gather8(const void* base, __m256i index) {
    const uint8_t* bytes = static_cast<const uint8_t*>(base);
    const __m128i low = _mm256_castsi256_si128(index);
    const __m128i high = _mm256_extracti128_si256(index, 1);
    const uint64_t i01 = uint64_t(_mm_cvtsi128_si64(low)),
                   i23 = uint64_t(_mm_extract_epi64(low, 1));
    const uint64_t i45 = uint64_t(_mm_cvtsi128_si64(high)),
                   i67 = uint64_t(_mm_extract_epi64(high, 1));
    const auto at = [bytes](uint64_t i) {
        int32_t v;
        __builtin_memcpy(&v, bytes + size_t(uint32_t(i)) * Scale, 4);
        return v;
    };
    __m128i a = _mm_cvtsi32_si128(at(i01));
    a = _mm_insert_epi32(a, at(i01 >> 32), 1);
    a = _mm_insert_epi32(a, at(i23), 2);
    a = _mm_insert_epi32(a, at(i23 >> 32), 3);
    __m128i b = _mm_cvtsi32_si128(at(i45));
    b = _mm_insert_epi32(b, at(i45 >> 32), 1);
    b = _mm_insert_epi32(b, at(i67), 2);
    b = _mm_insert_epi32(b, at(i67 >> 32), 3);
    return _mm256_set_m128i(b, a);
}

template <ChannelOrder Order, bool Stream>
void AllAttributes(const uint8_t* pixels, uint8_t* const* out, int64_t count) {
    constexpr unsigned kFirstStreamed = Stream ? 0b0110 : 0;
    constexpr unsigned kSecondStreamed = Stream ? 0b1111 : 0;
    const AttributeTables& tables = GetAttributeTables();
    const int* maxMinTable = reinterpret_cast<const int*>(tables.maxMinAttributes);
    const uint8_t* sumMinTable = tables.hsiSaturationBySumMin;
    const __m256i hslGrey =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hslHueGreyLess));
    const __m256i hsvGrey =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tables.hsvHueGreyLess));
    // Eight dwords [a b c d] (two 128-bit lanes of four) to, per lane, a0..a3 b0..b3 c0..c3
    // d0..d3; then the lanes' quarters interleaved, so that 8-byte row k holds byte k of all
    // eight pixels in order.
    const __m256i byteColumns =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i quarters = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);

    const int64_t vectorEnd = count - count % 8;
    Pending hsiPending, hslPending, hsvPending;
    alignas(8) uint8_t hsiFlags[kRun / 8 + 8] = {}, hslFlags[kRun / 8 + 8], hsvFlags[kRun / 8 + 8];
    for (int64_t runStart = 0; runStart < vectorEnd; runStart += kRun) {
        const int64_t runLength = std::min<int64_t>(kRun, vectorEnd - runStart);
        // Byte j of the run's row s is attribute s of pixel runStart + j. The rows, held apart
        // from out: the byte stores below could alias it.
        const auto row = [&](int s) { return out[s] + runStart; };
        uint8_t* const hsiHueRow = row(0);
        uint8_t* const hsiSaturationRow = row(1);
        uint8_t* const intensityRow = row(2);
        uint8_t* const hslHueRow = row(3);
        uint8_t* const hslSaturationRow = row(4);
        uint8_t* const lightnessRow = row(5);
        uint8_t* const hsvHueRow = row(6);
        uint8_t* const hsvSaturationRow = row(7);
        uint8_t* const valueRow = row(8);
        const uint8_t* const run = pixels + 3 * runStart;
        int32_t hsiCount = 0, hslCount = 0, hsvCount = 0;
        for (int32_t i = 0; i < runLength; i += 8) {
            Pixels8 p;
            p.c = Load8<Order>(run + 3 * i);
            p.maxByte = Max3(p.c);
            p.minByte = Min3(p.c);
            p.sum = _mm256_add_epi32(_mm256_add_epi32(p.c.B, p.c.G), p.c.R);
            p.span = _mm256_sub_epi32(p.maxByte, p.minByte);
            p.grey = _mm256_cmpeq_epi32(p.span, _mm256_setzero_si256());

            // HSL saturation, lightness, HSV saturation and value: one entry by (max, min).
            // The products stay below 2^16, in the low halves of the lanes.
            const __m256i maxMinIndex = _mm256_add_epi32(
                _mm256_srli_epi32(_mm256_mullo_epi16(
                                      p.maxByte, _mm256_add_epi32(p.maxByte, _mm256_set1_epi32(1))),
                                  1),
                p.minByte);
            const __m256i maxMin = Gather8<4>(maxMinTable, maxMinIndex);
            // HSI saturation by (sum, min); the load reads 4 bytes, the table has 3 to spare.
            const __m256i sumMinIndex = _mm256_add_epi32(
                _mm256_mullo_epi16(p.minByte, _mm256_sub_epi32(_mm256_set1_epi32(509), p.minByte)),
                p.sum);
            const __m256i hsiSaturation =
                _mm256_and_si256(Gather8<1>(sumMinTable, sumMinIndex), _mm256_set1_epi32(0xFF));
            // sum / 3 for sum <= 765 as (sum * 21846) >> 16, on the low 16 bits of each lane (the
            // high ones are 0): 21846 / 2^16 exceeds 1/3 by less than 1.1e-5, too little to carry
            // any sum past the next multiple of 3.
            const __m256i intensity = _mm256_mulhi_epu16(p.sum, _mm256_set1_epi32(21846));

            const Hues hues = HueEstimates(p, SplitLevel(p.minByte), hslGrey, hsvGrey);
            hsiFlags[i >> 3] = uint8_t(hues.hsi.uncertain);
            hslFlags[i >> 3] = uint8_t(hues.hsl.uncertain);
            hsvFlags[i >> 3] = uint8_t(hues.hsv.uncertain);

            // Rows: HSI hue, HSI saturation, intensity, HSL hue (all 0..255 in 32-bit lanes).
            const __m256i first = _mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packus_epi32(hues.hsi.value, hsiSaturation),
                                    _mm256_packus_epi32(intensity, hues.hsl.value)),
                quarters);
            StoreRows<kFirstStreamed>(first, hsiHueRow + i, hsiSaturationRow + i, intensityRow + i,
                                      hslHueRow + i);
            // Rows: HSL saturation, lightness, HSV saturation, value.
            const __m256i second =
                _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(maxMin, byteColumns), quarters);
            StoreRows<kSecondStreamed>(second, hslSaturationRow + i, lightnessRow + i,
                                       hsvSaturationRow + i, valueRow + i);
            Store8(hsvHueRow + i, hues.hsv.value);
        }
        const int32_t groups = (runLength + 7) / 8;
        for (int32_t g = 0; g < groups; g += 8) {
            uint64_t word;
            std::memcpy(&word, hsiFlags + g, 8);
            if (word != 0) {
                for (int32_t k = g; k < std::min(g + 8, groups); ++k) {
                    hsiCount = Append(hsiPending, hsiCount, hsiFlags[k], 8 * k);
                }
            }
        }
        for (int32_t g = 0; g < groups; ++g) {
            hslCount = Append(hslPending, hslCount, hslFlags[g], 8 * g);
            hsvCount = Append(hsvPending, hsvCount, hsvFlags[g], 8 * g);
        }
        Settle<HsiHue4, Order>(hsiPending, hsiCount, run, hsiHueRow);
        Settle<HslHue4, Order>(hslPending, hslCount, run, hslHueRow);
        Settle<HsvHue4, Order>(hsvPending, hsvCount, run, hsvHueRow);
    }
    if constexpr (Stream) {
        _mm_sfence();  // the streamed rows reach memory before any other thread reads them
    }
    for (int64_t i = vectorEnd; i < count; ++i) {
        const uint8_t* p = pixels + 3 * i;
        for (int slot = 0; slot < 9; ++slot) {
            out[slot][i] =
                scalar::kPixelFunctions[slot](p[BlueByte(Order)], p[1], p[RedByte(Order)]);
        }
    }
}

}  // namespace

AllAttributesKernel Avx2AllAttributesKernel(ChannelOrder order, StoreKind stores) {
    if (order == ChannelOrder::Rgb) {
        return stores == StoreKind::Streamed ? AllAttributes<ChannelOrder::Rgb, true>
                                             : AllAttributes<ChannelOrder::Rgb, false>;
    }
    return stores == StoreKind::Streamed ? AllAttributes<ChannelOrder::Bgr, true>
                                         : AllAttributes<ChannelOrder::Bgr, false>;
}

}  // namespace imbrica
