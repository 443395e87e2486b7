// SPDX-License-Identifier: GPL-3.0-or-later
// File > Save View As: the picture the image area shows, at the frame's size, written by the
// same picture writers as the command-line tool's render.
#include <QFileInfo>
#include <cstring>

#include "app/ImbricaDlg.h"
#include "frame/Allocate.h"
#include "frame/StatusMessages.h"
#include "output/ImageWriter.h"

namespace imbrica {

void CImbricaDlg::OnSaveViewAs() {
    if (!ImageReady() || !DisplayBuffer() || !m_pFrameSource || !m_pFrameSource->HasFrame()) {
        return;
    }
    const std::string fileName =
        m_services.ChooseFileNamed(FileChooserMode::SaveView, SuggestedSaveName(".png"));
    if (fileName.empty()) {
        return;  // cancelled
    }
    if (RefuseSaveOverLoadedFile(fileName)) {
        return;
    }
    // The display buffer holds the view at frame size in blue-green-red rows of S bytes; a
    // grey view has three equal bytes a pixel and is written from its blue bytes.
    const int32_t width = m_pFrameSource->Width();
    const int32_t height = m_pFrameSource->Height();
    const size_t stride = size_t(CFrameSource::DisplayStride(width));
    const bool grey = m_display.Shown() == ShownKind::Grey;
    const size_t rowBytes = size_t(width) * (grey ? 1 : 3);
    const std::unique_ptr<uint8_t[]> pixels = AllocateBytes(rowBytes * size_t(height));
    if (!pixels) {
        ReportStatus(m_services, {StatusCode::LowMemory});
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = DisplayBuffer() + size_t(y) * stride;
        uint8_t* out = pixels.get() + size_t(y) * rowBytes;
        if (grey) {
            for (int32_t x = 0; x < width; ++x) {
                out[x] = in[3 * size_t(x)];
            }
        } else {
            std::memcpy(out, in, rowBytes);
        }
    }
    const ImageTarget target{fileName, fileName, FormatForFileName(fileName)};
    const std::string error = WriteImage(target, {pixels.get(), width, height, grey});
    if (!error.empty()) {
        m_services.ShowMessage(error);
        m_services.ChosenFileFailed();
        return;
    }
    ShowStatusMessage(tr("Saved the view to %1").arg(QString::fromStdString(fileName)));
}

}  // namespace imbrica
