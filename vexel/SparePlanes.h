// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imbrica {

// Byte planes a computation has finished with, kept to be written again instead of freed: a
// fresh plane of photo size costs its page faults on first touch, often more than the
// computation that fills it. A plane comes back only for its very size, and with its old bytes:
// whoever takes one writes every byte it shows.
class CSparePlanes {
public:
    static constexpr int kCapacity = 3;

    // Keeps plane (of `bytes` bytes; null is ignored); when all places are taken, the plane
    // kept longest goes.
    void Put(std::unique_ptr<uint8_t[]> plane, size_t bytes);
    // A kept plane of exactly `bytes` bytes, or null.
    std::unique_ptr<uint8_t[]> Take(size_t bytes);
    // Frees every kept plane of a size other than `a` or `b`.
    void KeepOnly(size_t a, size_t b);

private:
    struct Spare {
        std::unique_ptr<uint8_t[]> plane;
        size_t bytes = 0;
    };
    Spare m_spares[kCapacity];  // in the order they were put, the oldest first
};

}  // namespace imbrica
