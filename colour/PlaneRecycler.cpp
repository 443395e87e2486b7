// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/PlaneRecycler.h"

#include <mutex>
#include <utility>
#include <vector>

#include "frame/Allocate.h"

namespace imbrica {

namespace {

// Below this a plane is cheap to map afresh.
constexpr size_t kKeptMinimum = size_t{1} << 20;
constexpr size_t kKeptMaximum = 9;

struct KeptPlanes {
    std::mutex mutex;
    size_t bytes = 0;  // the size of every kept block
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
};

// Never destroyed: images that outlive it (statics destroyed after it) still give back.
KeptPlanes& Kept() {
    static KeptPlanes* kept = new KeptPlanes;
    return *kept;
}

}  // namespace

std::unique_ptr<uint8_t[]> TakePlane(size_t bytes) {
    std::vector<std::unique_ptr<uint8_t[]>> released;
    {
        KeptPlanes& kept = Kept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (!kept.blocks.empty() && kept.bytes == bytes) {
            std::unique_ptr<uint8_t[]> block = std::move(kept.blocks.back());
            kept.blocks.pop_back();
            return block;
        }
        released.swap(kept.blocks);
    }
    released.clear();  // the kept blocks go before a new one is asked for
    return AllocateBytes(bytes);
}

void KeepPlane(std::unique_ptr<uint8_t[]> block, size_t bytes) {
    if (!block || bytes < kKeptMinimum) {
        return;
    }
    std::vector<std::unique_ptr<uint8_t[]>> released;
    {
        KeptPlanes& kept = Kept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.bytes != bytes) {
            released.swap(kept.blocks);
            kept.bytes = bytes;
        }
        if (kept.blocks.size() < kKeptMaximum) {
            kept.blocks.push_back(std::move(block));
        }
    }
}

void ReleaseKeptPlanes() {
    std::vector<std::unique_ptr<uint8_t[]>> released;
    KeptPlanes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    released.swap(kept.blocks);
}

}  // namespace imbrica
