// SPDX-License-Identifier: GPL-3.0-or-later
// The picture writer (PPM, PGM, PNG) and the decision table writer on random sizes and
// targets in a scratch folder: a new name, an existing file, a symbolic link to one, a file with
// a second hard link, a folder, a name in a missing folder, /dev/null and /dev/full. A write
// that succeeds must leave exactly the bytes asked for (in every link of the file); one that
// fails must say so and leave an existing file as it was; none may leave a temporary file
// behind.

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "output/ImageWriter.h"
#include "table/DecisionTableWriter.h"

namespace {

using namespace imbrica;
using fuzz::Fail;

// Fuzzes one picture or table write per input. The input's first bytes pick a kind of target and
// one of the two writers, and the rest become the parameters and the pixels. PrepareTarget empties
// the scratch folder and builds the names that target needs, the writer runs on the path it
// returns, and the result is read back and compared with an expectation computed here from the
// same data. CheckAftermath then compares the folder with what PrepareTarget made, so it relies on
// nothing else touching the folder in between. kCount stays last because it bounds the draw.
enum class Target {
    New,
    Existing,
    Link,
    Folder,
    MissingFolder,
    DevNull,
    DevFull,
    HardLinked,
    kCount
};

// Written into a target before the run and compared after a failed write, so it must differ from
// what the writers produce.
const char kOldContent[] = "old content";

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch in the callers.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Removes everything the last run made and sets up the names a target needs.
std::string PrepareTarget(Target target, const std::string& extension) {
    // Must come first: CheckAftermath counts the entries, so a leftover from an earlier run would
    // look like the writer's doing.
    fuzz::EmptyScratchFolder();
    const std::string& folder = fuzz::ScratchFolder();
    const std::string old = folder + "/old" + extension;
    switch (target) {
        case Target::New:
            return folder + "/new" + extension;
        case Target::Existing:
        case Target::Link:
        case Target::HardLinked:
            std::ofstream(old, std::ios::binary) << kOldContent;
            if (target == Target::HardLinked) {
                link(old.c_str(), (folder + "/snapshot" + extension).c_str());
            }
            // Existing and HardLinked are written through the old name itself; only Link goes on
            // to make the symbolic link.
            if (target != Target::Link) {
                return old;
            }
            // The link's text is relative, so it is resolved against the scratch folder that holds
            // it, and the link and its file stay side by side.
            symlink(("old" + extension).c_str(), (folder + "/link" + extension).c_str());
            return folder + "/link" + extension;
        case Target::Folder:
            mkdir((folder + "/dir" + extension).c_str(), 0700);
            return folder + "/dir" + extension;
        case Target::MissingFolder:
            return folder + "/missing/new" + extension;
        case Target::DevNull:
            return "/dev/null";
        case Target::DevFull:
        case Target::kCount:
            break;
    }
    return "/dev/full";
}

// After a write: the folder holds only what PrepareTarget made, and the new file if it was
// written; an existing file the write failed on is unchanged.
void CheckAftermath(Target target, const std::string& extension, bool written) {
    const std::string& folder = fuzz::ScratchFolder();
    size_t entries = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            // Names starting with a dot are not counted here; apart from the folder's own "." and
            // "..", one of them is a fault at once.
            entries += entry->d_name[0] != '.';
            if (entry->d_name[0] == '.' && std::string(entry->d_name) != "." &&
                std::string(entry->d_name) != "..") {
                Fail("a hidden temporary file was left beside the target");
            }
        }
        closedir(dir);
    }
    // Link and HardLinked have the old file plus its second name, so 2. New has 1 after a write
    // and 0 after a failure. A missing folder and the devices must leave the folder empty, so a
    // writer that created the missing folder would be caught.
    const size_t expected = target == Target::Link || target == Target::HardLinked ? 2
                            : target == Target::New ? (written ? 1 : 0)
                            : target == Target::Existing || target == Target::Folder ? 1
                                                                                     : 0;
    if (entries != expected) {
        Fail("the folder holds other files than before the write");
    }
    const bool existed =
        target == Target::Existing || target == Target::Link || target == Target::HardLinked;
    if (!written && existed && Slurp(folder + "/old" + extension) != kOldContent) {
        Fail("a failed write changed the existing file");
    }
    // Checked after failed writes too: both names must show the same content whether or not it
    // changed.
    if (target == Target::HardLinked &&
        Slurp(folder + "/snapshot" + extension) != Slurp(folder + "/old" + extension)) {
        Fail("the hard links of the target are no longer one file");
    }
    if (target == Target::DevFull && written) {
        Fail("a write to /dev/full succeeded");
    }
}

// The picture in the file's own layout: netpbm rows as written, PNG decoded by libpng.
std::vector<uint8_t> ExpectedPicture(const Picture& p, ImageFormat format) {
    std::vector<uint8_t> bytes;
    const size_t n = size_t(p.width) * size_t(p.height);
    // PPM has three bytes a pixel even for a grey picture, PGM has one, and PNG has one or three
    // as the picture is grey or colour.
    const bool rgb = format != ImageFormat::Pgm && !(format == ImageFormat::Png && p.grey);
    for (size_t i = 0; i < n; ++i) {
        if (p.grey) {
            // A grey value of 7 becomes 7 7 7 in a PPM and a single 7 otherwise.
            bytes.insert(bytes.end(), rgb ? 3 : 1, p.pixels[i]);
        } else {
            // Colour pixels are held in the reverse of the file's channel order: stored bytes 10
            // 20 30 are expected as 30 20 10.
            bytes.insert(bytes.end(), {p.pixels[3 * i + 2], p.pixels[3 * i + 1], p.pixels[3 * i]});
        }
    }
    return bytes;
}

