// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/CgroupFiles.h"
#include "support/RunCli.h"

namespace imbrica::test {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// A child memory group of the test's own group with a memory limit, removed with the object:
// cgroup v1 (memory.limit_in_bytes) where the memory controller has its own hierarchy, else v2
// (memory.max). The kernel charges what a process in it touches and kills it past the limit.
class MemoryGroup {
public:
    explicit MemoryGroup(uint64_t limitBytes) {
        const CCgroupFiles files;
        const std::string name = "/imbrica-test-" + std::to_string(getpid());
        const std::vector<std::string> v1 = files.FoldersUpwards("memory");
        const std::vector<std::string> v2 = files.FoldersUpwards();
        if (v1.empty() && v2.empty()) {
            m_strReason = "the process has no memory control group";
        }
        if (!v1.empty() && Make(v1.front() + name, "/memory.limit_in_bytes", limitBytes)) {
            return;
        }
        if (!v2.empty()) {
            Make(v2.front() + name, "/memory.max", limitBytes);
        }
    }
    ~MemoryGroup() {
        // The group can be removed once the kernel has let go of its last process.
        for (int i = 0; !m_strFolder.empty() && rmdir(m_strFolder.c_str()) != 0 && i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    bool Made() const { return !m_strFolder.empty(); }
    const std::string& Reason() const { return m_strReason; }
    std::string Procs() const { return m_strFolder + "/cgroup.procs"; }

private:
    bool Make(const std::string& folder, const std::string& limitFile, uint64_t limitBytes) {
        if (mkdir(folder.c_str(), 0755) != 0) {
            m_strReason +=
                "cannot make the control group " + folder + ": " + std::strerror(errno) + ". ";
            return false;
        }
        std::ofstream(folder + limitFile) << limitBytes << std::endl;
        std::ifstream check(folder + limitFile);
        uint64_t set = 0;
        if (!(check >> set) || set != limitBytes) {
            m_strReason += "the memory controller does not limit child groups of " + folder + ". ";
            rmdir(folder.c_str());
            return false;
        }
        m_strFolder = folder;
        return true;
    }

    std::string m_strFolder;
    std::string m_strReason;
};

bool ReportsLackOfMemory(const std::string& err) {
    return err.find("Low memory!") != std::string::npos ||
           (err.find(" about ") != std::string::npos &&
            err.find(" is available.") != std::string::npos);
}

// A 48-megapixel frame (500 x 375 doubled four times), its new vexel and the entropy image of
// that, under memory-group limits from too small to enough: each step that takes a buffer of
// the frame's size (the enlargement, the attribute image, the new vexel, its entropy image)
// is weighed against the group's limit first, so a run that does not fit ends with its
// message and exit code 1, never killed by the kernel, and then writes no picture.
TEST(MemoryCgroupTest, NewVexelWithEntropyOfADoubledFrameFitsOrSaysLowMemory) {
    if (BuiltWithAddressSanitizer()) {
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under the limits";
    }
    TempDir dir;
    const std::string input = dir.File("gradient_500x375.ppm");
    std::vector<uint8_t> frame;
    for (int y = 0; y < 375; ++y) {
        for (int x = 0; x < 500; ++x) {
            frame.insert(frame.end(), {uint8_t(x), uint8_t(y), uint8_t(x * y)});
        }
    }
    WritePpm(input, 500, 375, frame);
    const std::string output = dir.File("x.png");
    const std::vector<std::string> args{"render",    input,      output,     "--view",
                                        "new-vexel", "--row",    "3:100:40", "--entropy",
                                        "--double",  "--double", "--double", "--double"};

    bool sawLowMemory = false;
    const std::vector<uint64_t> limits{160, 230, 260, 280, 300, 320, 1024};
    for (uint64_t mib : limits) {
        MemoryGroup group(mib * kMiB);
        if (!group.Made()) {
            GTEST_SKIP() << "no memory control group can be made here: " << group.Reason();
        }
        std::remove(output.c_str());
        const CliResult r = RunCliInGroup(args, group.Procs());
        const std::string at = std::to_string(mib) + " MiB: ";
        if (r.exitCode == 0) {
            EXPECT_GT(ReadFile(output).size(), 0u) << at;
        } else {
            EXPECT_EQ(r.exitCode, 1) << at << "(137 is the kernel's kill) " << r.err;
            EXPECT_TRUE(ReportsLackOfMemory(r.err)) << at << r.err;
            EXPECT_TRUE(ReadFile(output).empty()) << at << "a picture was written";
            sawLowMemory = sawLowMemory || r.err.find("Low memory!") != std::string::npos;
        }
        if (mib == limits.front()) {
            EXPECT_NE(r.exitCode, 0) << "the smallest limit succeeded";
        } else if (mib == limits.back()) {
            EXPECT_EQ(r.exitCode, 0) << "the largest limit failed: " << r.err;
        }
    }
    // Between the limits, the frame and its attribute image fit and the new vexel's own
    // buffers do not.
    EXPECT_TRUE(sawLowMemory);
}

}  // namespace
}  // namespace imbrica::test
