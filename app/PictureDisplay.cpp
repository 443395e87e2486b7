// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureDisplay.h"

#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QScrollArea>

#include "app/DisplayFill.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/QtImage.h"
#include "app/ScreenCompose.h"
#include "app/SelectionMachine.h"
#include "frame/MessageTexts.h"
#include "vexel/BlockGrid.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace imbrica {

namespace {

// A one-pixel outline along the inside of [left, right) x [top, bottom).
void DrawFrameRect(QPainter& painter, const QRect& r, const QBrush& brush) {
    if (r.isEmpty()) {
        return;
    }
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), brush);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), brush);
}

}  // namespace

CPictureDisplay::CPictureDisplay(CImbricaDlg& dlg) : m_dlg(dlg), m_brushSelection(Qt::black) {
    m_pBitmap.reset(new (std::nothrow) QImage);
    if (!m_pBitmap) {
        FatalLowMemory(m_dlg.m_services);
    }
}

void CPictureDisplay::AllocateDisplayBuffer() {
    m_pDisplayBuffer.reset();
    // S x H bytes, S = 3W + (W mod 4); a size that does not fit memory's range cannot be had.
    const CFrameSource& source = *m_dlg.m_pFrameSource;
    const int64_t stride = CFrameSource::DisplayStride(source.Width());
    size_t bytes = 0;
    if (!__builtin_mul_overflow(size_t(stride), size_t(source.Height()), &bytes)) {
        m_pDisplayBuffer = m_dlg.AllocateDisplayBytes(bytes);
    }
    if (!m_pDisplayBuffer) {
        FatalLowMemory(m_dlg.m_services);
    }
}

void CPictureDisplay::ShowAtZoom(Zoom zoom) {
    m_zoom = zoom;
    if (m_bImageReady && m_pDisplayBuffer) {
        RebuildBitmap(m_pDisplayBuffer.get());
    }
}

QSize CPictureDisplay::ShownSize() const {
    const CFrameSource* source = m_dlg.m_pFrameSource.get();
    if (!source || !source->HasFrame()) {
        return {0, 0};
    }
    return {ScreenLength(source->Width(), m_zoom), ScreenLength(source->Height(), m_zoom)};
}

void CPictureDisplay::ShowImage(const uint8_t* pixels, bool grey) {
    if (!pixels || !m_pDisplayBuffer || !m_dlg.m_pFrameSource) {
        return;
    }
    m_bImageReady = 0;
    const bool frame = m_dlg.m_pFrameSource->HasFrame() && pixels == m_dlg.m_pFrameSource->Pixels();
    m_shownKind = grey ? ShownKind::Grey : frame ? ShownKind::Frame : ShownKind::Colour;
    const int32_t width = m_dlg.m_pFrameSource->Width();
    const int32_t height = m_dlg.m_pFrameSource->Height();
    const QSize size(ScreenImageLength(width, m_zoom), ScreenImageLength(height, m_zoom));
    if (m_dlg.CreateScreenImage(size, *m_pBitmap)) {
        // The fill and the screen image in one pass over the rows, on the display's threads.
        ComposeScreen({m_pDisplayBuffer.get(), CFrameSource::DisplayStride(width), width, height},
                      pixels, grey, m_zoom, ScreenRowsOf(*m_pBitmap), DisplayPool());
        m_zoomBitmap = m_zoom;
    } else {
        FillDisplayBuffer(m_pDisplayBuffer.get(), pixels, grey);
        m_dlg.m_services.ShowMessage(kCannotCreateBitmapText);
    }
    m_bImageReady = 1;
    InvalidateImageArea();
    m_dlg.UpdatePixelReadout();
    emit m_dlg.ImageShown();
}

void CPictureDisplay::FillDisplayBuffer(uint8_t* displayBuffer, const uint8_t* pixels, bool grey) {
    const int32_t width = m_dlg.m_pFrameSource->Width();
    FillDisplayRows(displayBuffer, CFrameSource::DisplayStride(width), pixels, width,
                    m_dlg.m_pFrameSource->Height(), grey);
}

void CPictureDisplay::RebuildBitmap(const uint8_t* displayBuffer) {
    const int32_t width = m_dlg.m_pFrameSource->Width();
    const int32_t height = m_dlg.m_pFrameSource->Height();
    const QSize size(ScreenImageLength(width, m_zoom), ScreenImageLength(height, m_zoom));
    if (!m_dlg.CreateScreenImage(size, *m_pBitmap)) {
        // The screen image keeps the last picture that could be made.
        m_dlg.m_services.ShowMessage(kCannotCreateBitmapText);
        return;
    }
    // Without pixels to fill in, the composition only reads the display rows.
    ComposeScreen(
        {const_cast<uint8_t*>(displayBuffer), CFrameSource::DisplayStride(width), width, height},
        nullptr, false, m_zoom, ScreenRowsOf(*m_pBitmap), DisplayPool());
    m_zoomBitmap = m_zoom;
}

void CPictureDisplay::InvalidateImageArea() {
    // The image view is opaque: nothing is erased before it paints.
    if (m_dlg.m_pImageView) {
        m_dlg.m_pImageView->update();
    }
}

