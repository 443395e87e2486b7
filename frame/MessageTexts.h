// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica {

// The system's own messages, as every front end shows them: the window in its message boxes,
// the command line on stderr, the module in its exceptions and warnings. Their words (typos
// included) are the system's and are kept as they stand.

// A failed allocation; for the attribute images titled kFatalErrorTitle.
inline constexpr const char* kLowMemoryText = "Low memory!";
inline constexpr const char* kFatalErrorTitle = "Fatal error";
// The main window itself could not be made.
inline constexpr const char* kNoWindowMemoryText = "Low memory. Cannot create window!";
// A warning: a K-means bin ended without a member.
inline constexpr const char* kEmptyClusterText = "Empty cluster in KMeans(..)!";
// The new vexel has no snapping mode to work with.
inline constexpr const char* kNoSnapModeText = "Not even one box for new vexel checked!";
// "Vexel" with neither the colour frame nor an attribute image shown.
inline constexpr const char* kNoViewText = "Not even one radio button selected!";
// The table file, with the system's reason on the next line.
inline constexpr const char* kCannotOpenFileText = "Cannot open file!";
inline constexpr const char* kCannotWriteFileText = "Cannot write file!";
// The screen image of the frame could not be made.
inline constexpr const char* kCannotCreateBitmapText =
    "Cannot create DIB bitmap!(Not enough storage is available to process this command.)";

// The loader's refusals, step by step.
inline constexpr const char* kNoClipText = "No clip selected!";
inline constexpr const char* kNoDetectorText = "Failed in CoCreateInstance!";
inline constexpr const char* kCannotLoadFileText = "Couldn't load the file!";
inline constexpr const char* kNoOutputStreamsText = "Couldn't get the output streams!";
inline constexpr const char* kCannotPutStreamText = "Couldn't put stream!";
inline constexpr const char* kNoStreamTypeText = "Couldn't get stream media type for stream!";
inline constexpr const char* kNoMediaTypeText = "Couldn't get stream media type!";
inline constexpr const char* kBitmapBitsText = "Error while retreiving BitmapBits.";
inline constexpr const char* kUnexpectedDepthText = "Unexpected image colour depth.";

// "Couldn't get the bitmap bits of frame 12!": a later picture of a clip that did not decode.
inline std::string FrameBitsText(int64_t index) {
    return "Couldn't get the bitmap bits of frame " + std::to_string(index) + "!";
}

// "Cannot write curve.csv: No space left on device": an output file (a picture, a sweep, the
// measure curves) that could not be written, and why.
inline std::string CannotWriteText(const std::string& fileName, const std::string& reason) {
    return "Cannot write " + fileName + ": " + reason;
}

// "Please enter an integer between 0 and 255.": the window's edit that holds no number or one
// out of its range, in the words of the platform's dialog support.
inline std::string EditRangeText(int64_t low, int64_t high) {
    return "Please enter an integer between " + std::to_string(low) + " and " +
           std::to_string(high) + ".";
}

}  // namespace imbrica
