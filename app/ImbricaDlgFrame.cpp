// SPDX-License-Identifier: GPL-3.0-or-later
// The frame commands ("Load Image", "Reload Image", "x 2"), fitting the window to the frame,
// and "Create table".
#include <QFileInfo>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>

#include "app/FrameBar.h"
#include "app/HistogramController.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/ProgressDlg.h"
#include "app/QtImage.h"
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
    m_strShownFile = fileName;
    if (IsPlaying()) {
        OnPlayPause();
    }
    OpenClip(fileName);
    AllocateDisplayBuffer();
    m_state.loaded = true;
    OnFrameChanged();
    RememberLoadedFile(fileName);
    ReportFrame(tr("Loaded %1").arg(QFileInfo(QString::fromStdString(fileName)).fileName()));
}

void CImbricaDlg::OnReloadImage() {
    if (!m_pFrameSource || !m_pFrameSource->HasDecodedPicture()) {
        return;
    }
    if (IsPlaying()) {
        OnPlayPause();
    }
    // A clip's current frame comes back at its full size; frame 0 is the stored picture.
    m_frameEdits.clear();
    if (!IsClip() || m_nFrameIndex == 0 || !DecodeFrame(m_nFrameIndex, false)) {
        m_pFrameSource->Reload();
        m_nFrameIndex = 0;
        m_dFrameTime = 0;
    }
    if (IsClip()) {
        m_pFrameBar->SetFrame(m_nFrameIndex, m_dFrameTime);
        UpdateClipControls();
    }
    AllocateDisplayBuffer();
    OnFrameChanged();
    ReportFrame(
        tr("Reloaded %1").arg(QFileInfo(QString::fromStdString(m_strShownFile)).fileName()));
}

void CImbricaDlg::OnDoubleSize() {
    // An enlargement that cannot be represented is refused with its message; nothing changes.
    if (!m_pFrameSource || !m_pFrameSource->DoubleSize()) {
        return;
    }
    m_frameEdits.push_back({true, {}});
    AllocateDisplayBuffer();
    OnFrameChanged();
    ReportFrame(tr("Enlarged"));
}

std::unique_ptr<uint8_t[]> CImbricaDlg::AllocateDisplayBytes(size_t bytes) {
    return AllocateBytes(bytes);
}

bool CImbricaDlg::CreateScreenImage(QSize size, QImage& screen) {
    return PrepareScreenImage(size, screen);
}

void CImbricaDlg::ShowFrame() {
    if (m_pFrameSource && m_pFrameSource->HasFrame()) {
        ShowImage(m_pFrameSource->Pixels(), false);
    }
}

void CImbricaDlg::OnFrameChanged() {
    // The new frame is composed once, at the zoom the fit gives it.
    m_display.SetZoomLevel(FitZoomLevel());
    // The attribute images of the last frame are not read again: the colour models wait for
    // "Create table" on this one.
    ChangeFrame(m_state);
    UpdateControls();
    ShowFrame();
    FitWindowToFrame();
}

bool CImbricaDlg::CropFrame(const FrameRect& crop) {
    if (!m_pFrameSource->Crop(crop).Ok()) {
        return false;
    }
    m_frameEdits.push_back({false, crop});
    ChangeFrame(m_state);
    // The display buffer of the larger frame this one came from holds it; it is composed once,
    // at the zoom the fit gives it.
    m_display.SetZoomLevel(FitZoomLevel());
    ShowImage(m_pFrameSource->Pixels(), false);
    FitWindowToFrame();
    ReportFrame(tr("Cropped"));
    return true;
}

QSize CImbricaDlg::AvailableClientSize() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return QSize(INT_MAX, INT_MAX);
    }
    // The title bar and borders the window manager adds come off the screen's free area.
    return ClientRoom(screen->availableGeometry(), m_windowFrame.Decoration());
}

void CImbricaDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // A fit made with the guessed frame is made again with the real title bar and borders.
    if (!m_windowFrame.JustFramed()) {
        return;
    }
    if (m_pFrameSource && m_pFrameSource->HasFrame()) {
        FitWindowToShownPicture();
    } else {
        m_windowFrame.KeepOnScreen();
    }
}

void CImbricaDlg::FitWindowToFrame() {
    // A frame shows whole: at 100% where the image area can grow to hold it, else at the zoom
    // that fits it.
    FitWindowAtZoom(FitZoomLevel());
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
    m_state.tableStarted = true;
    UpdateControls();
    // Each colour model is usable once its slot is made.
    CreateAttributeImages(m_pFrameSource->Pixels(), m_pFrameSource->Width(),
                          m_pFrameSource->Height(), m_slots, &progress, m_services,
                          [this](int slot) {
                              m_state.slotsMade = std::max(m_state.slotsMade, slot);
                              UpdateControls();
                          });
    if (m_pHistogram) {
        m_pHistogram->ForgetSlots();
    }
    m_state.tableFresh = true;
    UpdateControls();
    ShowStatusMessage(tr("Created the nine attribute images"));
}

}  // namespace imbrica
