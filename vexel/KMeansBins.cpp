// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/KMeansBins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/Allocate.h"
#include "vexel/BinSnap.h"
#include "vexel/ByteHistogram.h"

namespace imbrica {

namespace {

constexpr int kValues = 256;
constexpr int kMaxKMeansBins = 32;
constexpr int kClasses = kMaxKMeansBins * kValues;
constexpr size_t kStripes = 4;

// The member lists of one run.
//
// Every member list is a sequence of pixel values (which pixel a value came from never matters).
// Reassignment builds the next list of bin m as the concatenation, over the current bins k in
// order, of the members of k's list that go to m, in list order; so if all lists are laid end to
// end in bin order, the next generation is a stable sort of the current one by new bin. Members
// that were in the same bin with the same value at the base generation go the same way at every
// later step, so they form a class (base bin, value); classes that went through the same bins
// form a group, and a list is its groups in the order of their bin paths, latest bin first,
// each group holding its members in base order. The lists are kept as
//  - the value histogram of each bin (what centroids, reassignment and bounds need), and
//  - the class order with its group boundaries (what the order of the lists needs),
// which costs O(bins x 256) a step instead of O(pixels). Only a fill step, which takes the last
// members of a list, needs the values in list order: the lists are then written out into a
// byte array (one pass over the base) and become the new base.
class CompactKMeans {
public:
    CompactKMeans(const uint8_t* image, size_t count, int bins, uint8_t* bufferA, uint8_t* bufferB)
        : m_image(image), m_nCount(count), m_nBins(bins), m_nQuantum(255 / bins + 1) {
        m_buffers[0] = bufferA;
        m_buffers[1] = bufferB;
        m_hist.assign(size_t(kClasses), 0);
        m_classCount.assign(size_t(kClasses), 0);
        m_classBin.assign(size_t(kClasses), 0);
    }

    void Run(int64_t iterationCap, KMeansStats& stats);
    void Bounds(int32_t* low, int32_t* high) const;

private:
    int64_t& Hist(int bin, int value) { return m_hist[size_t(bin * kValues + value)]; }
    int64_t Hist(int bin, int value) const { return m_hist[size_t(bin * kValues + value)]; }

    void InitialBins();
    void Rebase();
    void Materialise();
    void FillEmptyBins(KMeansStats& stats);
    void Reassign();

    const uint8_t* m_image;
    size_t m_nCount;
    int m_nBins;
    int m_nQuantum;

    // Value counts of the image's stripes: stripe s is pixels s x (N / 4) up to the next
    // stripe, the last one taking the remainder.
    std::array<std::array<int64_t, kValues>, kStripes> m_stripeCounts{};
    std::vector<int64_t> m_hist;  // [bin][value]: members of the current list with that value
    std::array<int64_t, kMaxKMeansBins> m_size{};
    std::array<double, kMaxKMeansBins> m_centroid{};
    std::array<double, kMaxKMeansBins> m_previous{};

    // The base generation: the image itself (members of bin v / q in pixel order) or one of the
    // two buffers, bin j's list at m_segStart[j], m_segLength[j] bytes.
    uint8_t* m_buffers[2];
    int m_nBase = -1;  // -1: the image
    std::array<size_t, kMaxKMeansBins> m_segStart{};
    std::array<size_t, kMaxKMeansBins> m_segLength{};

