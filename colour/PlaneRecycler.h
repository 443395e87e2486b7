// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imbrica {

// Attribute planes freed by their images, kept for the next planes of the same size: "Create
// table" on a frame of the size before (the next photograph of a camera, a reload) gets pages
// that are already mapped instead of paying a page fault and a zeroed page for every one of
// them. At most nine blocks are kept, all of one size; a request of another size releases them
// before it allocates, so the memory in use never grows past what a plain free and allocate
// would hold.

// A block of `bytes` bytes, its contents undefined: a kept one of exactly that size, else a
// fresh one (AllocateBytes, huge pages for large blocks); null when the memory cannot be had.
std::unique_ptr<uint8_t[]> TakePlane(size_t bytes);

// Keeps a block of `bytes` bytes for TakePlane, or frees it: small blocks, and blocks beyond
// the nine kept, are freed.
void KeepPlane(std::unique_ptr<uint8_t[]> block, size_t bytes);

// Frees every kept block.
void ReleaseKeptPlanes();

}  // namespace imbrica
