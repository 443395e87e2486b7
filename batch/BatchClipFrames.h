// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/ClipFrames.h"

namespace imbrica {

// The frames a batch takes from its clips, each decoded once by walking forward through the
// clip: frame N is written as a picture file that the command loads into exactly the frame it
// would have made of the clip's frame N (turned, sized and converted as that load does), so a
// clip's frames cost one decode of the clip instead of one from its start for each. A frame
// the walk cannot give is left to the command, which reads the clip itself and says why it
// fails.
class CBatchClipFrames {
public:
    // storedOrientation: the command loads pictures as stored (--stored-orientation).
    explicit CBatchClipFrames(bool storedOrientation) : m_bStoredOrientation(storedOrientation) {}

    // The frames above 0 of a run of pictures of the clip at path (each an index and a frame,
    // the frames ascending) as FramePicturePath(folder, index); the indices whose picture was
    // written. Frame 0 is the command's own to load.
    std::vector<size_t> WriteRun(const std::string& path,
                                 const std::vector<std::pair<size_t, int64_t>>& run,
                                 const std::string& folder, int threads);
    // Where WriteRun writes the picture of the index-th picture's frame.
    static std::string FramePicturePath(const std::string& folder, size_t index);

private:
    // Writes frames (above 0, ascending) of the clip at path into PPM files at picturePaths,
    // decoding them in turn and converting them side by side, as many at once as memory allows
    // and threads are given. Whether each was written (a frame the walk cannot give leaves no
    // file).
    std::vector<bool> WritePictures(const std::string& path, const std::vector<int64_t>& frames,
                                    const std::vector<std::string>& picturePaths, int threads);
    // How many frames of that size to convert at once, on as many threads, so that their
    // pictures stay within the memory the batch spares for them.
    static size_t FramesAtOnce(int32_t width, int32_t height, int threads);
    bool OpenClip(const std::string& path);

    bool m_bStoredOrientation;
    std::string m_strPath;                 // the clip walked last
    std::unique_ptr<CClipFrames> m_pClip;  // null when it cannot be walked
};

}  // namespace imbrica
