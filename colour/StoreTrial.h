// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "colour/StoreDecision.h"

namespace imbrica {

// The store kind of one computation over units 0 .. unitCount - 1 (blocks, bands) of a family of
// kernels, at the core pool's thread count: the kind decided, or, while none is and the output
// is large enough, plain stores for even units and streamed ones for odd units, each unit timed
// (Run), and the faster kind recorded when the computation ends (Finish). Units are run from any
// thread, each once.
class CStoreTrial {
public:
    CStoreTrial(int family, int64_t unitCount, int64_t outputBytes);
    CStoreTrial(const CStoreTrial&) = delete;
    CStoreTrial& operator=(const CStoreTrial&) = delete;

    StoreKind KindFor(int64_t unit) const {
        return m_bMeasuring ? (unit % 2 == 0 ? StoreKind::Plain : StoreKind::Streamed) : m_kind;
    }

    // work(KindFor(unit)), timed while measuring.
    template <typename Work>
    void Run(int64_t unit, Work&& work) {
        if (!m_bMeasuring) {
            work(m_kind);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        work(KindFor(unit));
        m_times[size_t(unit)] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
    }

    // Records the faster kind if this computation measured; call once every unit has run.
    void Finish();

private:
    int m_nFamily;
    int m_nThreads;
    bool m_bMeasuring = false;
    StoreKind m_kind = StoreKind::Plain;
    std::vector<int64_t> m_times;
};

}  // namespace imbrica
