// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/SparePlanes.h"

#include <utility>

namespace imbrica {

// Keeps finished byte planes in a small array so that they can be reused by size. The filled
// places come first, without gaps, the oldest at index 0. Put, Take and KeepOnly each keep that
// order by shifting, because the searches in Put and Take stop at the first empty place.
void CSparePlanes::Put(std::unique_ptr<uint8_t[]> plane, size_t bytes) {
    if (!plane) {
        return;
    }
    int free = 0;
    while (free < kCapacity && m_spares[free].plane) {
        ++free;
    }
    if (free == kCapacity) {
        // Moving place 1 onto place 0 is what frees the oldest plane.
        for (int i = 0; i + 1 < kCapacity; ++i) {
            m_spares[i] = std::move(m_spares[i + 1]);
        }
        free = kCapacity - 1;
    }
    m_spares[free] = {std::move(plane), bytes};
}

std::unique_ptr<uint8_t[]> CSparePlanes::Take(size_t bytes) {
    for (int i = 0; i < kCapacity && m_spares[i].plane; ++i) {
        if (m_spares[i].bytes == bytes) {
            std::unique_ptr<uint8_t[]> plane = std::move(m_spares[i].plane);
            for (int j = i; j + 1 < kCapacity; ++j) {
                m_spares[j] = std::move(m_spares[j + 1]);
            }
            m_spares[kCapacity - 1] = {};
            return plane;
        }
    }
    return nullptr;
}

void CSparePlanes::KeepOnly(size_t a, size_t b) {
    int kept = 0;
    for (int i = 0; i < kCapacity; ++i) {
        if (m_spares[i].plane && (m_spares[i].bytes == a || m_spares[i].bytes == b)) {
            // While nothing has been dropped yet, this moves a place onto itself, which unique_ptr
            // survives with its plane kept.
            m_spares[kept++] = std::move(m_spares[i]);
        }
    }
    for (int i = kept; i < kCapacity; ++i) {
        m_spares[i] = {};
    }
}

}  // namespace imbrica
