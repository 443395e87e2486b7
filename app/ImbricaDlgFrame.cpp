// SPDX-License-Identifier: GPL-3.0-or-later
// The frame commands ("Load Image", "Reload Image", "x 2"), fitting the window to the frame,
// and "Create table".
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMoveEvent>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include "app/HistogramController.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/ProgressDlg.h"
#include "app/WindowFit.h"
#include "colour/AttributeMemory.h"
#include "frame/Allocate.h"

namespace imbrica {

void CImbricaDlg::ChooseFile(std::string& buffer, bool open) {
    buffer.clear();
    buffer = m_services.ChooseFile(open ? FileChooserMode::Open : FileChooserMode::Save);
}

void CImbricaDlg::OnLoadImage() {
    std::string fileName;
    ChooseFile(fileName, true);
    if (fileName.empty()) {
        return;
    }
    LoadFile(fileName);
}

void CImbricaDlg::LoadFile(const std::string& fileName) {
    if (!m_pFrameSource) {
        return;
    }
    m_strFileName = fileName;
    if (!m_pFrameSource->Load(m_strFileName)) {
        return;
    }
    AllocateDisplayBuffer();
    OnFrameChanged();
    Enable(1002, true);
    Enable(1003, true);
    Enable(1050, false);
    EnableNewVexelControls(false);
    Enable(1008, true);
    Check(1008, true);
    RememberLoadedFile(fileName);
    ReportFrame(tr("Loaded %1").arg(QFileInfo(QString::fromStdString(fileName)).fileName()));
}

void CImbricaDlg::OnReloadImage() {
    if (!m_pFrameSource || !m_pFrameSource->HasDecodedPicture()) {
        return;
    }
    m_pFrameSource->Reload();
    AllocateDisplayBuffer();
    OnFrameChanged();
    Enable(1003, true);
    Enable(1050, false);
    EnableNewVexelControls(false);
    ReportFrame(tr("Reloaded %1").arg(QFileInfo(QString::fromStdString(m_strFileName)).fileName()));
}

void CImbricaDlg::OnDoubleSize() {
    // An enlargement that cannot be represented is refused with its message; nothing changes.
    if (!m_pFrameSource || !m_pFrameSource->DoubleSize()) {
        return;
    }
    AllocateDisplayBuffer();
    OnFrameChanged();
    Enable(1050, false);
    ReportFrame(tr("Enlarged"));
}

std::unique_ptr<uint8_t[]> CImbricaDlg::AllocateDisplayBytes(size_t bytes) {
    return AllocateBytes(bytes);
}

void CImbricaDlg::AllocateDisplayBuffer() {
    m_pDisplayBuffer.reset();
    // S x H bytes, S = 3W + (W mod 4); a size that does not fit memory's range cannot be had.
    const int64_t stride = CFrameSource::DisplayStride(m_pFrameSource->Width());
    size_t bytes = 0;
    if (!__builtin_mul_overflow(size_t(stride), size_t(m_pFrameSource->Height()), &bytes)) {
        m_pDisplayBuffer = AllocateDisplayBytes(bytes);
    }
    if (!m_pDisplayBuffer) {
        FatalLowMemory(m_services);
    }
}

void CImbricaDlg::OnFrameChanged() {
    // The new frame is composed once, at the zoom the fit gives it.
    m_zoom = FitZoomLevel();
    ShowFrame();
    FitWindowToFrame();
    EnableVexelControls(true);
    EnableApproximationControls(false);
    ResetColourModels();
    Enable(1029, true);
}

QSize CImbricaDlg::AvailableClientSize() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return QSize(INT_MAX, INT_MAX);
    }
    // The title bar and borders the window manager adds come off the screen's free area.
    return ClientRoom(screen->availableGeometry(), Decoration());
}

QMargins CImbricaDlg::Decoration() const {
    const QWindow* window = windowHandle();
    const QMargins known = window && isVisible() ? window->frameMargins() : QMargins();
    if (!known.isNull()) {
        m_decoration = known;
    }
    if (!m_decoration.isNull()) {
        return m_decoration;
    }
    // Before the window manager has framed the window: a title bar of the style's height, or
    // two lines of the window's font where that is more, and thin borders.
    const int border = std::max(4, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    const int title = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight),
                               2 * fontMetrics().height());
    return QMargins(border, title + border, border, border);
}

void CImbricaDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The window manager tells the frame's size only once the window is framed: a fit made
    // with the guess is made again with the real title bar and borders.
    const QWindow* window = windowHandle();
    if (!window || !isVisible() || window->frameMargins().isNull() ||
        window->frameMargins() == m_decoration) {
        return;
    }
    m_decoration = window->frameMargins();
    if (m_pFrameSource && m_pFrameSource->HasFrame()) {
        FitWindowToShownPicture();
    } else {
        KeepOnScreen();
    }
}

void CImbricaDlg::FitWindowToFrame() {
    // A frame shows whole: at 100% where the image area can grow to hold it, else at the zoom
    // that fits it.
    const Zoom zoom = FitZoomLevel();
    if (zoom != m_zoom) {
        m_zoom = zoom;
        if (m_bImageReady && m_pDisplayBuffer) {
            RebuildBitmap(m_pDisplayBuffer.get());
        }
    }
    FitWindowToShownPicture();
}

void CImbricaDlg::KeepOnScreen() {
    const QScreen* screen = this->screen();
    if (!isVisible() || !screen) {
        return;
    }
    // Resizing keeps the top-left corner; a window whose frame, title bar included, then
    // reaches out of the screen's free area moves back into it.
    const QRect outer = frameGeometry();
    const QPoint inside = PlaceInside(outer, screen->availableGeometry());
    if (inside != outer.topLeft()) {
        move(pos() + (inside - outer.topLeft()));
    }
}

void CImbricaDlg::OnCreateTable() {
    if (!m_pFrameSource || !m_pFrameSource->HasFrame()) {
        return;
    }
    // Nine planes of the frame's size replace the ones there are; work that cannot fit is
    // refused before it starts, and the images and views there are stay.
    if (!CheckAttributeImagesFit(m_slots, kAttributeSlotCount, m_pFrameSource->Width(),
                                 m_pFrameSource->Height(), m_services)) {
        return;
    }
    CProgressDlg progress;
    progress.Create(this);
    Enable(1007, true);
    CreateAttributeImages(m_pFrameSource->Pixels(), m_pFrameSource->Width(),
                          m_pFrameSource->Height(), m_slots, &progress, m_services,
                          [this](int slot) { Enable(ColourModelRadio(slot), true); });
    if (m_pHistogram) {
        m_pHistogram->ForgetSlots();
    }
    Enable(1050, true);
    ShowStatusMessage(tr("Created the nine attribute images"));
}

}  // namespace imbrica
