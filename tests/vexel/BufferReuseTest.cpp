// SPDX-License-Identifier: GPL-3.0-or-later
// The engine writes its result, shift union and entropy image into buffers it had before (or
// was given back) whenever their size allows. A run of steps on one engine, through parameter
// changes of the same size, "All shifts" on and off, entropy on and off and size changes, must
// give at every step the bytes a fresh engine gives; on every other step the engine is first
// handed buffers full of 0xA5, so that a byte the step fails to write shows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vexel/BlockTestEngine.h"
#include "vexel/VexelEngine.h"

namespace imbrica {
namespace {

using test::RandomImage;

enum class Op { Mosaic, RgbMosaic, Approximate, NewVexel };

struct Step {
    const char* name;
    Op op;
    int32_t width;
    int32_t height;
    BlockParams block{2, 2, 0, 0};
    int32_t aggregate = kAverage;
    Approximation kind = Approximation::Upper;
    bool allShifts = false;
    bool entropy = false;
    NewVexelMode mode = NewVexelMode::Decision;
    uint8_t threshold = 128;
    // Recomputed on the engine's preparation, as a slider step does, instead of prepared anew.
    bool inPlace = false;
    // The result handed away afterwards, as the module does.
    bool take = false;
};

// The pictures of one size: an RGB frame and three attribute planes of few levels, so blocks
// are mixed and ranges cut through them.
struct Pictures {
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> planes[3];
};

const Pictures& PicturesOf(int32_t width, int32_t height) {
    static std::map<std::pair<int32_t, int32_t>, Pictures> cache;
    Pictures& p = cache[{width, height}];
    if (p.rgb.empty()) {
        const uint32_t seed = uint32_t(width * 1000 + height);
        p.rgb = RandomImage(width, height, 3, seed);
        for (int k = 0; k < 3; ++k) {
            p.planes[k] = RandomImage(width, height, 1, seed + 1 + uint32_t(k), 5);
        }
    }
    return p;
}

NewVexelRequest NewVexelOf(const Step& s, const Pictures& p) {
    NewVexelRequest request;
    for (int k = 0; k < 3; ++k) {
        request.selection.pixels[size_t(2 * k)] = p.planes[k].data();
        request.selection.ranges[size_t(2 * k)] = RangeOfRow(100 + 20 * k, 40 + s.threshold % 7);
    }
    request.bins = 16;
    request.mode = s.mode;
    request.entropy = s.entropy;
    return request;
}

Status RunStep(CVexelEngine& engine, const Step& s) {
    const Pictures& p = PicturesOf(s.width, s.height);
    const ApproximationRequest approximation{s.block, s.threshold, s.kind, s.allShifts};
    const MosaicRequest mosaic{s.block, s.aggregate};
    switch (s.op) {
        case Op::Mosaic:
            return s.inPlace ? engine.ComputeMosaic(mosaic)
                             : engine.BuildMosaic(p.planes[0].data(), s.width, s.height, mosaic);
        case Op::RgbMosaic:
            return s.inPlace ? engine.ComputeRgbMosaic(mosaic)
                             : engine.BuildRgbMosaic(p.rgb.data(), s.width, s.height, mosaic);
        case Op::Approximate:
            return s.inPlace ? engine.ComputeApproximation(approximation)
                             : engine.BuildApproximation(p.planes[0].data(), s.width, s.height,
                                                         approximation);
        case Op::NewVexel:
            return s.inPlace ? engine.ComputeNewVexel(NewVexelOf(s, p))
                             : engine.BeginNewVexel(s.width, s.height, NewVexelOf(s, p));
    }
    return {};
}

std::vector<uint8_t> Bytes(const uint8_t* data, size_t count) {
    return data ? std::vector<uint8_t>(data, data + count) : std::vector<uint8_t>{};
}

const Step kSteps[] = {
    {"mosaic", Op::Mosaic, 37, 23, {3, 4, 1, 2}},
    {"mosaic, median", Op::Mosaic, 37, 23, {3, 4, 1, 2}, kMedian},
    {"mosaic, other shift in place", Op::Mosaic, 37, 23, {3, 4, 2, 0}, kMedian, {}, false, false,
     {}, 128, true},
    {"upper", Op::Approximate, 37, 23, {3, 4, 1, 2}},
    {"upper, all shifts", Op::Approximate, 37, 23, {3, 4, 1, 2}, kAverage, Approximation::Upper,
     true},
    {"all shifts, threshold step in place", Op::Approximate, 37, 23, {3, 4, 1, 2}, kAverage,
     Approximation::Upper, true, false, {}, 140, true},
    {"border, all shifts, other block", Op::Approximate, 37, 23, {5, 2, 0, 0}, kAverage,
     Approximation::Border, true},
    {"lower, all shifts off in place", Op::Approximate, 37, 23, {5, 2, 0, 1}, kAverage,
     Approximation::Lower, false, false, {}, 128, true},
    {"lower, all shifts, taken", Op::Approximate, 37, 23, {2, 3, 0, 0}, kAverage,
     Approximation::Lower, true, false, {}, 128, false, true},
    {"rgb median", Op::RgbMosaic, 37, 23, {4, 4, 1, 1}, kMedian},
    {"rgb max in place", Op::RgbMosaic, 37, 23, {4, 3, 0, 1}, kMax, {}, false, false, {}, 128,
     true},
    {"new vexel, entropy", Op::NewVexel, 37, 23, {}, kAverage, {}, false, true},
    {"new vexel, entropy, centre step", Op::NewVexel, 37, 23, {}, kAverage, {}, false, true,
     NewVexelMode::Decision, 131, true},
    {"new vexel, entropy off", Op::NewVexel, 37, 23, {}, kAverage, {}, false, false,
     NewVexelMode::Decision, 128, true},
    {"new vexel, upper, entropy on", Op::NewVexel, 37, 23, {}, kAverage, {}, false, true,
     NewVexelMode::Upper, 128, true},
    {"new vexel, entropy, taken", Op::NewVexel, 37, 23, {}, kAverage, {}, false, true,
     NewVexelMode::Lower, 128, false, true},
    {"other size, all shifts", Op::Approximate, 20, 31, {3, 3, 0, 0}, kAverage,
     Approximation::Upper, true},
    {"other size, rgb average", Op::RgbMosaic, 20, 31, {2, 5, 1, 3}},
    {"no block at all, all shifts", Op::Approximate, 3, 2, {4, 4, 0, 0}, kAverage,
     Approximation::Lower, true},
    {"no block at all, entropy", Op::NewVexel, 3, 2, {}, kAverage, {}, false, true},
    {"first size again, mosaic", Op::Mosaic, 37, 23, {1, 1, 0, 0}, kMin},
    {"first size again, all shifts", Op::Approximate, 37, 23, {16, 2, 0, 0}, kAverage,
     Approximation::Border, true},
};

// What a step leaves: its status, its result and its union.
struct Outcome {
    StatusCode code;
    std::vector<uint8_t> result;
    std::vector<uint8_t> shiftUnion;
};

Outcome OutcomeOf(CVexelEngine& engine, const Step& s, const Status& status) {
    const size_t pixels = size_t(s.width) * size_t(s.height);
    const size_t bytes = pixels * (s.op == Op::RgbMosaic ? 3 : 1);
    Outcome outcome{status.code, {}, {}};
    outcome.result = Bytes(engine.GetResult(), bytes);
    if (s.op == Op::Approximate && s.allShifts) {
        outcome.shiftUnion = Bytes(engine.GetShiftUnion(), pixels);
    }
    return outcome;
}

// Step `last` on a fresh engine, after the preparation a step in place needs (the steps before
// it back to the last one that prepares): what the reused engine must match. A preparation
// writes every byte of its result, so the reused engine's earlier steps must not show.
Outcome FreshOutcome(size_t last) {
    CVexelEngine fresh;
    size_t first = last;
    while (first > 0 && kSteps[first].inPlace) {
        --first;
    }
    Status status;
    for (size_t i = first; i <= last; ++i) {
        status = RunStep(fresh, kSteps[i]);
    }
    return OutcomeOf(fresh, kSteps[last], status);
}

void GiveDirtyBuffers(CVexelEngine& engine, const Step& s) {
    const size_t pixels = size_t(s.width) * size_t(s.height);
    for (size_t bytes : {pixels * 3, pixels, pixels}) {
        auto dirty = std::make_unique<uint8_t[]>(bytes);
        std::memset(dirty.get(), 0xA5, bytes);
        engine.GiveBackBuffer(std::move(dirty), bytes);
    }
}

TEST(BufferReuse, EveryStepGivesTheBytesOfAFreshEngine) {
    CVexelEngine reused;
    // Results handed away, with their bytes when they were taken: the engine must not write
    // into them afterwards.
    std::vector<std::pair<std::unique_ptr<uint8_t[]>, std::vector<uint8_t>>> taken;
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const Step& s = kSteps[i];
        SCOPED_TRACE(s.name);
        if (i % 2 == 0) {
            GiveDirtyBuffers(reused, s);
        }
        const Outcome got = OutcomeOf(reused, s, RunStep(reused, s));
        const Outcome want = FreshOutcome(i);
        ASSERT_EQ(got.code, want.code);
        EXPECT_EQ(got.result, want.result);
        EXPECT_EQ(got.shiftUnion, want.shiftUnion);
        if (s.take) {
            std::unique_ptr<uint8_t[]> result = reused.TakeResult();
            ASSERT_TRUE(result);
            ASSERT_EQ(reused.GetResult(), nullptr);
            taken.emplace_back(std::move(result), got.result);
        }
        for (const auto& [buffer, bytes] : taken) {
            EXPECT_EQ(Bytes(buffer.get(), bytes.size()), bytes);
        }
    }
}

// A preparation after the result was taken, and without any spare, still has a result.
TEST(BufferReuse, PreparesAfterTheResultWasTaken) {
    const Step& s = kSteps[0];
    CVexelEngine engine;
    ASSERT_TRUE(RunStep(engine, s).Ok());
    const std::vector<uint8_t> first = Bytes(engine.GetResult(), 37 * 23);
    std::unique_ptr<uint8_t[]> taken = engine.TakeResult();
    ASSERT_TRUE(RunStep(engine, s).Ok());
    ASSERT_NE(engine.GetResult(), nullptr);
    EXPECT_NE(engine.GetResult(), taken.get());
    EXPECT_EQ(Bytes(engine.GetResult(), 37 * 23), first);
}

}  // namespace
}  // namespace imbrica