void CPictureDisplay::OnPaint(QPainter& painter, const QRect& exposed) {
    const QRect viewRect = m_dlg.m_pImageView->rect();
    QRect picture;
    // A screen image made at a reducing zoom holds the picture as shown; one made at 100% is
    // shown as it is or magnified a part at a time.
    const Zoom zoom = m_zoomBitmap.Reduces() ? m_zoomBitmap : m_zoom.Reduces() ? Zoom{} : m_zoom;
    if (m_bImageReady && !m_pBitmap->isNull() && m_dlg.m_pFrameSource &&
        m_dlg.m_pFrameSource->HasFrame()) {
        const QSize shown = zoom.Magnifies()
                                ? QSize(ScreenLength(m_dlg.m_pFrameSource->Width(), zoom),
                                        ScreenLength(m_dlg.m_pFrameSource->Height(), zoom))
                                : m_pBitmap->size();
        picture = QRect(QPoint(0, 0), shown);
    }
    for (const QRect& r : QRegion(exposed).subtracted(QRegion(picture))) {
        painter.fillRect(r, m_dlg.palette().window());
    }
    if (picture.isEmpty()) {
        // Without a picture the image area shows its black frame.
        DrawFrameRect(painter, viewRect, QBrush(Qt::black));
    } else if (zoom.Magnifies()) {
        PaintMagnified(painter, exposed.intersected(picture), zoom);
    } else {
        const QRect source = exposed.intersected(picture);
        painter.drawImage(source.topLeft(), *m_pBitmap, source);
    }
    if (!picture.isEmpty() && m_bBlockGrid) {
        PaintBlockGrid(painter, exposed.intersected(picture));
    }
    if (m_dlg.m_selection.Active()) {
        // Black with white inside it: the outline shows on dark and on light pictures.
        const QRect outline = m_dlg.m_selection.Outline();
        DrawFrameRect(painter, outline, m_brushSelection);
        DrawFrameRect(painter, outline.adjusted(1, 1, -1, -1), QBrush(Qt::white));
    }
}

void CPictureDisplay::PaintMagnified(QPainter& painter, const QRect& exposed, Zoom zoom) {
    if (exposed.isEmpty()) {
        return;
    }
    // Each screen pixel shows the frame pixel that holds its centre: frame pixels become crisp
    // squares (or near-squares at zooms that are not whole numbers).
    const int32_t width = m_dlg.m_pFrameSource->Width();
    const int32_t height = m_dlg.m_pFrameSource->Height();
    std::vector<int32_t> columns(size_t(exposed.width()));
    for (int i = 0; i < exposed.width(); ++i) {
        columns[size_t(i)] = FramePixelAt(exposed.left() + i, width, zoom);
    }
    QImage part(exposed.size(), QImage::Format_RGB32);
    if (part.isNull()) {
        return;
    }
    int32_t previousRow = -1;
    for (int j = 0; j < exposed.height(); ++j) {
        const int32_t row = FramePixelAt(exposed.top() + j, height, zoom);
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(j));
        if (row == previousRow) {
            std::memcpy(out, part.constScanLine(j - 1), size_t(exposed.width()) * sizeof(QRgb));
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(m_pBitmap->constScanLine(row));
        for (int i = 0; i < exposed.width(); ++i) {
            out[i] = in[columns[size_t(i)]];
        }
        previousRow = row;
    }
    painter.drawImage(exposed.topLeft(), part);
}

void CPictureDisplay::PaintBlockGrid(QPainter& painter, const QRect& exposed) {
    const int32_t width = m_dlg.m_pFrameSource->Width();
    const int32_t height = m_dlg.m_pFrameSource->Height();
    // Lines only where blocks are at least 4 screen pixels across: below that they would
    // cover the picture.
    const double factor = m_zoom.Factor();
    if (std::min(m_dlg.BlockWidth(), m_dlg.BlockHeight()) * factor < 4.0) {
        return;
    }
    const BlockGrid grid = BlockGrid::Of(width, height, m_dlg.BlockHeight(), m_dlg.BlockWidth(),
                                         m_dlg.ShiftY(), m_dlg.ShiftX());
    if (grid.Empty()) {
        return;
    }
    // Lines on the first screen pixel of every block's left column and top row, and closing
    // lines just past the last blocks; black dashes between white ones show on any picture.
    const int left = ScreenEdge(grid.BlockLeft(0), width, m_zoom);
    const int right = ScreenEdge(grid.BlockLeft(grid.columns), width, m_zoom);
    const int top = ScreenEdge(grid.BandTop(0), height, m_zoom);
    const int bottom = ScreenEdge(grid.BandTop(grid.bands), height, m_zoom);
    const QRect span = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(exposed);
    if (span.isEmpty()) {
        return;
    }
    QPen white(Qt::white, 0);
    QPen black(Qt::black, 0, Qt::DashLine);
    for (const QPen& pen : {white, black}) {
        painter.setPen(pen);
        for (int32_t column = 0; column <= grid.columns; ++column) {
            const int x = ScreenEdge(grid.BlockLeft(column), width, m_zoom);
            if (x >= span.left() && x <= span.right()) {
                painter.drawLine(x, span.top(), x, span.bottom());
            }
        }
        for (int32_t band = 0; band <= grid.bands; ++band) {
            const int y = ScreenEdge(grid.BandTop(band), height, m_zoom);
            if (y >= span.top() && y <= span.bottom()) {
                painter.drawLine(span.left(), y, span.right(), y);
            }
        }
    }
}

}  // namespace imbrica
