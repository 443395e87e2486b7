// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/FrameSource.h"
#include "support/FakeUserServices.h"
#include "support/KeptFrame.h"
#include "support/RunCli.h"

// Files the loader must refuse, each with the message of the step that failed, the frame and
// the decoded picture of the previous load kept; and files that name other files, which must
// never be opened.

namespace imbrica::test {
namespace {

using ::testing::ElementsAre;

std::string Fixture(const std::string& name) {
    return std::string(IMBRICA_TEST_DATA) + "/" + name;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A FIFO that records whether anyone opens it for reading. The watcher keeps trying to open
// the writing end without blocking, which succeeds only while a reader has it open; it closes
// at once, so a reader that opened the FIFO sees an empty file instead of blocking for ever.
class FifoWatch {
public:
    explicit FifoWatch(std::string path) : m_path(std::move(path)) {
        m_made = mkfifo(m_path.c_str(), 0600) == 0;
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int end = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (end >= 0) {
                    m_opened = true;
                    close(end);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~FifoWatch() {
        m_stop = true;
        m_thread.join();
    }
    bool Made() const { return m_made; }
    bool Opened() const { return m_opened; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// Every case gets a fresh folder holding "watched.ts", a watched FIFO.
struct Scene {
    const TempDir& dir;
    const FifoWatch& fifo;
};

constexpr const char* kCannotLoad = "Couldn't load the file!";
constexpr const char* kNoMediaType = "Couldn't get stream media type!";
constexpr const char* kRetrievalFailed = "Error while retreiving BitmapBits.";
constexpr const char* kTooLarge =
    "The picture is too large to load: 60000 x 60000 pixels. Pictures can be decoded while "
    "(width + 128) x (height + 128) stays below 268435456, the width rounded up to a "
    "multiple of 64.";

struct FailureCase {
    const char* name;
    std::string (*arrange)(const Scene&);  // returns the name to load
    const char* message;
    // The reason on the message's next line, NAME standing for the name loaded; none for
    // the refusals that carry their reason in their own words.
    const char* reason = nullptr;
};

constexpr const char* kNotDecodable = "not a picture or video that can be decoded";

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

std::string HlsPlaylist(const std::string& target) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
           "#EXTINF:1.0,\n" +
           target + "\n#EXT-X-ENDLIST\n";
}

const FailureCase kFailures[] = {
    {"missing_file", [](const Scene& s) { return s.dir.File("missing.jpg"); }, kCannotLoad,
     "No such file or directory"},
    {"directory", [](const Scene& s) { return s.dir.Path(); }, kCannotLoad, "Is a directory"},
    {"fifo", [](const Scene& s) { return s.fifo.Path(); }, kCannotLoad,
     "a FIFO, not a regular file"},
    {"character_device", [](const Scene&) { return std::string("/dev/zero"); }, kCannotLoad,
     "a character device, not a regular file"},
    {"empty_file", [](const Scene&) { return Fixture("empty.jpg"); }, kCannotLoad,
     "the file is empty"},
    {"garbage_bytes", [](const Scene&) { return Fixture("garbage_bytes.avi"); }, kCannotLoad,
     kNotDecodable},
    {"avi_cut_inside_header", [](const Scene&) { return Fixture("truncated_inside_header.avi"); },
     kCannotLoad, kNotDecodable},
    {"tiff_cut_inside_header", [](const Scene&) { return Fixture("truncated_inside_header.tif"); },
     kNoMediaType, "The picture in NAME is damaged: IFD offset is greater than image size."},
    {"jpeg_cut_before_scan", [](const Scene&) { return Fixture("truncated_before_scan.jpg"); },
     kRetrievalFailed, "The picture in NAME is damaged: No JPEG data found in image."},
    {"png_cut_inside_image_data",
     [](const Scene&) { return Fixture("truncated_inside_image_data.png"); }, kRetrievalFailed,
     "The picture in NAME is damaged: chunk too big."},
    {"bmp_declaring_60000x60000",
     [](const Scene&) { return Fixture("oversize_declared_60000x60000.bmp"); }, kTooLarge},
    {"png_declaring_60000x60000",
     [](const Scene&) { return Fixture("oversize_declared_60000x60000.png"); }, kTooLarge},
    {"jpeg_declaring_60000x60000",
     [](const Scene&) { return Fixture("oversize_declared_60000x60000.jpg"); }, kTooLarge},
    // FFmpeg's WebP decoder takes no animation.
    {"webp_animated", [](const Scene&) { return Fixture("upright/webp_animated_32x24.webp"); },
     kNoMediaType,
     "the decoder cannot decode it: skipping unsupported chunk: ANIM; skipping unsupported "
     "chunk: ANMF; image data not found"},
    {"hls_playlist",
     [](const Scene& s) {
         WriteText(s.dir.File("playlist.m3u8"), HlsPlaylist(s.fifo.Path()));
         return s.dir.File("playlist.m3u8");
     },
     kCannotLoad, kNotDecodable},
    {"hls_playlist_named_avi",
     [](const Scene& s) {
         WriteText(s.dir.File("clip.avi"), HlsPlaylist(s.fifo.Path()));
         return s.dir.File("clip.avi");
     },
     kCannotLoad, kNotDecodable},
    {"ffconcat_script",
     [](const Scene& s) {
         WriteText(s.dir.File("list.ffconcat"),
                   "ffconcat version 1.0\nfile '" + s.fifo.Path() + "'\n");
         return s.dir.File("list.ffconcat");
     },
     kCannotLoad, kNotDecodable},
    {"concat_protocol_name",
     [](const Scene& s) { return "concat:" + s.fifo.Path() + "|" + Fixture("png_5x3.png"); },
     kCannotLoad, "No such file or directory"},
    {"file_url_name", [](const Scene&) { return "file:" + Fixture("png_5x3.png"); }, kCannotLoad,
     "No such file or directory"},
    {"image_sequence_pattern",
     [](const Scene& s) {
         WriteText(s.dir.File("img001.png"), ReadFile(Fixture("png_5x3.png")));
         return s.dir.File("img%03d.png");
     },
     kCannotLoad, "No such file or directory"},
};

class MediaLoadFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MediaLoadFailureTest, ShowsTheStepsMessageAndKeepsThePreviousPicture) {
    const FailureCase& c = GetParam();
    TempDir dir;
    FifoWatch fifo(dir.File("watched.ts"));
    ASSERT_TRUE(fifo.Made());
    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(Fixture("png_5x3.png")), 1);
    const std::vector<uint8_t> before(source.Pixels(), source.Pixels() + 5 * 3 * 3);

    const std::string name = c.arrange(Scene{dir, fifo});
    const Status loaded = source.LoadPicture(name);
    std::string expected = c.message;
    if (c.reason) {
        std::string reason = c.reason;
        if (const size_t at = reason.find("NAME"); at != std::string::npos) {
            reason.replace(at, 4, name);
        }
        expected += "\n" + reason;
    }
    EXPECT_THAT(services.Texts(), ElementsAre(expected));
    // Damaged data is refused as such; the system's errors come with their errno.
    const bool damaged = expected.find(" is damaged: ") != std::string::npos;
    EXPECT_EQ(loaded.code, damaged ? StatusCode::Damaged : StatusCode::Refused);
    const std::pair<const char*, int> errors[] = {{"No such file or directory", ENOENT},
                                                  {"Is a directory", EISDIR}};
    int error = 0;
    for (const auto& [words, value] : errors) {
        error = c.reason && std::string(c.reason) == words ? value : error;
    }
    EXPECT_EQ(loaded.systemError, error);
    // Not even the FIFO that is itself the named file: it is refused before it is opened.
    EXPECT_FALSE(fifo.Opened()) << "the FIFO was opened";
    // "Reload Image" after the failed load rebuilds the previous picture.
    ExpectFrameKept(source, 5, 3, before);
}

INSTANTIATE_TEST_SUITE_P(Refused, MediaLoadFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A name that another process swaps, again and again, between a picture and a FIFO: what the
// load checks is what it reads, so the FIFO is never opened, and every load either reads the
// picture or fails at the open.
TEST(MediaLoadSwappedName, SymlinkSwappedToAFifoIsNeverOpened) {
    TempDir dir;
    const std::string fifo = dir.File("watched.ts");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteText(dir.File("picture.png"), ReadFile(Fixture("png_5x3.png")));
    const std::string link = dir.File("link.png");
    ASSERT_EQ(symlink("picture.png", link.c_str()), 0);
    // A writer waits in open() until a reader opens the FIFO, however briefly: every opening
    // by the load is counted. At the end the test opens it once itself to release the writer.
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::thread writer([&] {
        for (;;) {
            const int end = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (stop) {
                if (end >= 0) {
                    close(end);
                }
                return;
            }
            if (end >= 0) {
                ++opened;
                close(end);
            }
        }
    });
    std::atomic<bool> stopSwapping{false};
    std::thread swapper([&] {
        const std::string next = dir.File("next.png");
        for (bool toFifo = true; !stopSwapping; toFifo = !toFifo) {
            unlink(next.c_str());
            if (symlink(toFifo ? "watched.ts" : "picture.png", next.c_str()) == 0) {
                rename(next.c_str(), link.c_str());
            }
        }
    });
    FakeUserServices services;
    CFrameSource source(services);
    int loaded = 0;
    for (int i = 0; i < 1500; ++i) {
        services.messages.clear();
        if (source.Load(link) == 1) {
            ++loaded;
            EXPECT_EQ(source.Width(), 5);
        } else {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.Texts()[0].rfind(std::string(kCannotLoad) + "\n", 0), 0u)
                << services.Texts()[0];
        }
    }
    stopSwapping = true;
    swapper.join();
    stop = true;
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    close(release);
    EXPECT_EQ(opened, 0) << "the FIFO was opened";
    EXPECT_GT(loaded, 0);
}

// An AVI whose second stream is a GAB2 subtitle carrying an HLS playlist: a nested demuxer
// would follow the playlist to the FIFO. Only the video stream may be read.
std::string AviWithPlaylistSubtitle(const std::string& jpeg, const std::string& playlist) {
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    auto u32 = [&](uint32_t v) { return u16(v) + u16(v >> 16); };
    auto chunk = [&](const std::string& tag, const std::string& data) {
        return tag + u32(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, 0) : "");
    };
    auto list = [&](const std::string& kind, const std::string& data) {
        return chunk("LIST", kind + data);
    };
    // Stream header: type, handler, flags, priority+language, initial frames, scale, rate,
    // start, length, buffer size, quality, sample size, frame rectangle.
    auto streamHeader = [&](const std::string& type, const std::string& handler, int w, int h) {
        return type + handler + u32(0) + u32(0) + u32(0) + u32(1) + u32(1) + u32(0) + u32(1) +
               u32(0) + u32(0xffffffff) + u32(0) + u16(0) + u16(0) + u16(w) + u16(h);
    };
    const std::string mainHeader = u32(1000000) + u32(0) + u32(0) + u32(0x10) + u32(1) + u32(0) +
                                   u32(2) + u32(0) + u32(32) + u32(32) + std::string(16, 0);
    const std::string bitmapInfo = u32(40) + u32(32) + u32(32) + u16(1) + u16(24) + "MJPG" +
                                   u32(32 * 32 * 3) + std::string(16, 0);
    const std::string title = std::string("t\0\0\0", 4);
    const std::string gab2 = std::string("GAB2\0", 5) + u16(2) + u32(uint32_t(title.size())) +
                             title + u16(4) + u32(uint32_t(playlist.size())) + playlist;
    const std::string header =
        list("hdrl", chunk("avih", mainHeader) +
                         list("strl", chunk("strh", streamHeader("vids", "MJPG", 32, 32)) +
                                          chunk("strf", bitmapInfo)) +
                         list("strl", chunk("strh", streamHeader("txts", std::string(4, 0), 0, 0)) +
                                          chunk("strf", "")));
    const std::string body =
        "AVI " + header + list("movi", chunk("01tx", gab2) + chunk("00dc", jpeg));
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

TEST(MediaLoadNestedFile, AviSubtitleCarryingAPlaylistLoadsOnlyTheVideo) {
    TempDir dir;
    FifoWatch fifo(dir.File("watched.ts"));
    ASSERT_TRUE(fifo.Made());
    const std::string jpeg = ReadFile(Fixture("jpeg_baseline_red_over_blue_32x32.jpg"));
    ASSERT_FALSE(jpeg.empty());
    WriteText(dir.File("subtitled.avi"), AviWithPlaylistSubtitle(jpeg, HlsPlaylist(fifo.Path())));

    FakeUserServices services;
    CFrameSource source(services);
    ASSERT_EQ(source.Load(dir.File("subtitled.avi")), 1)
        << ::testing::PrintToString(services.Texts());
    EXPECT_EQ(source.Width(), 32);
    EXPECT_EQ(source.Height(), 32);
    EXPECT_FALSE(fifo.Opened());
}

// The refusal of a declared 60000 x 60000 picture allocates nothing large: a child process
// with its address space capped a little above what it uses loads each such file, and its
// resident memory must stay small. Sanitizers reserve terabytes of address space, so they
// cannot run under the cap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long VirtualBytes() {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

void LoadOversizedUnderAddressCap() {
    const long capBytes = VirtualBytes() + (512L << 20);
    const rlimit cap{rlim_t(capBytes), rlim_t(capBytes)};
    if (setrlimit(RLIMIT_AS, &cap) != 0) {
        std::_Exit(3);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long residentBeforeKb = usage.ru_maxrss;
    FakeUserServices services;
    CFrameSource source(services);
    for (const char* name :
         {"oversize_declared_60000x60000.bmp", "oversize_declared_60000x60000.png",
          "oversize_declared_60000x60000.jpg"}) {
        services.messages.clear();
        if (source.Load(Fixture(name)) != 0 ||
            services.Texts() != std::vector<std::string>{kTooLarge}) {
            std::_Exit(4);
        }
    }
    getrusage(RUSAGE_SELF, &usage);
    std::_Exit(usage.ru_maxrss - residentBeforeKb < 64 * 1024 ? 0 : 5);
}

TEST(MediaLoadOversizedDeathTest, RefusalAllocatesNothingLarge) {
    if (kSanitized) {
        GTEST_SKIP() << "address-space cap is meaningless under sanitizers";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadOversizedUnderAddressCap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace imbrica::test
