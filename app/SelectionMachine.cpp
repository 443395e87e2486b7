// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SelectionMachine.h"

#include <algorithm>
#include <cstdlib>

namespace imbrica {

namespace {

// How close the pointer must come to a line of the rectangle to take it, in pixels.
constexpr int32_t kEdgeReach = 3;

// A rectangle with crossed sides counts as empty too, so callers that want its area must pass it
// normalised.
bool IsEmpty(const FrameRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Strictly less than the reach: a line drawn at 20 is taken from 18 to 22, not from 17 or 23.
bool Near(int32_t a, int32_t b) {
    return std::abs(a - b) < kEdgeReach;
}

}  // namespace

SelectionPoint SelectionScale::ToScreen(SelectionPoint frameEdge) const {
    return {ScreenEdge(frameEdge.x, frameWidth, zoom), ScreenEdge(frameEdge.y, frameHeight, zoom)};
}

// Yields an edge between pixels, not a pixel. At 4x, screen 5 rounds to edge 1 and screen 6 to
// edge 2, which ToScreen draws at 8, so a dragged line jumps from one pixel boundary to the next.
SelectionPoint SelectionScale::ToFrame(SelectionPoint screen) const {
    return {FrameEdgeAt(screen.x, frameWidth, zoom), FrameEdgeAt(screen.y, frameHeight, zoom)};
}

// The corners are mapped separately, so crossed sides stay crossed. When reducing, a narrow
// rectangle can lose its width: at 1/2, edges 2 and 3 both land on screen pixel 1.
FrameRect SelectionScale::ToScreen(const FrameRect& frameRect) const {
    const SelectionPoint topLeft = ToScreen(SelectionPoint{frameRect.left, frameRect.top});
    const SelectionPoint bottomRight = ToScreen(SelectionPoint{frameRect.right, frameRect.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

bool RectContains(const FrameRect& r, SelectionPoint p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

FrameRect UnionRect(const FrameRect& a, const FrameRect& b) {
    // An empty rectangle still has a position, and taking min and max with it would stretch the
    // result to that point.
    if (IsEmpty(a)) {
        return IsEmpty(b) ? FrameRect{} : b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void CSelectionMachine::MoveSelectionCorner(SelectionPoint p, int corner) {
    // Taken before the corner changes, because the repaint must also cover the place the rectangle
    // is leaving. Normalising matters here: a corner dragged past the other one leaves the sides
    // crossed, and UnionRect would drop such a rectangle as empty.
    const FrameRect before = NormalisedRect();
    if (corner != 0) {
        m_state.rect.left = p.x;
        m_state.rect.top = p.y;
    } else {
        m_state.rect.right = p.x;
        m_state.rect.bottom = p.y;
    }
    m_repaints.push_back(UnionRect(before, NormalisedRect()));
}

std::vector<FrameRect> CSelectionMachine::TakeRepaints() {
    // Swapping with an empty vector hands over the list and clears the member in one step, so no
    // area is reported twice.
    std::vector<FrameRect> repaints;
    repaints.swap(m_repaints);
    return repaints;
}

void CSelectionMachine::LButtonDown(SelectionPoint p, const FrameRect& area, bool rgbChecked) {
    switch (m_state.selectState) {
        case 0:
            if (rgbChecked && RectContains(area, p)) {
                if (m_state.shown) {
                    // Asks for a repaint of the old rectangle while its coordinates are still in
                    // the state; the assignment below overwrites them.
                    MoveSelectionCorner({m_state.rect.left, m_state.rect.top}, 1);
                }
                const SelectionPoint f = m_scale.ToFrame(p);
                // Both corners start on the pressed edge. Only corner 2 moves from here on, in
                // MouseMove, until LButtonUp turns `selecting` into `shown`.
                m_state.rect = {f.x, f.y, f.x, f.y};
                m_state.selecting = 1;
                m_state.shown = 0;
            }
            break;
        case 1:
        case 3:
        case 5:
        case 7:
            ++m_state.selectState;  // the line under the pointer is grabbed
            break;
        case 9:
            m_state.lastDrag = m_scale.ToFrame(p);
            m_state.selectState = 10;
            break;
        default:
            break;
    }
}

void CSelectionMachine::LButtonUp() {
    switch (m_state.selectState) {
        case 0:
            if (m_state.selecting) {
                m_state.shown = 1;
            }
            m_state.selecting = 0;
            break;
        case 2:
        case 4:
        case 6:
        case 8:
        case 10:
            // Each drag state is its hover state plus one, so this undoes the step made by
            // LButtonDown, for example 4 back to 3. The next MouseMove then checks whether the
            // pointer is still near that line.
            --m_state.selectState;
            break;
        default:
            break;
    }
}

void CSelectionMachine::MouseMove(SelectionPoint p, const FrameRect& area, bool rgbView) {
    // Outside the area only the cross flag changes. A drag in progress keeps its state and
    // rectangle and resumes when the pointer comes back in.
    if (!RectContains(area, p)) {
        m_state.crossCursor = 0;
        return;
    }
    if (!rgbView) {
        m_state.crossCursor = 0;
        DropShown();
        return;
    }
    FrameRect& r = m_state.rect;
    // The pointer as a frame edge, and the rectangle's lines as drawn on the screen.
    const SelectionPoint f = m_scale.ToFrame(p);
    // Mapped from the members without normalising, so each state stays tied to its own side even
    // after the corners have crossed.
    const FrameRect drawn = m_scale.ToScreen(r);
    if (m_state.shown) {
        switch (m_state.selectState) {
            case 1:
                if (!Near(p.y, drawn.top)) {
                    m_state.selectState = 0;
                }
                break;
            case 3:
                if (!Near(p.y, drawn.bottom)) {
                    m_state.selectState = 0;
                }
                break;
            case 5:
                if (!Near(p.x, drawn.left)) {
                    m_state.selectState = 0;
                }
                break;
            case 7:
                if (!Near(p.x, drawn.right)) {
                    m_state.selectState = 0;
                }
                break;
            case 2:
                // Corner 1 is set with its own x, so only the top line follows the pointer. The
                // other three drags likewise pass one coordinate back unchanged.
                MoveSelectionCorner({r.left, f.y}, 1);
                break;
            case 4:
                MoveSelectionCorner({r.right, f.y}, 0);
                break;
            case 6:
                MoveSelectionCorner({f.x, r.top}, 1);
                break;
            case 8:
                MoveSelectionCorner({f.x, r.bottom}, 0);
                break;
            case 10: {
                // The whole rectangle moves only when both corners stay over the image area;
                // otherwise it stays and the next move is measured from the same point.
                const int32_t dx = f.x - m_state.lastDrag.x;
                // Example for x: with left at 3 and lastDrag at 50, a pointer at 45 would put left
                // at -2 and is refused. A pointer at 48 then gives left 1, still counted from 50,
                // and if the move is accepted lastDrag becomes 48.
                const int32_t dy = f.y - m_state.lastDrag.y;
                const FrameRect moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
                // (Screen edges are clamped to the picture: a corner moved off its left or top
                // side must not count as on its first pixel.)
                const FrameRect movedOnScreen = m_scale.ToScreen(moved);
                const bool onFrame = std::min({moved.left, moved.top, moved.right, moved.bottom}) >= 0;
                if (onFrame && RectContains(area, {movedOnScreen.left, movedOnScreen.top}) &&
                    RectContains(area, {movedOnScreen.right, movedOnScreen.bottom})) {
                    const FrameRect before = NormalisedRect();
                    r = moved;
                    m_repaints.push_back(UnionRect(before, NormalisedRect()));
                    m_state.lastDrag = f;
                }
                break;
            }
            default:
                break;
        }
        // Runs in the same event that left a line, so the pointer can go straight to another line
        // or the inside. Drag states are kept out, since a hit test would end the drag while the
        // button is down.
        if (m_state.selectState == 0 || m_state.selectState == 9) {
            HitTest(p);
        }
    } else if (m_state.selecting) {
        MoveSelectionCorner(f, 0);
    }
    if (m_state.selectState == 0) {
        m_state.crossCursor = 1;
    }
}

void CSelectionMachine::HitTest(SelectionPoint p) {
    // In screen pixels: reach and lines are measured where the rectangle is drawn.
    const FrameRect n = m_scale.ToScreen(NormalisedRect());
    const FrameRect reach{n.left - kEdgeReach, n.top - kEdgeReach, n.right + kEdgeReach,
                          n.bottom + kEdgeReach};
    // Near compares one axis only, so without this test a line would be taken along its endless
    // extension. For a rectangle drawn at 10..50 by 20..40, the pointer (100, 21) is near y = 20
    // but far off to the side.
    if (!RectContains(reach, p)) {
        m_state.selectState = 0;
        return;
    }
    // The lines are those of the members, corner 1 before corner 2; the horizontal lines
    // come first, so near a corner the horizontal line wins.
    const FrameRect r = m_scale.ToScreen(m_state.rect);
    if (Near(p.y, r.top)) {
        m_state.selectState = 1;
    } else if (Near(p.y, r.bottom)) {
        m_state.selectState = 3;
    } else if (Near(p.x, r.left)) {
        m_state.selectState = 5;
    } else if (Near(p.x, r.right)) {
        m_state.selectState = 7;
    } else if (RectContains(n, p)) {
        m_state.selectState = 9;
    }
}

void CSelectionMachine::RButtonDown() {
    if (m_state.selecting || m_state.shown) {
        MoveSelectionCorner({m_state.rect.left, m_state.rect.top}, 1);
    }
    m_state.selecting = 0;
    DropShown();
}

// Queues no repaint and leaves `selecting` alone; RButtonDown and CropDone clear that flag
// themselves.
void CSelectionMachine::DropShown() {
    m_state.shown = 0;
    m_state.selectState = 0;
}

std::optional<FrameRect> CSelectionMachine::LButtonDblClk(const FrameRect& picture) const {
    // A press and release inside take the state from 9 to 10 and back, so it is 9 again after a
    // click.
    if (m_state.selectState != 9) {
        return std::nullopt;
    }
    FrameRect crop = NormalisedRect();
    crop.left -= picture.left;
    crop.right -= picture.left;
    crop.top -= picture.top;
    crop.bottom -= picture.top;
    // A rectangle left from an earlier, larger frame may reach past this one: no crop then.
    if (!crop.LiesWithin(picture.Width(), picture.Height())) {
        return std::nullopt;
    }
    return crop;
}

void CSelectionMachine::CropDone() {
    m_state.selecting = 0;
    DropShown();
}

SelectionCursor CSelectionMachine::Cursor() const {
    // The cross flag may still be set from state 0 while a line is hovered, so the shown rectangle
    // is asked first.
    if (m_state.shown && m_state.selectState != 0) {
        if (m_state.selectState <= 4) {
            return SelectionCursor::SizeNS;
        }
        if (m_state.selectState <= 8) {
            return SelectionCursor::SizeWE;
        }
        return m_state.selectState == 9 ? SelectionCursor::SizeAll : SelectionCursor::Unchanged;
    }
    return m_state.crossCursor ? SelectionCursor::Cross : SelectionCursor::Normal;
}

}  // namespace imbrica
