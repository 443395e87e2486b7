// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/ZoomModel.h"
#include "frame/FrameRect.h"

namespace imbrica {

// A point in screen pixels of the picture as shown, its top-left pixel at (0, 0) whatever the
// image area has scrolled to; or a frame edge, (x, y) the top-left corner of frame pixel (x, y).
struct SelectionPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SelectionPoint&) const = default;
};

// How the frame lies on the screen: its size and the zoom. The default maps every point of
// the first quadrant to itself (100%, a frame larger than any point).
struct SelectionScale {
    Zoom zoom;
    int32_t frameWidth = 1 << 30;
    int32_t frameHeight = 1 << 30;

    // Where frame edge p is drawn on the screen.
    SelectionPoint ToScreen(SelectionPoint frameEdge) const;
    // The frame edge nearest to screen point p.
    SelectionPoint ToFrame(SelectionPoint screen) const;
    // The screen pixels of the frame rectangle, [left, right) x [top, bottom).
    FrameRect ToScreen(const FrameRect& frameRect) const;
};

// What the image area shows for the pointer. Unchanged: keep the cursor already shown (the
// four arrows of state 9 while the whole rectangle moves).
enum class SelectionCursor { Normal, Cross, SizeNS, SizeWE, SizeAll, Unchanged };

// The selection members of the main window. The rectangle and the point a move is measured
// from are frame edges, so the rectangle stays on its pixels at every zoom and scroll.
//
// States: 0 nothing under the pointer; 1/2 hover over/drag the horizontal line through corner
// 1 (y = rect.top); 3/4 the horizontal line through corner 2 (y = rect.bottom); 5/6 the
// vertical line through corner 1 (x = rect.left); 7/8 the vertical line through corner 2
// (x = rect.right); 9 inside the shown rectangle, away from its edges; 10 moving it whole.
struct SelectionState {
    int32_t crossCursor = 0;  // the pointer is over the image area in the RGB view, state 0
    SelectionPoint lastDrag;  // the frame edge the next move of the whole rectangle is measured from
    int32_t selectState = 0;
    int32_t shown = 0;      // a finished rectangle exists and is drawn
    int32_t selecting = 0;  // a new rectangle is dragged out; corner 2 follows the pointer
    // Corner 1 is (left, top), where the press that started the rectangle happened; corner 2
    // is (right, bottom). Not kept normalised.
    FrameRect rect;
};

// [left, right) x [top, bottom) holds p.
bool RectContains(const FrameRect& r, SelectionPoint p);
// The smallest rectangle holding both; an empty one (no width or no height) adds nothing.
FrameRect UnionRect(const FrameRect& a, const FrameRect& b);

// The selection state machine of the main window's mouse handling. Each input takes the
// pointer in screen pixels of the picture and the image area: the part of the picture the
// area shows, in the same pixels. The rectangle is kept in frame edges; the pointer is within
// reach of one of its lines when it is less than 3 screen pixels from where that line is
// drawn. The outputs are the state, the cursor, the rectangles to repaint (without erasing, in
// frame pixels) and the crop rectangle of a double-click.
class CSelectionMachine {
public:
    explicit CSelectionMachine(const SelectionState& state = {}, const SelectionScale& scale = {})
        : m_state(state), m_scale(scale) {}

    const SelectionState& State() const { return m_state; }
    FrameRect NormalisedRect() const { return m_state.rect.Normalised(); }

    // rgbChecked: the "RGB image" radio button is checked.
    void LButtonDown(SelectionPoint p, const FrameRect& area, bool rgbChecked);
    void LButtonUp();
    // rgbView: "RGB image" is checked and "Vexel" is not.
    void MouseMove(SelectionPoint p, const FrameRect& area, bool rgbView);
    void RButtonDown();
    // A view that does not show the colour frame drops the shown rectangle; its area is
    // repainted with the new picture. The hover and drag states belong to a shown rectangle
    // and go with it: left behind, a press would grab a line that is no longer drawn, and
    // nothing would be left for the right button to discard.
    void DropShown();
    // In state 9 over a shown rectangle that lies inside the picture (the whole frame, in the
    // coordinates of the rectangle): the crop rectangle in frame pixels, x from the left and y
    // from the top of the picture. Nothing changes until CropDone.
    std::optional<FrameRect> LButtonDblClk(const FrameRect& picture) const;
    // The frame has been replaced by the crop: no rectangle any more, state 0.
    void CropDone();
    // The cursor the window shows now.
    SelectionCursor Cursor() const;

    // Sets corner 1 (corner != 0) or corner 2 (corner == 0) to frame edge p and asks for a
    // repaint of the old and the new normalised rectangle. With the unchanged corner 1 it only repaints the
    // rectangle's area, which erases a rectangle whose flags have been cleared.
    void MoveSelectionCorner(SelectionPoint p, int corner);

    // The areas asked to be repainted since the last call, in order.
    std::vector<FrameRect> TakeRepaints();

private:
    void HitTest(SelectionPoint p);
    SelectionState m_state;
    SelectionScale m_scale;
    std::vector<FrameRect> m_repaints;
};

}  // namespace imbrica