// Returns the pixel bytes in the layout ExpectedPicture builds, so the caller can compare the two
// vectors directly.
std::vector<uint8_t> ReadBack(const std::string& bytes, const Picture& p, ImageFormat format) {
    if (format == ImageFormat::Png) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            Fail("the PNG written cannot be read");
        }
        if (image.width != png_uint_32(p.width) || image.height != png_uint_32(p.height)) {
            png_image_free(&image);
            Fail("the PNG written has another size");
        }
        // Set after the header is read, which fills in the file's own format, and before
        // PNG_IMAGE_SIZE, which computes the buffer size from it.
        image.format = p.grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            Fail("the PNG written cannot be decoded");
        }
        return pixels;
    }
    const std::string header = std::string(format == ImageFormat::Pgm ? "P5" : "P6") + "\n" +
                               std::to_string(p.width) + " " + std::to_string(p.height) +
                               "\n255\n";
    // A file shorter than the header compares unequal, so the iterator below cannot start past the
    // end.
    if (bytes.compare(0, header.size(), header) != 0) {
        Fail("the netpbm header differs");
    }
    // Everything after the header is returned, so missing or surplus bytes also fail the
    // comparison.
    return std::vector<uint8_t>(bytes.begin() + long(header.size()), bytes.end());
}

void FuzzPicture(fuzz::FuzzInput& in, Target target) {
    const ImageFormat formats[] = {ImageFormat::Ppm, ImageFormat::Pgm, ImageFormat::Png};
    const ImageFormat format = formats[in.Int(0, 2)];
    const bool grey = in.Flag();
    const int32_t width = in.Int(1, 300), height = in.Int(1, 300);
    // The vector must outlive the picture, which is given only a pointer to its bytes.
    const std::vector<uint8_t> pixels = in.Bytes(size_t(width) * size_t(height) * (grey ? 1 : 3));
    const Picture picture{pixels.data(), width, height, grey};
    const std::string extension = std::string(".") + FormatName(format);
    const std::string path = PrepareTarget(target, extension);

    const std::string error = WriteImage({path, path, format}, picture);
    const bool written = error.empty();
    // PGM has no colour, so this pair must be refused for every target; the aftermath check still
    // runs on it.
    if (format == ImageFormat::Pgm && !grey) {
        if (written) {
            Fail("a colour picture was written as PGM");
        }
    } else if (written && target != Target::DevNull) {
        // Read through the old name, so a writer that replaced the link instead of its file would
        // be found out.
        const std::string file = target == Target::Link
                                     ? fuzz::ScratchFolder() + "/old" + extension
                                     : path;
        if (ReadBack(Slurp(file), picture, format) != ExpectedPicture(picture, format)) {
            Fail("the picture read back differs from the one written");
        }
    } else if (!written &&
               (target == Target::New || target == Target::Existing || target == Target::Link ||
                target == Target::HardLinked || target == Target::DevNull)) {
        // A folder, a missing folder and /dev/full may refuse a picture; the other targets may
        // not.
        Fail("a picture write to a writable name failed");
    }
    CheckAftermath(target, extension, written);
}

void FuzzTable(fuzz::FuzzInput& in, Target target) {
    const int64_t n = in.Int(0, 5000);
    std::vector<std::vector<uint8_t>> planes;
    AttributeSelection selection;
    for (int k = 0; k < kAttributeRowCount; ++k) {
        if (in.Flag()) {
            selection.ranges[size_t(k)] = RangeOfRow(in.Int(0, 255), in.Int(0, 128));
            // Growing the outer vector moves the inner ones without moving their bytes, so
            // pointers taken earlier stay valid.
            planes.push_back(in.Bytes(size_t(n)));
            selection.pixels[size_t(k)] = planes.back().data();
        }
    }
    TableWriteOptions options;
    options.chunkPixels = in.Int(1, 3000);
    options.formatThreads = in.Int(-1, 3);
    const std::string path = PrepareTarget(target, ".tab");

    SilentProgress progress;
    const CDecisionTableWriter writer(selection, n);
    const Status status = writer.Write(path, progress, options);
    const bool written = status.Ok();
    if (!written && status.systemError == 0) {
        Fail("a failed table write gives no system reason");
    }
    // The extra column is the decision: two picked rows and 3 pixels give "3 3".
    std::string expected = std::to_string(selection.PickedCount() + 1) + " " +
                           std::to_string(n) + "\r\n";
    for (int64_t i = 0; i < n; ++i) {
        // With no row picked nothing can exclude a pixel, so each line is just 1.
        bool inside = true;
        for (size_t k = 0; k < size_t(kAttributeRowCount); ++k) {
            if (const uint8_t* p = selection.pixels[k]) {
                expected += std::to_string(p[i]) + " ";
                // The upper bound is exclusive: with a range of 10 to 20, the value 10 is inside
                // and 20 is not.
                inside = inside && selection.ranges[k].nLow <= p[i] && p[i] < selection.ranges[k].nHigh;
            }
        }
        expected += inside ? "1\r\n" : "0\r\n";
    }
    if (written && target != Target::DevNull) {
        const std::string file =
            target == Target::Link ? fuzz::ScratchFolder() + "/old.tab" : path;
        if (Slurp(file) != expected) {
            Fail("the table read back differs from its definition");
        }
    }
    CheckAftermath(target, ".tab", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    // The order of these draws is part of the input's meaning: changing it makes saved inputs
    // replay as different runs.
    const Target target = Target(in.Int(0, int(Target::kCount) - 1));
    if (in.Flag()) {
        FuzzTable(in, target);
    } else {
        FuzzPicture(in, target);
    }
    return 0;
}
