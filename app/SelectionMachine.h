#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frame/FrameRect.h"

namespace imbrica {

// A pointer position in the coordinates of the selection: the main window's client
// coordinates with the picture at scroll position 0, so that frame pixel (x, y) is the point
// (areaLeft + x, areaTop + y) whatever the image area has scrolled to.
struct SelectionPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SelectionPoint&) const = default;
};

// What the image area shows for the pointer. Unchanged: keep the cursor already shown (the
// four arrows of state 9 while the whole rectangle moves).
enum class SelectionCursor { Normal, Cross, SizeNS, SizeWE, SizeAll, Unchanged };

// The selection members of the main window.
//
// States: 0 nothing under the pointer; 1/2 hover over/drag the horizontal line through corner
// 1 (y = rect.top); 3/4 the horizontal line through corner 2 (y = rect.bottom); 5/6 the
// vertical line through corner 1 (x = rect.left); 7/8 the vertical line through corner 2
// (x = rect.right); 9 inside the shown rectangle, away from its edges; 10 moving it whole.
struct SelectionState {
    int32_t crossCursor = 0;  // the pointer is over the image area in the RGB view, state 0
    SelectionPoint lastDrag;  // where the next move of the whole rectangle is measured from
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
// pointer in selection coordinates and the image area: the part of the picture the area
// shows, in the same coordinates. The outputs are the state, the cursor, the rectangles to
// repaint (without erasing) and the crop rectangle of a double-click.
class CSelectionMachine {
public:
    explicit CSelectionMachine(const SelectionState& state = {}) : m_state(state) {}

    const SelectionState& State() const { return m_state; }
    FrameRect NormalisedRect() const { return m_state.rect.Normalised(); }

    // rgbChecked: the "RGB image" radio button is checked.
    void LButtonDown(SelectionPoint p, const FrameRect& area, bool rgbChecked);
    void LButtonUp();
    // rgbView: "RGB image" is checked and "Vexel" is not.
    void MouseMove(SelectionPoint p, const FrameRect& area, bool rgbView);
    void RButtonDown();
    // In state 9 over a shown rectangle that lies inside the picture (the whole frame, at the
    // image origin, in selection coordinates): the crop rectangle in frame pixels, x from the
    // left and y from the top of the picture. Nothing changes until CropDone.
    std::optional<FrameRect> LButtonDblClk(const FrameRect& picture) const;
    // The frame has been replaced by the crop: no rectangle any more, state 0.
    void CropDone();
    // The cursor the window shows now.
    SelectionCursor Cursor() const;

    // Sets corner 1 (corner != 0) or corner 2 (corner == 0) to p and asks for a repaint of the
    // old and the new normalised rectangle. With the unchanged corner 1 it only repaints the
    // rectangle's area, which erases a rectangle whose flags have been cleared.
    void MoveSelectionCorner(SelectionPoint p, int corner);

    // The areas asked to be repainted since the last call, in order.
    std::vector<FrameRect> TakeRepaints();

private:
    void HitTest(SelectionPoint p);
    SelectionState m_state;
    std::vector<FrameRect> m_repaints;
};

}  // namespace imbrica
