// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/HeifInput.h"

#include <libheif/heif.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <mutex>
#include <new>

#include "frame/FrameThreads.h"
#include "frame/RegularFile.h"

namespace imbrica {

void HeifImageDeleter::operator()(heif_image* image) const {
    heif_image_release(image);
}

namespace {

using Reader = CHeifInput::Reader;

int64_t ReaderPosition(void* opaque) {
    return static_cast<Reader*>(opaque)->position;
}

// Reads exactly size bytes at the position, never past the file's end nor the read budget.
int ReaderRead(void* data, size_t size, void* opaque) {
    Reader& reader = *static_cast<Reader*>(opaque);
    if (size > uint64_t(reader.size - reader.position) ||
        size > uint64_t(CHeifInput::kHeifReadBytes - reader.bytesRead)) {
        return 1;
    }
    auto* out = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = pread(reader.file, out, size, off_t(reader.position));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return 1;
        }
        out += n;
        size -= size_t(n);
        reader.position += n;
        reader.bytesRead += n;
    }
    return 0;
}

int ReaderSeek(int64_t position, void* opaque) {
    Reader& reader = *static_cast<Reader*>(opaque);
    if (position < 0 || position > reader.size) {
        return 1;
    }
    reader.position = position;
    return 0;
}

// A regular file has all its bytes already: a size past its end never comes.
heif_reader_grow_status ReaderWaitForSize(int64_t target, void* opaque) {
    return target <= static_cast<Reader*>(opaque)->size ? heif_reader_grow_status_size_reached
                                                        : heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader kReader = {1, ReaderPosition, ReaderRead, ReaderSeek, ReaderWaitForSize};

void InitialiseLibheif() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

}  // namespace

bool CHeifInput::IsHeifHead(const uint8_t* head, size_t size) {
    if (size < 12) {
        return false;
    }
    InitialiseLibheif();
    return heif_check_filetype(head, int(std::min<size_t>(size, INT_MAX))) ==
           heif_filetype_yes_supported;
}

bool CHeifInput::IsHeifFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    int64_t size = 0;
    const int file = OpenRegularFile(path, size);
    if (file < 0) {
        return false;
    }
    // The file-type box comes first and lists the brands; 64 bytes hold it for any real file.
    uint8_t head[64];
    const ssize_t n = pread(file, head, sizeof head, 0);
    close(file);
    return n > 0 && IsHeifHead(head, size_t(n));
}

CHeifInput::~CHeifInput() {
    Close();
}

void CHeifInput::Close() {
    if (m_pHandle) {
        heif_image_handle_release(m_pHandle);
        m_pHandle = nullptr;
    }
    if (m_pContext) {
        heif_context_free(m_pContext);
        m_pContext = nullptr;
    }
    if (m_reader.file >= 0) {
        close(m_reader.file);
    }
    m_reader = Reader{};
    m_bOutOfMemory = false;
    m_nStoredWidth = m_nStoredHeight = m_nShownWidth = m_nShownHeight = 0;
    m_nBitDepth = 8;
    m_bAlpha = false;
}

bool CHeifInput::Open(const std::string& path) {
    Close();
    m_strError.clear();
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    m_reader.file = OpenRegularFile(path, m_reader.size);
    if (m_reader.file < 0) {
        return false;
    }
    InitialiseLibheif();
    m_pContext = heif_context_alloc();
    if (!m_pContext) {
        Close();
        return false;
    }
    // libheif refuses pictures above its own size limit while it reads the header, without
    // saying their size; the loader's own limits, which name it, judge every size instead,
    // before anything is decoded.
    heif_context_set_maximum_image_size_limit(m_pContext, INT_MAX);
    heif_error error{};
    try {
        error = heif_context_read_from_reader(m_pContext, &kReader, &m_reader, nullptr);
        if (error.code == heif_error_Ok) {
            error = heif_context_get_primary_image_handle(m_pContext, &m_pHandle);
        }
    } catch (const std::bad_alloc&) {
        // libheif is C++ inside: a header it cannot hold in memory throws through its C API.
        error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    } catch (const std::exception& e) {
        error = {heif_error_Invalid_input, heif_suberror_Unspecified, e.what()};
    }
    if (error.code != heif_error_Ok || !m_pHandle) {
        m_strError = error.message ? error.message : "unreadable header";
        const bool outOfMemory = error.code == heif_error_Memory_allocation_error &&
                                 error.subcode != heif_suberror_Security_limit_exceeded;
        Close();
        m_bOutOfMemory = outOfMemory;
        return false;
    }
    m_nStoredWidth = heif_image_handle_get_ispe_width(m_pHandle);
    m_nStoredHeight = heif_image_handle_get_ispe_height(m_pHandle);
    m_nShownWidth = heif_image_handle_get_width(m_pHandle);
    m_nShownHeight = heif_image_handle_get_height(m_pHandle);
    m_nBitDepth = heif_image_handle_get_luma_bits_per_pixel(m_pHandle);
    m_bAlpha = heif_image_handle_has_alpha_channel(m_pHandle) != 0;
    return true;
}

HeifImagePointer CHeifInput::Decode(int colourspace, int chroma) {
    if (!m_pHandle) {
        return nullptr;
    }
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    m_bOutOfMemory = false;
    if (!options) {
        m_bOutOfMemory = true;
        return nullptr;
    }
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 0;
    // Tiles decode on background threads, 1 meaning one besides the caller; 0 decodes them on
    // the calling thread alone.
    const int threads = FrameThreads();
    heif_context_set_max_decoding_threads(m_pContext, threads > 1 ? threads : 0);
    heif_image* image = nullptr;
    heif_error error{};
    try {
        error = heif_decode_image(m_pHandle, &image, heif_colorspace(colourspace),
                                  heif_chroma(chroma), options.get());
    } catch (const std::bad_alloc&) {
        error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    } catch (const std::exception& e) {
        error = {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, e.what()};
    }
    HeifImagePointer decoded(image);
    if (error.code != heif_error_Ok || !decoded) {
        // A picture beyond libheif's own limits is refused as such, not as memory running out.
        m_bOutOfMemory = error.code == heif_error_Memory_allocation_error &&
                         error.subcode != heif_suberror_Security_limit_exceeded;
        m_strError = error.message ? error.message : "undecodable picture";
        return nullptr;
    }
    return decoded;
}

}  // namespace imbrica