    // Classes c = base bin x 256 + value: members at the base, and the bin they are in now.
    std::vector<int64_t> m_classCount;
    std::vector<uint8_t> m_classBin;
    // The present classes in list order, with the group of each position (groups numbered in
    // list order).
    std::vector<uint16_t> m_order;
    std::vector<uint16_t> m_group;
};

void CompactKMeans::InitialBins() {
    // One value histogram per stripe of the image: the stripes' counts let the first write-out
    // run the stripes side by side (see Materialise).
    const uint8_t* image = m_image;
    const size_t stripe = m_nCount / kStripes;
    for (size_t s = 0; s < kStripes; ++s) {
        const size_t end = s + 1 == kStripes ? m_nCount : (s + 1) * stripe;
        AddByteCounts(image + s * stripe, end - s * stripe, m_stripeCounts[s].data());
    }
    for (int v = 0; v < kValues; ++v) {
        int64_t n = 0;
        for (size_t s = 0; s < kStripes; ++s) {
            n += m_stripeCounts[s][size_t(v)];
        }
        Hist(v / m_nQuantum, v) = n;
        m_size[size_t(v / m_nQuantum)] += n;
    }
    Rebase();
}

// The current lists become the base generation: one class per present (bin, value), one group
// per bin.
void CompactKMeans::Rebase() {
    m_order.clear();
    m_group.clear();
    int group = -1;
    for (int b = 0; b < m_nBins; ++b) {
        bool first = true;
        for (int v = 0; v < kValues; ++v) {
            const int64_t n = Hist(b, v);
            if (n == 0) {
                continue;
            }
            if (first) {
                ++group;
                first = false;
            }
            const int c = b * kValues + v;
            m_classCount[size_t(c)] = n;
            m_classBin[size_t(c)] = uint8_t(b);
            m_order.push_back(uint16_t(c));
            m_group.push_back(uint16_t(group));
        }
    }
}

// Writes the current lists, in bin order and list order, into the buffer that is not the base.
void CompactKMeans::Materialise() {
    const int target = m_nBase == 0 ? 1 : 0;
    uint8_t* out = m_buffers[target];
    const size_t groupCount = m_group.empty() ? 0 : size_t(m_group.back()) + 1;
    std::vector<size_t> cursor(groupCount, 0);
    std::vector<uint16_t> groupOfClass(size_t(kClasses), 0);
    for (size_t i = 0; i < m_order.size(); ++i) {
        cursor[m_group[i]] += size_t(m_classCount[m_order[i]]);
        groupOfClass[m_order[i]] = m_group[i];
    }
    size_t offset = 0;
    for (size_t& c : cursor) {
        const size_t size = c;
        c = offset;
        offset += size;
    }
    std::array<size_t*, kValues> slot{};
    if (m_nBase < 0) {
        // The image is cut into kStripes stripes written side by side, each with cursors of its
        // own that start where the earlier stripes' members of the group end: the order within
        // every group stays the pixel order, and the stripes do not wait on each other's
        // cursor updates.
        std::array<std::vector<size_t>, kStripes> stripeCursor;
        std::array<std::array<size_t*, kValues>, kStripes> stripeSlot{};
        for (size_t s = 0; s < kStripes; ++s) {
            stripeCursor[s] = cursor;
            for (int v = 0; v < kValues; ++v) {
                const uint16_t g = groupOfClass[size_t((v / m_nQuantum) * kValues + v)];
                cursor[g] += size_t(m_stripeCounts[s][size_t(v)]);
            }
            for (int v = 0; v < kValues; ++v) {
                stripeSlot[s][size_t(v)] =
                    stripeCursor[s].data() + groupOfClass[size_t((v / m_nQuantum) * kValues + v)];
            }
        }
        // Locals: a store through `out` (bytes) could otherwise alias the members.
        const uint8_t* image = m_image;
        const size_t stripe = m_nCount / kStripes;
        static_assert(kStripes == 4);
        const uint8_t* in0 = image;
        const uint8_t* in1 = image + stripe;
        const uint8_t* in2 = image + 2 * stripe;
        const uint8_t* in3 = image + 3 * stripe;
        size_t* const* slot0 = stripeSlot[0].data();
        size_t* const* slot1 = stripeSlot[1].data();
        size_t* const* slot2 = stripeSlot[2].data();
        size_t* const* slot3 = stripeSlot[3].data();
        for (size_t i = 0; i < stripe; ++i) {
            const uint8_t v0 = in0[i];
            const uint8_t v1 = in1[i];
            const uint8_t v2 = in2[i];
            const uint8_t v3 = in3[i];
            out[(*slot0[v0])++] = v0;
            out[(*slot1[v1])++] = v1;
            out[(*slot2[v2])++] = v2;
            out[(*slot3[v3])++] = v3;
        }
        for (size_t p = 4 * stripe; p < m_nCount; ++p) {
            const uint8_t v = image[p];
            out[(*slot3[v])++] = v;
        }
    } else {
        const uint8_t* in = m_buffers[m_nBase];
        for (int b = 0; b < m_nBins; ++b) {
            if (m_segLength[size_t(b)] == 0) {
                continue;
            }
            for (int v = 0; v < kValues; ++v) {
                slot[size_t(v)] = &cursor[groupOfClass[size_t(b * kValues + v)]];
            }
            const uint8_t* seg = in + m_segStart[size_t(b)];
            for (size_t i = 0; i < m_segLength[size_t(b)]; ++i) {
                const uint8_t v = seg[i];
                out[(*slot[v])++] = v;
            }
        }
    }
    // Groups are ordered by their current bin first, so each bin's list is one stretch.
    size_t start = 0;
    for (int b = 0; b < m_nBins; ++b) {
        m_segStart[size_t(b)] = start;
        m_segLength[size_t(b)] = size_t(m_size[size_t(b)]);
        start += size_t(m_size[size_t(b)]);
    }
    m_nBase = target;
}

void CompactKMeans::FillEmptyBins(KMeansStats& stats) {
    bool anyEmpty = false;
    int64_t largest = 0;
    for (int b = 0; b < m_nBins; ++b) {
        anyEmpty |= m_size[size_t(b)] == 0;
        largest = std::max(largest, m_size[size_t(b)]);
    }
    // From a largest bin of one member nothing is moved: the lists stay as they are.
    if (!anyEmpty || largest < 2) {
        return;
    }
    Materialise();
    ++stats.materialisations;
    uint8_t* lists = m_buffers[m_nBase];
    for (int j = 0; j < m_nBins; ++j) {
        if (m_size[size_t(j)] != 0) {
            continue;
        }
        int l = 0;
        for (int m = 1; m < m_nBins; ++m) {
            if (m_size[size_t(m)] > m_size[size_t(l)]) {
                l = m;
            }
        }
        int64_t moved = 0;
        while (moved < (m_size[size_t(l)] - moved) / 2) {
            ++moved;
        }
        if (moved == 0) {
            continue;
        }
        // Taking the members one at a time from the end of L and appending them to the empty
        // list j leaves L's last `moved` members, reversed, as j's whole list.
        const size_t end = m_segStart[size_t(l)] + m_segLength[size_t(l)];
        const size_t begin = end - size_t(moved);
        std::reverse(lists + begin, lists + end);
        for (size_t i = begin; i < end; ++i) {
            --Hist(l, lists[i]);
            ++Hist(j, lists[i]);
        }
        m_segStart[size_t(j)] = begin;
        m_segLength[size_t(j)] = size_t(moved);
        m_segLength[size_t(l)] -= size_t(moved);
        m_size[size_t(l)] -= moved;
        m_size[size_t(j)] = moved;
    }
    Rebase();
}

void CompactKMeans::Reassign() {
    const int bins = m_nBins;
    // target[k][v]: the bin a member of value v in bin k goes to. The scan from k over the
    // other bins with a strictly-less test ends on k when |v - centroid[k]| is a smallest
    // distance, else on the lowest-numbered bin at the smallest distance.
    std::vector<uint8_t> target(size_t(bins * kValues));
    std::array<double, kMaxKMeansBins> distance{};
    for (int v = 0; v < kValues; ++v) {
        int nearest = 0;
        for (int m = 0; m < bins; ++m) {
            distance[size_t(m)] = std::fabs(double(v) - m_centroid[size_t(m)]);
            if (distance[size_t(m)] < distance[size_t(nearest)]) {
                nearest = m;
            }
        }
        const double smallest = distance[size_t(nearest)];
        for (int k = 0; k < bins; ++k) {
            target[size_t(k * kValues + v)] =
                uint8_t(distance[size_t(k)] == smallest ? k : nearest);
        }
    }

    std::vector<int64_t> next(size_t(kClasses), 0);
    m_size.fill(0);
    for (int k = 0; k < bins; ++k) {
        for (int v = 0; v < kValues; ++v) {
            const int64_t n = Hist(k, v);
            if (n != 0) {
                const int m = target[size_t(k * kValues + v)];
                next[size_t(m * kValues + v)] += n;
                m_size[size_t(m)] += n;
            }
        }
    }
    m_hist.swap(next);

    // The class order becomes a stable sort by the new bin; a group splits where its classes
    // went to different bins.
    std::array<size_t, kMaxKMeansBins + 1> bucketStart{};
    for (uint16_t c : m_order) {
        const uint8_t bin = target[size_t(m_classBin[c] * kValues + (c % kValues))];
        m_classBin[c] = bin;
        ++bucketStart[size_t(bin) + 1];
    }
    for (int b = 0; b < bins; ++b) {
        bucketStart[size_t(b) + 1] += bucketStart[size_t(b)];
    }
    std::vector<uint16_t> order(m_order.size());
    std::vector<uint16_t> oldGroup(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i) {
        const size_t at = bucketStart[m_classBin[m_order[i]]]++;
        order[at] = m_order[i];
        oldGroup[at] = m_group[i];
    }
    int group = -1;
    int previousBin = -1;
    int previousGroup = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const int bin = m_classBin[order[i]];
        if (bin != previousBin || oldGroup[i] != previousGroup) {
            ++group;
            previousBin = bin;
            previousGroup = oldGroup[i];
        }
        m_group[i] = uint16_t(group);
    }
    m_order.swap(order);
}

void CompactKMeans::Run(int64_t iterationCap, KMeansStats& stats) {
    InitialBins();
    if (m_nBins == 1) {
        return;
    }
    m_previous.fill(-1e308);
    for (;;) {
        FillEmptyBins(stats);
        for (int j = 0; j < m_nBins; ++j) {
            // The sum of the member values is an integer below 2^53, exact in double whatever
            // the order of summation.
            int64_t sum = 0;
            for (int v = 0; v < kValues; ++v) {
                sum += int64_t(v) * Hist(j, v);
            }
            const int64_t n = m_size[size_t(j)];
            m_centroid[size_t(j)] = n != 0 ? double(sum) / double(n) : 0.0;
        }
        bool changed = false;
        for (int j = 0; j < m_nBins; ++j) {
            changed |= m_centroid[size_t(j)] != m_previous[size_t(j)];
        }
        m_previous = m_centroid;
        if (!changed) {
            return;
        }
        if (stats.iterations >= iterationCap) {
            stats.capped = true;
            return;
        }
        Reassign();
        ++stats.iterations;
    }
}

void CompactKMeans::Bounds(int32_t* low, int32_t* high) const {
    for (int j = 0; j < m_nBins; ++j) {
        low[j] = kEmptyBinLow;
        high[j] = kEmptyBinHigh;
        for (int v = 0; v < kValues; ++v) {
            if (Hist(j, v) != 0) {
                low[j] = std::min(low[j], int32_t(v));
                high[j] = int32_t(v);
            }
        }
    }
}

}  // namespace

bool ComputeKMeansBinBounds(const uint8_t* pixels, size_t pixelCount, int32_t bins, int32_t* low,
                            int32_t* high, KMeansStats* stats, int64_t iterationCap) {
    // One block for both value arrays, so that the memory check weighs them together.
    std::unique_ptr<uint8_t[]> buffers = AllocateBytes(2 * pixelCount);
    if (!buffers) {
        return false;
    }
    KMeansStats local;
    KMeansStats& s = stats != nullptr ? *stats : local;
    s = {};
    auto run = std::make_unique<CompactKMeans>(pixels, pixelCount, int(bins), buffers.get(),
                                               buffers.get() + pixelCount);
    run->Run(iterationCap, s);
    run->Bounds(low, high);
    return true;
}

}  // namespace imbrica
