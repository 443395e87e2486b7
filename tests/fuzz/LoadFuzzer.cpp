// Feeds arbitrary file contents to the whole load path: the FFmpeg detector, CFrameSource::Load
// and Reload. Any crash, hang, leak or sanitizer report is a fault.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/FrameSource.h"

namespace {

using namespace imbrica;

struct ProgramEnded {};

// Messages are expected for bad input; ending the program is not, except for a real lack of
// memory, which the fuzzer's own memory limit reports anyway.
class QuietServices : public IUserServices {
public:
    void ShowMessageBox(const std::string&, const std::string&, MessageIcon, bool) override {}
    std::string ChooseFile(FileChooserMode) override { return {}; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    [[noreturn]] void EndProgram(int) override { throw ProgramEnded{}; }
};

std::string InputPath() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/imbrica-fuzz-" +
           std::to_string(getpid()) + ".bin";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    QuietServices services;
    CFrameSource source(services);
    try {
        if (source.Load(path) == 1) {
            // The frame must be exactly the decoded picture, top row first.
            if (source.Width() != source.DecodedWidth() ||
                source.Height() != source.DecodedHeight() || !source.Pixels()) {
                std::abort();
            }
            source.Reload();
            volatile uint8_t sink = 0;
            const size_t bytes = size_t(source.Width()) * size_t(source.Height()) * 3;
            for (size_t i = 0; i < bytes; i += 4096) {
                sink = sink + source.Pixels()[i];
            }
        }
        // A second load on the same detector must not be disturbed by the first.
        source.Load(path);
    } catch (const ProgramEnded&) {
        std::abort();
    }
    return 0;
}
