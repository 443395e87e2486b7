// Display composition: every picture goes through the display buffer to the screen image,
// and painting copies that image to the image area with the selection outline over it.
#include <QPainter>
#include <QRegion>
#include <QScrollArea>

#include "app/DisplayFill.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/QtImage.h"

namespace imbrica {

namespace {

constexpr char kCannotCreateBitmap[] =
    "Cannot create DIB bitmap!(Not enough storage is available to process this command.)";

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

void CImbricaDlg::ShowImage(const uint8_t* pixels, bool grey) {
    if (!pixels || !m_pDisplayBuffer || !m_pFrameSource) {
        return;
    }
    m_bImageReady = 0;
    FillDisplayBuffer(m_pDisplayBuffer.get(), pixels, grey);
    RebuildBitmap(m_pDisplayBuffer.get());
    m_bImageReady = 1;
    InvalidateImageArea();
    emit ImageShown();
}

void CImbricaDlg::ShowFrame() {
    if (m_pFrameSource && m_pFrameSource->HasFrame()) {
        ShowImage(m_pFrameSource->Pixels(), false);
    }
}

void CImbricaDlg::FillDisplayBuffer(uint8_t* displayBuffer, const uint8_t* pixels, bool grey) {
    const int32_t width = m_pFrameSource->Width();
    FillDisplayRows(displayBuffer, CFrameSource::DisplayStride(width), pixels, width,
                    m_pFrameSource->Height(), grey);
}

void CImbricaDlg::RebuildBitmap(const uint8_t* displayBuffer) {
    const int32_t width = m_pFrameSource->Width();
    const QImage rows = WrapBgrRows(displayBuffer, width, m_pFrameSource->Height(),
                                    CFrameSource::DisplayStride(width));
    if (!CreateScreenImage(rows, *m_pBitmap)) {
        // The screen image keeps the last picture that could be made.
        m_services.ShowMessage(kCannotCreateBitmap);
    }
}

bool CImbricaDlg::CreateScreenImage(const QImage& displayRows, QImage& screen) {
    return UpdateScreenImage(displayRows, screen);
}

void CImbricaDlg::InvalidateImageArea() {
    // The image view is opaque: nothing is erased before it paints.
    if (m_pImageView) {
        m_pImageView->update();
    }
}

void CImbricaDlg::OnPaint(QPainter& painter, const QRect& exposed) {
    const QRect viewRect = m_pImageView->rect();
    QRect picture;
    if (m_bImageReady && !m_pBitmap->isNull() && m_pFrameSource) {
        // W x H pixels of the screen image at the image area's origin.
        picture = QRect(0, 0, m_pFrameSource->Width(), m_pFrameSource->Height())
                      .intersected(m_pBitmap->rect());
    }
    for (const QRect& r : QRegion(exposed).subtracted(QRegion(picture))) {
        painter.fillRect(r, palette().window());
    }
    if (picture.isEmpty()) {
        // Without a picture the image area shows its black frame.
        DrawFrameRect(painter, viewRect, QBrush(Qt::black));
    } else {
        const QRect source = exposed.intersected(picture);
        painter.drawImage(source.topLeft(), *m_pBitmap, source);
    }
    if (m_bSelecting || m_bSelectionShown) {
        // The selection is kept in window coordinates; the view's origin is the area's.
        const FrameRect r = m_rectSelection.Normalised();
        DrawFrameRect(painter,
                      QRect(r.left - m_nAreaLeft, r.top - m_nAreaTop, r.Width(), r.Height()),
                      m_brushSelection);
    }
}

}  // namespace imbrica
