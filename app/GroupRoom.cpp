// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GroupRoom.h"

#include <QWidget>
#include <algorithm>
#include <climits>

namespace imbrica {

namespace {

bool Across(const QRect& a, const QRect& b) {
    return a.left() < b.left() + b.width() && b.left() < a.left() + a.width();
}

// Opens a band of `height` pixels at row `cut` under the columns of `columns`: what lies there
// at or below the cut moves down, and so does whatever lies below a control that moved and
// shares columns with it; a group box that spans the cut grows, and any other control that
// spans it moves down whole. Every control keeps its place above, below or inside every other,
// and a column beside the band (the other half of the panel) keeps its own spacing.
void OpenBand(const DialogTemplate& dialog, std::vector<QRect>& rects, const QRect& columns,
              int cut, int height) {
    std::vector<bool> moves(rects.size(), false);
    bool more = true;
    while (more) {
        more = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const QRect& r = rects[i];
            if (moves[i] || r.top() + r.height() <= cut) {
                continue;
            }
            bool reached = Across(r, columns);
            for (size_t j = 0; j < rects.size() && !reached; ++j) {
                reached = moves[j] && Across(r, rects[j]) && r.top() >= rects[j].top();
            }
            if (reached) {
                moves[i] = true;
                more = true;
            }
        }
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        QRect& r = rects[i];
        if (!moves[i]) {
            continue;
        }
        if (r.top() < cut && dialog.controls[i].kind == ControlKind::GroupBox) {
            r.setHeight(r.height() + height);
        } else {
            r.translate(0, height);
        }
    }
}

}  // namespace

int MakeRoomInGroups(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets,
                     std::vector<QRect>& rects) {
    auto lowest = [&rects] {
        int bottom = 0;
        for (const QRect& r : rects) {
            bottom = std::max(bottom, r.top() + r.height());
        }
        return bottom;
    };
    const int before = lowest();
    // A band opened for one group can push an enclosing group's bottom short; a few passes
    // settle every nesting the templates have.
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        for (size_t g = 0; g < rects.size(); ++g) {
            if (dialog.controls[g].kind != ControlKind::GroupBox) {
                continue;
            }
            const QMargins margins = widgets[g]->contentsMargins();
            const QRect box = rects[g];
            int top = INT_MAX;
            int bottom = INT_MIN;
            for (size_t i = 0; i < rects.size(); ++i) {
                if (i != g && box.contains(rects[i])) {
                    top = std::min(top, rects[i].top());
                    bottom = std::max(bottom, rects[i].top() + rects[i].height());
                }
            }
            if (top == INT_MAX) {
                continue;
            }
            // The band opens at the group's first control, so everything it holds moves.
            const int shift = std::max(0, box.top() + margins.top() - top);
            if (shift > 0) {
                OpenBand(dialog, rects, box, top, shift);
                moved = true;
            }
            const QRect grown = rects[g];
            const int contentsBottom = grown.top() + grown.height() - margins.bottom();
            const int lastBottom = bottom + shift;
            if (const int missing = lastBottom - contentsBottom; missing > 0) {
                OpenBand(dialog, rects, grown, grown.top() + grown.height(), missing);
                rects[g].setHeight(rects[g].height() + missing);
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    return std::max(0, lowest() - before);
}

}  // namespace imbrica
