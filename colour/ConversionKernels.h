// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "colour/ChannelOrder.h"

// Row kernels of the nine conversions: each writes out[i] for pixel i of a run of count pixels
// (bytes blue, green, red), with no progress and no threads; the driver supplies both.

namespace imbrica {

using ConversionKernel = void (*)(const uint8_t* bgr, uint8_t* out, int64_t count);

// The scalar definitions looped over the run, as written (ScalarConversions.h).
ConversionKernel PlainKernel(int slotIndex);

// Any x86-64: look-up tables for the attributes that depend only on (max, min), (sum, min),
// max or the sum, the scalar definitions for the three hues.
ConversionKernel PortableKernel(int slotIndex);

// AVX2 kernels (with SLEEF's vector arc cosine for the HSI hue); call only when the processor
// has AVX2.
ConversionKernel Avx2Kernel(int slotIndex);
// Other AVX2 kernels for the same bytes (null for the other slots): the three hues in double
// precision throughout, and gathers from the look-up tables for the three saturations.
ConversionKernel Avx2AlternativeKernel(int slotIndex);

// All nine attributes of a run at once: out[s][i] is attribute s (slot number - 1) of pixel i,
// the pixels' bytes in the order the kernel was chosen for.
using AllAttributesKernel = void (*)(const uint8_t* pixels, uint8_t* const* out, int64_t count);

// How a kernel for all nine writes its planes: through the caches, or six of the nine rows
// streamed past them (the same bytes either way).
enum class StoreKind { Plain, Streamed };

// The AVX2 kernel for all nine in one pass over pixels of the given order; call only when the
// processor has AVX2 and FMA.
AllAttributesKernel Avx2AllAttributesKernel(ChannelOrder order, StoreKind stores);

// The same kernel sixteen pixels a step in 512-bit vectors; call only when the processor has
// AVX-512 F, BW, VL and DQ besides AVX2 and FMA. Streamed stores need every plane to start on a
// 16-byte boundary; where one does not, it stores plain (the same bytes).
AllAttributesKernel Avx512AllAttributesKernel(ChannelOrder order, StoreKind stores);

}  // namespace imbrica
