// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/StoreTrial.h"

#include "frame/BlockPool.h"

namespace imbrica {

// Settles the store kind before any unit runs, from a forced setting, a recorded decision or a new
// measurement, whose times Finish turns into a recorded decision.
CStoreTrial::CStoreTrial(int family, int64_t unitCount, int64_t outputBytes)
    : m_nFamily(family), m_nThreads(CorePool().ThreadCount()) {
    switch (CurrentStoreSetting()) {
        case StoreSetting::Streamed:
            m_kind = StoreKind::Streamed;
            break;
        case StoreSetting::Measured:
            // DecidedStores comes last because it also fills m_kind; a small output never asks it
            // and keeps Plain.
            m_bMeasuring = unitCount >= 2 && outputBytes >= kMeasuredStoreBytes &&
                           !DecidedStores(family, m_nThreads, m_kind);
            break;
        default:
            break;
    }
    if (m_bMeasuring) {
        m_times.assign(size_t(unitCount), 0);
    }
}

void CStoreTrial::Finish() {
    if (m_bMeasuring) {
        RecordStores(m_nFamily, m_nThreads, FasterStores(m_times));
        m_bMeasuring = false;
    }
}

}  // namespace imbrica
