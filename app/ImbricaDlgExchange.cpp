// SPDX-License-Identifier: GPL-3.0-or-later
// The data exchange between the window's members and its controls.
#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <climits>
#include <optional>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "frame/MessageTexts.h"

namespace imbrica {

namespace {

// The integer an edit holds, when it holds one that fits 32 bits.
std::optional<int64_t> ParseInteger(const QString& text) {
    bool ok = false;
    // Parsing in 64 bits lets an oversized entry be told apart by value: "3000000000" parses, then
    // fails the INT_MAX test. Text that is empty or not a whole number clears ok instead.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Rows count from 1, so row 1 reads members[0]. The index is not checked: the caller must pass 1
// to 9.
int32_t CImbricaDlg::*CImbricaDlg::WidthMember(int row) {
    static int32_t CImbricaDlg::*const members[] = {
        &CImbricaDlg::m_nWidth1, &CImbricaDlg::m_nWidth2, &CImbricaDlg::m_nWidth3,
        &CImbricaDlg::m_nWidth4, &CImbricaDlg::m_nWidth5, &CImbricaDlg::m_nWidth6,
        &CImbricaDlg::m_nWidth7, &CImbricaDlg::m_nWidth8, &CImbricaDlg::m_nWidth9};
    return members[row - 1];
}

int32_t CImbricaDlg::*CImbricaDlg::CentreMember(int row) {
    static int32_t CImbricaDlg::*const members[] = {
        &CImbricaDlg::m_nCentre1, &CImbricaDlg::m_nCentre2, &CImbricaDlg::m_nCentre3,
        &CImbricaDlg::m_nCentre4, &CImbricaDlg::m_nCentre5, &CImbricaDlg::m_nCentre6,
        &CImbricaDlg::m_nCentre7, &CImbricaDlg::m_nCentre8, &CImbricaDlg::m_nCentre9};
    return members[row - 1];
}

bool CImbricaDlg::DoDataExchange(bool saveAndValidate) {
    if (!m_pPanel) {
        return true;
    }
    // No handler runs while the controls are written or a failed check moves the focus.
    const bool wasExchanging = m_bExchanging;
    m_bExchanging = true;
    bool ok = true;

    // One integer edit: written from the member, or read back and checked against its range.
    auto exchangeInteger = [&](int id, int64_t low, int64_t high, auto get, auto set) {
        if (!ok) {
            return;
        }
        QLineEdit* edit = Edit(id);
        if (!saveAndValidate) {
            const QSignalBlocker blocker(edit);
            edit->setText(QString::number(get()));
            return;
        }
        const std::optional<int64_t> value = ParseInteger(edit->text());
        const bool inRange = value && *value >= low && *value <= high;
        if (!inRange && !edit->isEnabled()) {
            return;  // a disabled edit takes no input and is never refused: its member stays
        }
        if (!inRange) {
            m_services.ShowMessage(EditRangeText(low, high), {}, MessageIcon::Warning);
            edit->setFocus();
            edit->selectAll();
            ok = false;
            return;
        }
        set(*value);
    };
    auto exchangeMember = [&](int id, int64_t low, int64_t high, int32_t& member) {
        exchangeInteger(
            id, low, high, [&] { return int64_t{member}; },
            [&](int64_t v) { member = int32_t(v); });
    };

    // The read-only edits of the block sizes and shifts take any size from the lowest one up.
    exchangeMember(kBlockHeightEdit, kBlockHeight.limit.low, INT_MAX, m_nBlockHeight);
    exchangeMember(kBlockWidthEdit, kBlockWidth.limit.low, INT_MAX, m_nBlockWidth);
    exchangeInteger(
        kThresholdEdit, kThreshold.limit.low, kThreshold.limit.high,
        [&] { return int64_t{m_nThreshold}; }, [&](int64_t v) { m_nThreshold = uint8_t(v); });
    exchangeMember(kShiftYEdit, kShiftY.limit.low, INT_MAX, m_nShiftY);
    exchangeMember(kShiftXEdit, kShiftX.limit.low, INT_MAX, m_nShiftX);
    // "All shifts" is the window's state, which the control rules show in its box.
    exchangeMember(kBinsEdit, kBins.limit.low, kBins.limit.high, m_nBins);
    // The rows in the order their members are declared.
    for (int row : {1, 3, 2, 4, 6, 5, 7, 8, 9}) {
        exchangeMember(AttributeRow(row).widthEdit, kRowWidth.limit.low, kRowWidth.limit.high,
                       RowWidth(row));
        exchangeMember(AttributeRow(row).centreEdit, kRowCentre.limit.low, kRowCentre.limit.high,
                       RowCentre(row));
    }
    m_bExchanging = wasExchanging;
    return ok;
}

}  // namespace imbrica
