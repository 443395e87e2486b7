// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "frame/FrameSource.h"
#include "frame/UserServices.h"

namespace imbrica {

// Loads picture `index` (0-based, in presentation order) of the file's first stream into
// source: picture 0 exactly as CFrameSource::Load gives it, any later one turned the same way,
// at the same size and through the same colour conversion (the stored decoded picture stays picture
// 0, so Reload gives that back). A still has only picture 0; an index past the last picture is
// refused with a message naming the clip's frame count. Ok when the frame holds the picture,
// otherwise NotAPicture or Refused as CFrameSource::LoadPicture says.
Status LoadFrameAt(CFrameSource& source, IUserServices& services, const std::string& fileName,
                   int64_t index);

// How many pictures a clip holds: the count its container states, but no more than the
// packets of pictures the file holds (read, not decoded, as far as the count or limit); else
// the pictures counted by decoding, as CountFrames counts them (limit too). -1 for a still picture,
// or a file that has no decodable first video stream.
int64_t ClipPictureCount(const std::string& fileName, int64_t limit = -1);

// Decodes the whole first stream and counts its pictures; -1 when the file cannot be read. A
// limit of 0 or more stops decoding once that many are counted (a count of at least limit is
// given as limit).
int64_t CountFrames(const std::string& fileName, int64_t limit = -1);

}  // namespace imbrica
