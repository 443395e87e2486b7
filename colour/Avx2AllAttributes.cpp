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
//   - in the streamed kind, six of the nine rows go past the caches (StoreRows).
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
        const RunRows rows(out, runStart);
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
            StoreRows<kFirstStreamed>(first, rows[kHsiHueRow] + i, rows[kHsiSaturationRow] + i,
                                      rows[kIntensityRow] + i, rows[kHslHueRow] + i);
            // Rows: HSL saturation, lightness, HSV saturation, value.
            const __m256i second =
                _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(maxMin, byteColumns), quarters);
            StoreRows<kSecondStreamed>(second, rows[kHslSaturationRow] + i, rows[kLightnessRow] + i,
                                       rows[kHsvSaturationRow] + i, rows[kValueRow] + i);
            Store8(rows[kHsvHueRow] + i, hues.hsv.value);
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
        Settle<HsiHue4, Order>(hsiPending, hsiCount, run, rows[kHsiHueRow]);
        Settle<HslHue4, Order>(hslPending, hslCount, run, rows[kHslHueRow]);
        Settle<HsvHue4, Order>(hsvPending, hsvCount, run, rows[kHsvHueRow]);
    }
    FinishAllNine<Order, Stream>(pixels, out, vectorEnd, count);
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
