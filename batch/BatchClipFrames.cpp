// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchClipFrames.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "frame/Allocate.h"
#include "frame/BlockPool.h"
#include "frame/FrameSource.h"
#include "frame/PictureLimits.h"

namespace imbrica {

namespace {

// The load of a clip's frame 0 in the batch's own process: its messages are the command's to
// give, and a lack of memory leaves the frame to the command instead of ending the batch.
struct WalkAbandoned {};
class WalkServices : public WindowlessServices {
public:
    void ShowMessageBox(const std::string&, const std::string&, MessageIcon, bool) override {}
    [[noreturn]] void EndProgram(int) override { throw WalkAbandoned{}; }
};

// A binary PPM of frame rows (blue, green, red) as red, green, blue.
bool WritePpm(const std::string& path, const uint8_t* rows, int32_t width, int32_t height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool written = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    std::vector<uint8_t> line(size_t(width) * 3);
    for (int32_t y = 0; written && y < height; ++y) {
        const uint8_t* in = rows + size_t(y) * line.size();
        for (size_t i = 0; i < line.size(); i += 3) {
            line[i] = in[i + 2];
            line[i + 1] = in[i + 1];
            line[i + 2] = in[i];
        }
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::remove(path.c_str());
    }
    return written;
}

}  // namespace

bool CBatchClipFrames::OpenClip(const std::string& path) {
    m_strPath = path;
    m_pClip.reset();
    WalkServices services;
    try {
        CFrameSource source(services);
        source.SetStoredOrientation(m_bStoredOrientation);
        // Frame 0 is only looked at for its size here: whether its damage is taken is for the
        // command that loads it to decide.
        source.SetAcceptDamaged(true);
        // The picture file is loaded upright as it stands: it must fit the decoders that way.
        if (!source.LoadPicture(path).Ok() || source.IsStill() ||
            !PictureFitsDecoder(source.Width(), source.Height())) {
            return false;
        }
        auto clip = std::make_unique<CClipFrames>();
        if (!clip->Open(path, source.Width(), source.Height(), m_bStoredOrientation)) {
            return false;
        }
        m_pClip = std::move(clip);
    } catch (const WalkAbandoned&) {
        return false;
    }
    return true;
}

size_t CBatchClipFrames::FramesAtOnce(int32_t width, int32_t height, int threads) {
    // A decoded picture (up to 8 bytes a pixel for deep formats) and its frame rows.
    constexpr uint64_t kBudget = uint64_t{512} << 20;
    const uint64_t perFrame = uint64_t(std::max(width, 1)) * uint64_t(std::max(height, 1)) * 11;
    return size_t(std::clamp<uint64_t>(kBudget / perFrame, 1, uint64_t(std::max(threads, 1))));
}

std::vector<bool> CBatchClipFrames::WritePictures(const std::string& path,
                                                  const std::vector<int64_t>& frames,
                                                  const std::vector<std::string>& picturePaths,
                                                  int threads) {
    // One byte a frame: the conversions set theirs side by side.
    std::vector<char> written(frames.size(), 0);
    auto result = [&] { return std::vector<bool>(written.begin(), written.end()); };
    if ((path != m_strPath && !OpenClip(path)) || !m_pClip) {
        return result();
    }
    const CClipFrames& clip = *m_pClip;
    const size_t atOnce = FramesAtOnce(clip.Width(), clip.Height(), threads);
    for (size_t start = 0; start < frames.size(); start += atOnce) {
        // Decoding goes one picture after the other; the conversions then run side by side.
        const size_t end = std::min(frames.size(), start + atOnce);
        std::vector<FramePointer> pictures(end - start);
        for (size_t i = start; i < end; ++i) {
            if (frames[i] <= 0 || !m_pClip->Seek(frames[i])) {
                return result();
            }
            // A damaged frame is left to the command, which loads it from the clip and takes
            // it or not as its options say.
            if (m_pClip->Damage().empty()) {
                pictures[i - start] = m_pClip->UprightPicture();
            }
        }
        // The core pool converts them, one frame a block.
        CorePool().ForEach(int64_t(end - start), [&](int64_t block, int) {
            const size_t i = start + size_t(block);
            FramePointer picture = std::move(pictures[i - start]);
            const size_t bytes = size_t(clip.Width()) * size_t(clip.Height()) * 3;
            std::unique_ptr<uint8_t[]> rows = AllocateBytes(bytes + kFrameWriteSlack);
            written[i] = picture && rows && clip.ConvertPicture(*picture, rows.get(), 1) &&
                         WritePpm(picturePaths[i], rows.get(), clip.Width(), clip.Height());
        });
    }
    return result();
}

std::string CBatchClipFrames::FramePicturePath(const std::string& folder, size_t index) {
    return folder + "/" + std::to_string(index) + ".ppm";
}

std::vector<size_t> CBatchClipFrames::WriteRun(const std::string& path,
                                               const std::vector<std::pair<size_t, int64_t>>& run,
                                               const std::string& folder, int threads) {
    std::vector<size_t> indices;
    std::vector<int64_t> frames;
    std::vector<std::string> paths;
    for (const auto& [index, frame] : run) {
        if (frame > 0) {
            indices.push_back(index);
            frames.push_back(frame);
            paths.push_back(FramePicturePath(folder, index));
        }
    }
    std::vector<size_t> written;
    if (frames.empty()) {
        return written;
    }
    const std::vector<bool> done = WritePictures(path, frames, paths, threads);
    for (size_t i = 0; i < indices.size(); ++i) {
        if (done[i]) {
            written.push_back(indices[i]);
        }
    }
    return written;
}

}  // namespace imbrica
