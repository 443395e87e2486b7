// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace imbrica {

// How a computation of the core ended. The core never talks to the user: each front end turns
// a status into the system's message (frame/StatusMessages.h) or, in the Python module, into an
// exception.
enum class StatusCode : int32_t {
    Ok,
    // A buffer the computation needs could not be had: it gave no new result, or left the old
    // one ("Low memory!"); the program goes on.
    LowMemory,
    // Memory the program cannot go on without (the shift union, K-means working memory): the
    // window and the command-line tool show "Low memory!" and end with exit code 1.
    FatalLowMemory,
    // The new vexel has no snapping mode ("Upper", "Lower" or "Decision") to work with.
    NoSnapMode,
    // The table file cannot be created ("Cannot open file!" and the system's reason, titled
    // with its name).
    CannotOpenFile,
    // The table file failed after it was created ("Cannot write file!" and the system's
    // reason); any file of that name keeps its old content.
    CannotWriteFile,
    // The file's first stream is not a video picture: nothing was shown yet ("No picture could
    // be read from <file> (its first stream is not a video picture).").
    NotAPicture,
    // Refused with a message of its own, already shown (a decoder's complaint, a frame index
    // past the clip, a picture too large for the memory there is).
    Refused,
    // The decoder reported damage in the picture and the user did not take it as it is; the
    // message ("The picture in <file> is damaged: <reason>.") was shown.
    Damaged,
    // The crop's rectangle is empty or does not lie inside the frame: nothing was shown and
    // the frame is kept (CropRefusalText says why, in the front end's words for the crop).
    NotInFrame,
};

struct Status {
    StatusCode code = StatusCode::Ok;
    // K-means bins that ended without a member, each worth one "Empty cluster in KMeans(..)!"
    // before the code's own message; the bins are still usable, so this alone is no failure.
    int32_t emptyClusters = 0;
    // The errno value behind CannotOpenFile and CannotWriteFile, and behind a refused load
    // when one is known (ENOENT, EACCES, EISDIR; ENOMEM for a picture that does not fit the
    // memory there is).
    int32_t systemError = 0;

    bool Ok() const { return code == StatusCode::Ok; }
};

}  // namespace imbrica
