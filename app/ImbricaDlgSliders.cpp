// SPDX-License-Identifier: GPL-3.0-or-later
// The sliders and the editable edits: each slider sets its member, keeps it within its limits
// and starts the recomputation of what is shown.
//
// Qt's slider actions stand for the trackbar's scroll codes: a single step towards the minimum
// is "line up" (the up or left arrow), towards the maximum "line down"; page steps and moving
// the thumb (dragging, the wheel, a click that sets the thumb) set the member to the thumb's
// position, and so do home and end (to the minimum or maximum); releasing the thumb changes
// nothing.
// The action is reported before the slider takes its new value, so the thumb's position is
// sliderPosition(). The data exchange writes the controls with their handlers off.
#include <QAbstractSlider>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

namespace {

enum class ScrollCode { LineUp, LineDown, Position, Other };

ScrollCode ScrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return ScrollCode::LineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return ScrollCode::LineDown;
        case QAbstractSlider::SliderPageStepAdd:
        case QAbstractSlider::SliderPageStepSub:
        case QAbstractSlider::SliderMove:
        // Home and End go to the ends of the range, as on any slider of the desktop.
        case QAbstractSlider::SliderToMinimum:
        case QAbstractSlider::SliderToMaximum:
            return ScrollCode::Position;
        default:
            return ScrollCode::Other;
    }
}

// How a slider keeps its member: the line-step limits, and whether its action runs after a
// line step that left the member where it was.
struct SliderLimits {
    int32_t low;
    int32_t high;
    bool actOnUnchangedLine;
};

// Applies one scroll code to member; true when the slider's action is due.
bool Scroll(ScrollCode code, int position, const SliderLimits& limits, int32_t& member) {
    switch (code) {
        case ScrollCode::LineUp:
            if (member > limits.low) {
                --member;
                return true;
            }
            return limits.actOnUnchangedLine;
        case ScrollCode::LineDown:
            if (member < limits.high) {
                ++member;
                return true;
            }
            return limits.actOnUnchangedLine;
        case ScrollCode::Position:
            member = position;
            return true;
        case ScrollCode::Other:
            return false;
    }
    return false;
}

// The block sizes, the bin value and the row ranges run their action only when a line step
// changed them; the shifts and the threshold after every line step. The row sliders' line
// steps follow the thumb to both ends of the range.
constexpr SliderLimits kBlockHeightLimits{kBlockHeight.limit.low, kBlockHeight.limit.high, false};
constexpr SliderLimits kBlockWidthLimits{kBlockWidth.limit.low, kBlockWidth.limit.high, false};
constexpr SliderLimits kThresholdLimits{kThreshold.limit.low, kThreshold.limit.high, true};
constexpr SliderLimits kBinLimits{kBins.limit.low, kBins.limit.high, false};
constexpr SliderLimits kCentreLimits{kRowCentre.limit.low, kRowCentre.limit.high, false};
constexpr SliderLimits kWidthLimits{kRowWidth.limit.low, kRowWidth.limit.high, false};

// A shift slider: below its block size, the action after every line step.
SliderLimits ShiftSliderLimits(int32_t blockSize) {
    const ParameterLimit limit = ShiftLimit(blockSize);
    return {limit.low, limit.high, true};
}

}  // namespace

void CImbricaDlg::ScrollSlider(int sliderId, int action) {
    QSlider* slider = Slider(sliderId);
    if (!slider) {
        return;
    }
    // The threshold is a byte: it is stepped as a number and stored back before the action.
    int32_t threshold = m_nThreshold;
    int32_t* member = nullptr;
    SliderLimits limits{};
    switch (sliderId) {
        case kBlockHeightSlider:
            member = &m_nBlockHeight;
            limits = kBlockHeightLimits;
            break;
        case kBlockWidthSlider:
            member = &m_nBlockWidth;
            limits = kBlockWidthLimits;
            break;
        case kShiftYSlider:
            member = &m_nShiftY;
            limits = ShiftSliderLimits(m_nBlockHeight);
            break;
        case kShiftXSlider:
            member = &m_nShiftX;
            limits = ShiftSliderLimits(m_nBlockWidth);
            break;
        case kThresholdSlider:
            member = &threshold;
            limits = kThresholdLimits;
            break;
        case kBinsSlider:
            member = &m_nBins;
            limits = kBinLimits;
            break;
        default:
            for (int row = 1; row <= kAttributeRowCount && !member; ++row) {
                const AttributeRowIds& ids = AttributeRow(row);
                if (sliderId == ids.centreSlider || sliderId == ids.widthSlider) {
                    const bool centre = sliderId == ids.centreSlider;
                    member = centre ? &RowCentre(row) : &RowWidth(row);
                    limits = centre ? kCentreLimits : kWidthLimits;
                }
            }
            break;
    }
    if (!member) {
        return;
    }
    const ScrollCode code = ScrollCodeOf(action);
    const bool act = Scroll(code, slider->sliderPosition(), limits, *member);
    m_nThreshold = uint8_t(threshold);
    if (act) {
        RunSliderAction(sliderId);
    }
    if (code == ScrollCode::Other) {
        KeepThumbAtMember(slider, *member);
    }
}

