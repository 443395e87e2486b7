/*
 * Answers the engine's questions about check boxes and row ranges from a fixed set of settings,
 * and computes the attribute images those ranges refer to. The host keeps only a reference to the
 * slots, so they have to outlive it, and ComputeAttributeSlots should fill them before the ranges
 * are asked for.
 */
#include "cli/NewVexelHost.h"

namespace imbrica::cli {

bool NewVexelHost::IsChecked(ViewCheck check) const {
    switch (check) {
        case ViewCheck::NewVexel:
            return true;
        case ViewCheck::NewUpper:
        case ViewCheck::NewLower:
        case ViewCheck::Decision:
            // Just one of the three modes is checked: with mode Decision, NewUpper and NewLower
            // answer false.
            return check == m_settings.mode;
        case ViewCheck::KMeansBins:
            return m_settings.kmeans;
        case ViewCheck::Entropy:
            return m_settings.entropy;
        default:
            return false;
    }
}

void NewVexelHost::GetAttributeRanges(AttributeSelection& selection) const {
    // The loop writes picked rows only, so clearing first leaves null for each unpicked row.
    selection.pixels.fill(nullptr);
    for (int k = 0; k < kAttributeRowCount; ++k) {
        if (m_settings.rows.picked[size_t(k)]) {
            selection.pixels[size_t(k)] = m_slots[size_t(k)].GetData();
            selection.ranges[size_t(k)] =
                RangeOfRow(m_settings.rows.centre[size_t(k)], m_settings.rows.width[size_t(k)]);
        }
    }
}

void ComputeAttributeSlots(const CFrameSource& source, const std::array<bool, 9>& needed,
                           AttributeSlots& slots, IUserServices& services) {
    const int32_t pixelCount = source.Width() * source.Height();
    for (int k = 0; k < kAttributeSlotCount; ++k) {
        if (!needed[size_t(k)]) {
            continue;
        }
        const AttributeSlotInfo& info = kAttributeSlotInfo[size_t(k)];
        CAttributeImage& slot = slots[size_t(k)];
        slot.SetCaption(info.caption);
        slot.AllocateData(pixelCount, services);
        (slot.*info.compute)(source.Pixels(), nullptr);
    }
}

}  // namespace imbrica::cli
