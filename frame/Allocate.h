#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace imbrica {

// An uninitialised byte block, or null when the memory cannot be had. Zero bytes still give a
// valid, non-null block.
inline std::unique_ptr<uint8_t[]> AllocateBytes(size_t count) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[count > 0 ? count : 1]);
}

}  // namespace imbrica
