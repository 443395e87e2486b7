// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FrameSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "frame/Allocate.h"
#include "frame/LoadReasons.h"
#include "frame/MemoryFit.h"
#include "frame/MessageTexts.h"
#include "frame/PictureLimits.h"
#include "frame/PixelDouble.h"

namespace imbrica {

// Turns a media file into one RGB frame in memory and then reshapes that frame. LoadPicture and
// ReadPictureSize both run Open, which asks the detector for the stream's format, checks the size
// against the decoder and memory limits, and only then has the picture decoded and converted. The
// members change at its very end, so a refused load leaves the earlier picture in place. Reload
// goes back to the stored decoded picture, while DoubleSize, Crop and ReplacePixels touch only the
// frame. After a size-only load m_bSizeOnly is set, and DoubleSize and Crop work on the numbers
// alone.
CFrameSource::CFrameSource(IUserServices& services, MediaDetectorFactory detectorFactory)
    : m_services(services), m_detectorFactory(std::move(detectorFactory)) {}

CFrameSource::~CFrameSource() {
    // Left to themselves, members are destroyed in reverse order of declaration, the detector
    // before the picture it gave. These resets release the picture first.
    m_pDecoded.reset();
    m_pPixels.reset();
    m_pDetector.reset();
}

bool CFrameSource::FrameBytes(int32_t width, int32_t height, size_t& bytes) {
    // Cast to size_t, a negative side would become a huge positive one, so it is refused first. A
    // side of 0 is accepted and gives 0 bytes.
    if (width < 0 || height < 0) {
        return false;
    }
    size_t pixels = 0;
    // The count in bytes is meaningful only when this returns true: 1920 x 1080 gives 6,220,800.
    // With a 64-bit size_t no two int32_t sides overflow the products, and the PTRDIFF_MAX test is
    // the one that refuses.
    return !__builtin_mul_overflow(size_t(width), size_t(height), &pixels) &&
           !__builtin_mul_overflow(pixels, size_t{3}, &bytes) && bytes <= size_t(PTRDIFF_MAX);
}

std::unique_ptr<uint8_t[]> CFrameSource::AllocateFrame(int32_t width, int32_t height,
                                                       IUserServices& services) {
    size_t bytes = 0;
    FrameBytes(width, height, bytes);
    std::unique_ptr<uint8_t[]> block = AllocateBytes(bytes + kFrameWriteSlack);
    if (!block) {
        // This call ends the program, so callers use the returned block without testing it for
        // null.
        FatalLowMemory(services);
    }
    return block;
}

Status CFrameSource::LoadPicture(const std::string& fileName) {
    return Open(fileName, false);
}

Status CFrameSource::ReadPictureSize(const std::string& fileName) {
    return Open(fileName, true);
}

Status CFrameSource::Open(const std::string& fileName, bool sizeOnly) {
    constexpr Status kRefused{StatusCode::Refused};
    constexpr Status kNotAPicture{StatusCode::NotAPicture};
    if (fileName.empty()) {
        m_services.ShowMessage(kNoClipText);
        return kRefused;
    }
    // The detector is made on the first load and kept for later ones. If the factory is empty or
    // gives null, the member stays null and the next load tries again.
    if (!m_pDetector) {
        m_pDetector = m_detectorFactory ? m_detectorFactory() : nullptr;
        if (!m_pDetector) {
            m_services.ShowMessage(kNoDetectorText);
            return kRefused;
        }
    }
    IMediaDetector& detector = *m_pDetector;
    // A refusal with the detector's reason under the message, and its errno in the status;
    // damaged data that gave no picture is refused as damaged.
    auto refuse = [&](const char* message) {
        const DetectorReport& report = detector.Report();
        m_services.ShowMessage(WithReason(message, report, fileName));
        return Status{report.damage.empty() ? StatusCode::Refused : StatusCode::Damaged, 0,
                      report.systemError};
    };
    // Both settings are given on every load, before the file is opened, because the detector is
    // reused: a size-only request would otherwise carry over into the next full load.
    detector.SetUpright(!m_bStoredOrientation);
    detector.SetSizeFromHeader(sizeOnly);
    if (!detector.PutFilename(fileName)) {
        return refuse(kCannotLoadFileText);
    }
    int32_t streams = 0;
    if (!detector.GetOutputStreams(streams)) {
        m_services.ShowMessage(kNoOutputStreamsText);
        return kRefused;
    }
    if (streams < 1) {
        return kNotAPicture;
    }
    if (!detector.PutCurrentStream(0)) {
        m_services.ShowMessage(kCannotPutStreamText);
        return kRefused;
    }
    // A stream that is not video is refused by its format below.
    MajorType majorType = MajorType::Unknown;
    if (!detector.GetStreamType(majorType)) {
        m_services.ShowMessage(kNoStreamTypeText);
        return kRefused;
    }
    MediaType mediaType;
    if (!detector.GetStreamMediaType(mediaType)) {
        return refuse(kNoMediaTypeText);
    }
    if (mediaType.formatType != FormatType::VideoInfo) {
        detector.FreeMediaType(mediaType);
        return kNotAPicture;
    }
    const int32_t width = mediaType.width;
    const bool still = mediaType.still;
    const int64_t statedFrames = mediaType.statedFrames;
    const ClipTiming timing{mediaType.frameRate, mediaType.duration};
    // Asking for the size only is a wish: when the detector did not get it from the header, the
    // picture is decoded as in a full load.
    const bool sizeFromHeader = sizeOnly && mediaType.sizeFromHeader;
    // A negative height marks a top-down picture; INT32_MIN has no positive counterpart.
    const int32_t height = mediaType.height == INT32_MIN ? INT32_MAX
                           : mediaType.height < 0        ? -mediaType.height
                                                         : mediaType.height;
    detector.FreeMediaType(mediaType);

    // The decoders' limit is on the picture as the file stores it.
    const int32_t storedWidth = mediaType.transposed ? height : width;
    const int32_t storedHeight = mediaType.transposed ? width : height;
    // Sides of 0 or less skip this check, so that they end below as NotAPicture, without a
    // message.
    if (width > 0 && height > 0 && !PictureFitsDecoder(storedWidth, storedHeight)) {
        m_services.ShowMessage(PictureTooLargeText(storedWidth, storedHeight));
        return kRefused;
    }
    int64_t byteCount = 0;
    if (width <= 0 || height <= 0 || !detector.GetBitmapBitsSize(0.0, width, height, byteCount) ||
        byteCount < 4) {
        return kNotAPicture;
    }
    // The frame, the decoded picture (at most as large as the frame) and the owner's views.
    size_t frameBytes = 0;
    FrameBytes(width, height, frameBytes);
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // For 1000 x 1000 pixels and 4 view bytes a pixel this asks for 2 * 3,000,000 + 4,000,000 =
    // 10,000,000 bytes. It runs before GetPicture, and for size-only loads too, so both kinds
    // refuse the same files.
    if (!CheckMemoryFits(2 * uint64_t(frameBytes) + pixels * m_nViewBytesPerPixel, m_services)) {
        return Status{StatusCode::Refused, 0, ENOMEM};
    }
    // A size the header gave, for a caller that wants no more, keeps neither picture nor pixels.
    std::unique_ptr<IDecodedPicture> picture;
    std::unique_ptr<uint8_t[]> frame;
    if (!sizeFromHeader) {
        switch (detector.GetPicture(0.0, width, height, byteCount, picture)) {
            case PictureStatus::Ok:
                break;
            case PictureStatus::NoMemory:
                // No break is needed, as this call does not return.
                FatalLowMemory(m_services);
            case PictureStatus::Failed:
                return refuse(kBitmapBitsText);
            case PictureStatus::UnexpectedDepth:
                m_services.ShowMessage(kUnexpectedDepthText);
                return kRefused;
        }
        // What the decoder could make of damaged data is taken only when the user says so.
        if (const std::string& damage = detector.Report().damage;
            !damage.empty() &&
            !TakeDamagedPicture(m_services, m_bAcceptDamaged, fileName, damage)) {
            return Status{StatusCode::Damaged};
        }
        frame = AllocateFrame(width, height, m_services);
        if (!picture->WriteFrame(frame.get())) {
            m_services.ShowMessage(kBitmapBitsText);
            return kRefused;
        }
    }
    // Nothing can fail from here on, so the members change together. After a size-only load
    // picture and frame are both null, which also drops those of the load before.
    m_pDecoded = std::move(picture);
    m_bSizeOnly = sizeFromHeader;
    m_nDecodedWidth = width;
    m_nDecodedHeight = height;
    m_bStill = still;
    m_nStatedFrames = statedFrames;
    m_timing = timing;
    m_pPixels = std::move(frame);
    m_nWidth = width;
    m_nHeight = height;
    return {};
}

void CFrameSource::Reload() {
    if (!m_pDecoded) {
        return;
    }
    // The old frame goes before the new one is allocated, so the two are never held at once.
    // Nothing is lost by it, since failing to get the memory ends the program anyway.
    m_pPixels.reset();
    std::unique_ptr<uint8_t[]> pixels =
        AllocateFrame(m_nDecodedWidth, m_nDecodedHeight, m_services);
    // The picture was converted once already: only memory can fail it now.
    if (!m_pDecoded->WriteFrame(pixels.get())) {
        FatalLowMemory(m_services);
    }
    m_pPixels = std::move(pixels);
    m_nWidth = m_nDecodedWidth;
    m_nHeight = m_nDecodedHeight;
}

bool CFrameSource::DoubleSize() {
    if (!m_pPixels && !m_bSizeOnly) {
        return false;
    }
    size_t bytes = 0;
    // The sides are tested before they are doubled, since signed overflow is undefined:
    // 1,073,741,823 still doubles to 2,147,483,646, one more would not fit.
    if (m_nWidth > INT32_MAX / 2 || m_nHeight > INT32_MAX / 2 ||
        !FrameBytes(m_nWidth * 2, m_nHeight * 2, bytes)) {
        m_services.ShowMessage("The frame is too large to enlarge (" + std::to_string(m_nWidth) +
                               " x " + std::to_string(m_nHeight) + " pixels).");
        return false;
    }
    // Twice each side makes four times the pixels: 100 x 50 becomes 200 x 100, so 60,000 frame
    // bytes plus the views of 20,000 pixels.
    const uint64_t pixels = uint64_t(m_nWidth) * uint64_t(m_nHeight) * 4;
    if (!CheckMemoryFits(uint64_t(bytes) + pixels * m_nViewBytesPerPixel, m_services,
                         "The enlarged picture needs")) {
        return false;
    }
    // This comes after the checks, so a size without pixels meets the same limits as a real frame.
    if (m_bSizeOnly) {
        m_nWidth *= 2;
        m_nHeight *= 2;
        return true;
    }
    // The enlargement reads the old frame while writing the new one, so both exist until the move
    // below frees the old. The sides are doubled last because DoublePixels needs the old ones.
    std::unique_ptr<uint8_t[]> doubled = AllocateFrame(m_nWidth * 2, m_nHeight * 2, m_services);
    DoublePixels(m_pPixels.get(), m_nWidth, m_nHeight, doubled.get());
    m_pPixels = std::move(doubled);
    m_nWidth *= 2;
    m_nHeight *= 2;
    return true;
}

Status CFrameSource::Crop(const FrameRect& rect) {
    // Before the first load the frame is 0 x 0, which no rectangle can crop, so that case ends
    // here as well.
    if (!rect.CropsFrame(m_nWidth, m_nHeight)) {
        return {StatusCode::NotInFrame};
    }
    const FrameRect r = rect.Normalised();
    // A crop that cannot fit is refused before it starts: the frame stays.
    if (!CheckMemoryFits(uint64_t(r.Width()) * uint64_t(r.Height()) * 3, m_services,
                         "The cropped picture needs")) {
        return {StatusCode::Refused};
    }
    if (m_bSizeOnly) {
        m_nWidth = r.Width();
        m_nHeight = r.Height();
        return {};
    }
    // m_nWidth must still be the old frame's width here, as it gives the distance between source
    // rows; ReplacePixels changes it afterwards.
    std::unique_ptr<uint8_t[]> block = CopyFrameRect(m_pPixels.get(), m_nWidth, r);
    if (!block) {
        FatalLowMemory(m_services);
    }
    ReplacePixels(std::move(block), r.Width(), r.Height());
    return {};
}

void CFrameSource::ReplacePixels(std::unique_ptr<uint8_t[]> pixels, int32_t width, int32_t height) {
    // The frame has real pixels again, so later calls must work on them. The decoded picture and
    // its size stay as they are, which lets Reload undo a crop.
    m_bSizeOnly = false;
    m_pPixels = std::move(pixels);
    m_nWidth = width;
    m_nHeight = height;
}

}  // namespace imbrica
