// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchChildSetup.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace imbrica::cli {

namespace {

constexpr const char* kParentName = "IMBRICA_BATCH_PARENT";

}  // namespace

std::string BatchParentEntry(pid_t batch) {
    return std::string(kParentName) + "=" + std::to_string(batch);
}

void FollowBatchParent() {
    const char* given = std::getenv(kParentName);
    if (!given) {
        return;
    }
    long long parent = 0;
    const char* end = given + std::strlen(given);
    const bool read = std::from_chars(given, end, parent).ptr == end && parent > 0;
    unsetenv(kParentName);
    if (!read) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The batch may have ended before the request was made: the command is then an orphan.
    if (getppid() != pid_t(parent)) {
        raise(SIGTERM);
    }
}

}  // namespace imbrica::cli
