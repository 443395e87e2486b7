#include "frame/FrameSource.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "frame/Allocate.h"

namespace imbrica {

namespace {

uint32_t ReadLittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

CFrameSource::CFrameSource(IUserServices& services, MediaDetectorFactory detectorFactory)
    : m_services(services), m_detectorFactory(std::move(detectorFactory)) {}

CFrameSource::~CFrameSource() {
    m_pDecoded.reset();
    m_pPixels.reset();
    m_pDetector.reset();
}

bool CFrameSource::FrameBytes(int32_t width, int32_t height, size_t& bytes) {
    if (width < 0 || height < 0) {
        return false;
    }
    size_t pixels = 0;
    return !__builtin_mul_overflow(size_t(width), size_t(height), &pixels) &&
           !__builtin_mul_overflow(pixels, size_t{3}, &bytes) &&
           bytes <= size_t(PTRDIFF_MAX);
}

int CFrameSource::Load(const std::string& fileName) {
    if (fileName.empty()) {
        m_services.ShowMessage("No clip selected!");
        return 0;
    }
    if (!m_pDetector) {
        m_pDetector = m_detectorFactory ? m_detectorFactory() : nullptr;
        if (!m_pDetector) {
            m_services.ShowMessage("Failed in CoCreateInstance!");
            return 0;
        }
    }
    IMediaDetector& detector = *m_pDetector;
    if (!detector.PutFilename(fileName)) {
        m_services.ShowMessage("Couldn't load the file!");
        return 0;
    }
    int32_t streams = 0;
    if (!detector.GetOutputStreams(streams)) {
        m_services.ShowMessage("Couldn't get the output streams!");
        return 0;
    }
    if (streams < 1) {
        return 0;
    }
    if (!detector.PutCurrentStream(0)) {
        m_services.ShowMessage("Couldn't put stream!");
        return 0;
    }
    // A stream that is not video is refused by its format below.
    MajorType majorType = MajorType::Unknown;
    if (!detector.GetStreamType(majorType)) {
        m_services.ShowMessage("Couldn't get stream media type for stream!");
        return 0;
    }
    MediaType mediaType;
    if (!detector.GetStreamMediaType(mediaType)) {
        m_services.ShowMessage("Couldn't get stream media type!");
        return 0;
    }
    if (mediaType.formatType != FormatType::VideoInfo) {
        detector.FreeMediaType(mediaType);
        return 0;
    }
    const int32_t width = mediaType.width;
    // A negative height marks a top-down picture; INT32_MIN has no positive counterpart.
    const int32_t height = mediaType.height == INT32_MIN ? INT32_MAX
                           : mediaType.height < 0        ? -mediaType.height
                                                         : mediaType.height;
    detector.FreeMediaType(mediaType);

    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        int64_t{width} * height > kMaxPicturePixels) {
        m_services.ShowMessage("The picture is too large to load (" + std::to_string(width) +
                               " x " + std::to_string(height) + " pixels; at most " +
                               std::to_string(kMaxPicturePixels) + " pixels are supported).");
        return 0;
    }
    int64_t byteCount = 0;
    if (width <= 0 || height <= 0 || !detector.GetBitmapBitsSize(0.0, width, height, byteCount) ||
        byteCount < 4) {
        return 0;
    }

    std::unique_ptr<uint8_t[]> decoded = AllocateBytes(size_t(byteCount));
    if (!decoded) {
        FatalLowMemory(m_services);
    }
    if (!detector.GetBitmapBits(0.0, decoded.get(), byteCount, width, height)) {
        m_services.ShowMessage("Error while retreiving BitmapBits.");
        return 0;
    }
    const uint32_t headerSize = ReadLittleEndian32(decoded.get());
    size_t rowBytes = 0;
    FrameBytes(width, height, rowBytes);
    if (headerSize > uint64_t(byteCount) || uint64_t(byteCount) - headerSize != rowBytes) {
        m_services.ShowMessage("Unexpected image colour depth.");
        return 0;
    }

    m_pDecoded = std::move(decoded);
    m_nDecodedWidth = width;
    m_nDecodedHeight = height;
    Reload();
    return 1;
}

void CFrameSource::Reload() {
    if (!m_pDecoded) {
        return;
    }
    m_pPixels.reset();
    size_t bytes = 0;
    FrameBytes(m_nDecodedWidth, m_nDecodedHeight, bytes);
    std::unique_ptr<uint8_t[]> pixels = AllocateBytes(bytes);
    if (!pixels) {
        FatalLowMemory(m_services);
    }
    const size_t rowBytes = size_t(m_nDecodedWidth) * 3;
    const uint8_t* rows = m_pDecoded.get() + ReadLittleEndian32(m_pDecoded.get());
    // The decoded rows run bottom row first; the frame's row 0 is the top row.
    for (int32_t i = 0; i < m_nDecodedHeight; ++i) {
        std::memcpy(pixels.get() + size_t(m_nDecodedHeight - 1 - i) * rowBytes,
                    rows + size_t(i) * rowBytes, rowBytes);
    }
    m_pPixels = std::move(pixels);
    m_nWidth = m_nDecodedWidth;
    m_nHeight = m_nDecodedHeight;
}

bool CFrameSource::DoubleSize() {
    if (!m_pPixels) {
        return false;
    }
    size_t bytes = 0;
    if (m_nWidth > INT32_MAX / 2 || m_nHeight > INT32_MAX / 2 ||
        !FrameBytes(m_nWidth * 2, m_nHeight * 2, bytes)) {
        m_services.ShowMessage("The frame is too large to enlarge (" + std::to_string(m_nWidth) +
                               " x " + std::to_string(m_nHeight) + " pixels).");
        return false;
    }
    std::unique_ptr<uint8_t[]> doubled = AllocateBytes(bytes);
    if (!doubled) {
        FatalLowMemory(m_services);
    }
    const int32_t width = m_nWidth;
    const size_t outRowBytes = size_t(width) * 6;
    for (int32_t y = 0; y < m_nHeight; ++y) {
        const uint8_t* in = m_pPixels.get() + size_t(y) * width * 3;
        uint8_t* out = doubled.get() + size_t(2 * y) * outRowBytes;
        for (int32_t x = 0; x < width; ++x) {
            std::memcpy(out + 6 * size_t(x), in + 3 * size_t(x), 3);
            std::memcpy(out + 6 * size_t(x) + 3, in + 3 * size_t(x), 3);
        }
        std::memcpy(out + outRowBytes, out, outRowBytes);
    }
    m_pPixels = std::move(doubled);
    m_nWidth = width * 2;
    m_nHeight *= 2;
    return true;
}

void CFrameSource::ReplacePixels(std::unique_ptr<uint8_t[]> pixels, int32_t width,
                                 int32_t height) {
    m_pPixels = std::move(pixels);
    m_nWidth = width;
    m_nHeight = height;
}

}  // namespace imbrica
