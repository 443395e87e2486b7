// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct heif_context;
struct heif_image_handle;
struct heif_image;

namespace imbrica {

struct HeifImageDeleter {
    void operator()(heif_image* image) const;
};
using HeifImagePointer = std::unique_ptr<heif_image, HeifImageDeleter>;

// One HEIF file (HEIC, AVIF and the other brands libheif reads) opened for libheif as safely
// as the FFmpeg input opens its files: the literal path is opened once and must be a regular
// file, libheif reads it through our own reader, which never reads past the file's end nor
// more than kHeifReadBytes in all, and the primary picture's sizes are known from its header
// before anything is decoded.
class CHeifInput {
public:
    CHeifInput() = default;
    ~CHeifInput();
    CHeifInput(const CHeifInput&) = delete;
    CHeifInput& operator=(const CHeifInput&) = delete;

    // Bytes one load may read of a HEIF file: its primary picture is read whole, so this
    // bounds what a file can make us read and hold before the picture is decoded.
    static constexpr int64_t kHeifReadBytes = int64_t{1} << 30;

    // Whether the first bytes of a file (at least 12) name a HEIF brand libheif can read.
    static bool IsHeifHead(const uint8_t* head, size_t size);
    // The same for the file a name leads to; false when it cannot be opened as a regular file.
    static bool IsHeifFile(const std::string& path);

    // Opens the file and reads its header up to the primary picture. False when the file
    // cannot be opened, is no HEIF libheif can read, or its header is damaged; ErrorText then
    // says what libheif found.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_pHandle != nullptr; }
    const std::string& ErrorText() const { return m_strError; }

    // The primary picture's size as its 'ispe' property states it (the size before its
    // transforms, though libheif's own writer states it turned), and as it is shown, with its
    // rotation, mirror and clean aperture applied.
    int64_t StoredWidth() const { return m_nStoredWidth; }
    int64_t StoredHeight() const { return m_nStoredHeight; }
    int64_t ShownWidth() const { return m_nShownWidth; }
    int64_t ShownHeight() const { return m_nShownHeight; }
    // Bits of the primary picture's luma samples (8, 10, 12) and whether it has alpha.
    int BitDepth() const { return m_nBitDepth; }
    bool HasAlpha() const { return m_bAlpha; }

    // Decodes the primary picture into the colour space and chroma layout asked for, with its
    // transforms applied, on up to FrameThreads() threads. Null on failure, ErrorText then
    // saying why.
    HeifImagePointer Decode(int colourspace, int chroma);
    // The last Open or Decode failed for want of memory, not for the file's data.
    bool OutOfMemory() const { return m_bOutOfMemory; }

    // libheif's view of the file, read through this reader.
    struct Reader {
        int file = -1;
        int64_t size = 0;
        int64_t position = 0;
        int64_t bytesRead = 0;
    };

private:
    void Close();

    Reader m_reader;
    heif_context* m_pContext = nullptr;
    heif_image_handle* m_pHandle = nullptr;
    std::string m_strError;
    int64_t m_nStoredWidth = 0;
    int64_t m_nStoredHeight = 0;
    int64_t m_nShownWidth = 0;
    int64_t m_nShownHeight = 0;
    int m_nBitDepth = 8;
    bool m_bAlpha = false;
    bool m_bOutOfMemory = false;
};

}  // namespace imbrica
