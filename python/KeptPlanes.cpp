// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/KeptPlanes.h"

#include <mutex>
#include <utility>

#include "vexel/SparePlanes.h"

namespace imbrica::python {

namespace {

// Passes plane buffers between numpy arrays, engines and one process-wide store of spares. Planes
// enter the store through Keep and leave it through TakeKeptPlane, both under its mutex. The byte
// size travels beside each plane, since the pointer alone cannot tell it.
struct KeptPlanes {
    std::mutex mutex;
    CSparePlanes planes;
};

KeptPlanes& Kept() {
    // Never destroyed: arrays may be freed while the interpreter shuts down, after static
    // objects are gone.
    static KeptPlanes* kept = new KeptPlanes;
    return *kept;
}

void Keep(std::unique_ptr<uint8_t[]> plane, size_t bytes) {
    if (!plane) {
        return;
    }
    KeptPlanes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.planes.Put(std::move(plane), bytes);
}

// What an array's capsule owns: its plane and the plane's size.
struct ArrayPlane {
    std::unique_ptr<uint8_t[]> plane;
    size_t bytes;
};

}  // namespace

std::unique_ptr<uint8_t[]> TakeKeptPlane(size_t bytes) {
    KeptPlanes& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    return kept.planes.Take(bytes);
}

// The lock is taken anew for each plane, so other threads can take planes in between; the first
// miss ends the lending.
void LendKeptPlanes(CVexelEngine& engine, size_t bytes, int count) {
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<uint8_t[]> plane = TakeKeptPlane(bytes);
        if (!plane) {
            return;
        }
        engine.GiveBackBuffer(std::move(plane), bytes);
    }
}

void KeepEnginePlanes(CVexelEngine& engine, size_t bytes) {
    // Taken only if still there: a result the call has already moved into an array is no longer
    // the engine's to give.
    if (engine.GetResult()) {
        Keep(engine.TakeResult(), bytes);
    }
    if (engine.GetShiftUnion()) {
        Keep(engine.TakeShiftUnion(), bytes);
    }
    while (std::unique_ptr<uint8_t[]> spare = engine.TakeSpareBuffer(bytes)) {
        Keep(std::move(spare), bytes);
    }
}

py::array_t<uint8_t> KeptPlaneArray(std::unique_ptr<uint8_t[]> plane, size_t bytes,
                                    std::vector<py::ssize_t> shape) {
    // Read before the move below, which leaves plane null.
    uint8_t* data = plane.get();
    auto owner = std::make_unique<ArrayPlane>(ArrayPlane{std::move(plane), bytes});
    py::capsule capsule(owner.get(), [](void* p) {
        std::unique_ptr<ArrayPlane> freed(static_cast<ArrayPlane*>(p));
        Keep(std::move(freed->plane), freed->bytes);
    });
    owner.release();  // the capsule's now
    // With the capsule as its base, the array uses data without copying it.
    return py::array_t<uint8_t>(shape, data, capsule);
}

}  // namespace imbrica::python