// The action after a slider changed its member: a new block size limits its shift; the
// threshold recomputes the approximation; every other slider writes the members to the
// controls and recomputes what is shown.
void CImbricaDlg::RunSliderAction(int sliderId) {
    switch (sliderId) {
        case kBlockHeightSlider:
            UpdateShiftLimit(false);
            return;
        case kBlockWidthSlider:
            UpdateShiftLimit(true);
            return;
        case kThresholdSlider:
            DoDataExchange(false);
            RecomputeApproximation();
            return;
        default:
            DoDataExchange(false);
            Recompute();
            return;
    }
}

// A code that changes no member leaves the thumb where the member is, so that it never shows
// a value that is not in use. A thumb released where it is already matches its member.
void CImbricaDlg::KeepThumbAtMember(QSlider* slider, int32_t member) {
    if (slider->sliderPosition() != member) {
        const QSignalBlocker blocker(slider);
        slider->setSliderPosition(member);
    }
}

void CImbricaDlg::UpdateShiftLimit(bool horizontal) {
    QSlider* slider = Slider(horizontal ? kShiftXSlider : kShiftYSlider);
    const int32_t blockSize = horizontal ? m_nBlockWidth : m_nBlockHeight;
    int32_t& shift = horizontal ? m_nShiftX : m_nShiftY;
    {
        const QSignalBlocker blocker(slider);
        slider->setMaximum(blockSize - 1);
        if (shift >= blockSize) {
            shift = blockSize - 1;
        }
        slider->setValue(shift);
    }
    DoDataExchange(false);
    Recompute();
}

// Typing only edits the text: the threshold in use, its slider and the picture wait for the
// value to be committed (Enter, or the focus leaving the edit).
void CImbricaDlg::OnThresholdChange() {
    const uint8_t kept = m_nThreshold;
    if (!DoDataExchange(true)) {
        // The refused text gives way to the last value in use.
        m_nThreshold = kept;
        DoDataExchange(false);
        return;
    }
    {
        const QSignalBlocker blocker(Slider(kThresholdSlider));
        Slider(kThresholdSlider)->setValue(m_nThreshold);
    }
    RecomputeApproximation();
}

void CImbricaDlg::OnKillFocusRowEdit(int editId) {
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        const AttributeRowIds& ids = AttributeRow(row);
        if (editId != ids.centreEdit && editId != ids.widthEdit) {
            continue;
        }
        const bool centre = editId == ids.centreEdit;
        int32_t& member = centre ? RowCentre(row) : RowWidth(row);
        const int32_t kept = member;
        if (DoDataExchange(true)) {
            QSlider* slider = Slider(centre ? ids.centreSlider : ids.widthSlider);
            const QSignalBlocker blocker(slider);
            slider->setValue(member);
        } else {
            member = kept;
            DoDataExchange(false);
        }
        Recompute();
        return;
    }
}

bool CImbricaDlg::IsCommittedEdit(int editId) {
    if (editId == kThresholdEdit) {
        return true;
    }
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        if (editId == AttributeRow(row).centreEdit || editId == AttributeRow(row).widthEdit) {
            return true;
        }
    }
    return false;
}

void CImbricaDlg::CommitEditById(int editId) {
    if (editId == kThresholdEdit) {
        OnThresholdChange();
    } else if (IsCommittedEdit(editId)) {
        OnKillFocusRowEdit(editId);
    }
}

bool CImbricaDlg::RevertEdit(int editId) {
    QLineEdit* edit = Edit(editId);
    if (!edit || !IsCommittedEdit(editId)) {
        return false;
    }
    const int32_t committed = editId == kThresholdEdit ? int32_t{m_nThreshold} : [&] {
        for (int row = 1; row <= kAttributeRowCount; ++row) {
            if (editId == AttributeRow(row).centreEdit) {
                return RowCentre(row);
            }
            if (editId == AttributeRow(row).widthEdit) {
                return RowWidth(row);
            }
        }
        return 0;
    }();
    const QSignalBlocker blocker(edit);
    edit->setText(QString::number(committed));
    edit->selectAll();
    return true;
}

}  // namespace imbrica
