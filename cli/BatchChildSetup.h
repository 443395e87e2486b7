// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>

namespace imbrica::cli {

// The environment entry ("NAME=pid") that tells a command it was started by the batch of that
// process id.
std::string BatchParentEntry(pid_t batch);

// In a command a batch started (the entry above in its environment): asks the system to end
// it with SIGTERM when the batch ends, however that ends, and ends it at once when the batch
// has already gone. The entry is taken out of the environment, so that nothing the command
// starts inherits it. Does nothing in any other process.
void FollowBatchParent();

}  // namespace imbrica::cli
