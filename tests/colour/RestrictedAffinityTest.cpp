// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"
#include "support/FakeUserServices.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

int TaskCount() {
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

// Loads a 12-megapixel picture and makes its nine attribute images, as a render of one does,
// while a watcher counts the process's threads; exits with the most it saw besides itself.
[[noreturn]] void LoadAndConvertOnTwoCores(const std::string& picture) {
    cpu_set_t allowed, two;
    sched_getaffinity(0, sizeof allowed, &allowed);
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    if (sched_setaffinity(0, sizeof two, &two) != 0) {
        std::_Exit(100);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        while (!stop) {
            most = std::max(most.load(), TaskCount() - 1);
        }
    });
    FakeUserServices services;
    CFrameSource source(services);
    AttributeSlots slots;
    const bool loaded = source.LoadPicture(picture).Ok();
    if (loaded) {
        CreateAttributeImages(source.Pixels(), source.Width(), source.Height(), slots, nullptr,
                              services);
    }
    stop = true;
    watcher.join();
    if (!loaded) {
        std::_Exit(101);
    }
    std::_Exit(std::min(most.load(), 99));
}

// The threads follow the processors the process may use, not those the machine has.
TEST(RestrictedAffinityTest, TwoCoresStartAtMostFourThreadsForA12MegapixelPicture) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 3) {
        GTEST_SKIP() << "needs three processors or more, so that two are a restriction";
    }
    const fs::path picture =
        fs::temp_directory_path() / ("imbrica-12mp-" + std::to_string(getpid()) + ".ppm");
    {
        constexpr int kWidth = 4000, kHeight = 3000;
        std::string pixels(size_t(kWidth) * kHeight * 3, '\0');
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = char(i * 7 / 3);
        }
        std::ofstream(picture, std::ios::binary) << "P6\n"
                                                 << kWidth << " " << kHeight << "\n255\n"
                                                 << pixels;
    }
    // A fresh process, whose core count is read under the restricted mask.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status is the count (100 and up: the test itself went wrong).
    EXPECT_EXIT(
        LoadAndConvertOnTwoCores(picture.string()),
        [](int status) {
            return WIFEXITED(status) && WEXITSTATUS(status) >= 1 && WEXITSTATUS(status) <= 4;
        },
        "");
    fs::remove(picture);
}

}  // namespace
}  // namespace imbrica::test
