// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBrush>
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

#include "app/PixelReadout.h"
#include "app/ZoomModel.h"

class QPainter;

namespace imbrica {

class CImbricaDlg;

// The display of the main window: every picture goes through the display buffer (the frame's
// size, rows of S = 3W + (W mod 4) bytes) to the screen image at the zoom, and painting copies
// that image to the image view with the block grid and the selection outline over it.
class CPictureDisplay {
public:
    // Makes the screen image's object; without memory for it the program ends.
    explicit CPictureDisplay(CImbricaDlg& dlg);

    // A display buffer for the current frame's size; without memory for it the program ends.
    void AllocateDisplayBuffer();
    // Composes an image of the frame's size (one grey byte a pixel, or blue-green-red) into the
    // display buffer and the screen image, and repaints the image view.
    void ShowImage(const uint8_t* pixels, bool grey);
    void FillDisplayBuffer(uint8_t* displayBuffer, const uint8_t* pixels, bool grey);
    // The screen image made again from the display buffer at the zoom.
    void RebuildBitmap(const uint8_t* displayBuffer);
    void InvalidateImageArea();
    // Paints the exposed part of the image view: the picture at the zoom, the block grid and
    // the selection outline.
    void OnPaint(QPainter& painter, const QRect& exposed);

    Zoom ZoomLevel() const { return m_zoom; }
    // The zoom the next picture is shown at.
    void SetZoomLevel(Zoom zoom) { m_zoom = zoom; }
    // The picture on view composed again at `zoom`.
    void ShowAtZoom(Zoom zoom);
    // The picture's size on the screen at the zoom.
    QSize ShownSize() const;
    bool BlockGridShown() const { return m_bBlockGrid; }
    void SetBlockGrid(bool on) { m_bBlockGrid = on; }

    const uint8_t* DisplayBuffer() const { return m_pDisplayBuffer.get(); }
    const QImage& ScreenImage() const { return *m_pBitmap; }
    bool ImageReady() const { return m_bImageReady != 0; }
    // What the display buffer holds, while a picture is shown.
    ShownKind Shown() const { return m_bImageReady ? m_shownKind : ShownKind::Nothing; }

private:
    void PaintMagnified(QPainter& painter, const QRect& exposed, Zoom zoom);
    void PaintBlockGrid(QPainter& painter, const QRect& exposed);

    CImbricaDlg& m_dlg;
    // Destroyed in this order: the screen image, the display buffer, the brush.
    QBrush m_brushSelection;
    std::unique_ptr<uint8_t[]> m_pDisplayBuffer;
    std::unique_ptr<QImage> m_pBitmap;
    int32_t m_bImageReady = 0;
    // The zoom the picture is shown at, and the one the screen image was made at (they differ
    // only while a screen image at the new zoom could not be had).
    Zoom m_zoom;
    Zoom m_zoomBitmap;
    ShownKind m_shownKind = ShownKind::Nothing;
    bool m_bBlockGrid = false;
};

}  // namespace imbrica
